// The editor frame's menu bar: every menu with its items, enabled from the
// editor's snapshot each time a menu opens.  The bar takes neither Alt nor
// Alt+letter: those keys are the editor's.
#pragma once

#include <functional>

class QMainWindow;

namespace kurvo {

// Builds the bar on the frame; `run` carries out an item's command.
void buildEditorMenuBar(QMainWindow& frame, std::function<void(int id)> run);

}  // namespace kurvo
