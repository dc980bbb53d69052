// The "Configuration" notebook: the five settings pages on tabs, each
// control over its setting with its range; OK hands every value to the
// editor at once (a new font resizes the grid).
#pragma once

class QDialog;
class QWidget;

namespace kurvo {

// Opens the notebook window-modal on the frame and returns it.
QDialog* openConfigNotebook(QWidget* frame);

}  // namespace kurvo
