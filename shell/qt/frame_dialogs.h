// The editor frame's own dialogs: Find String, Search and Replace, Command
// Line Input, Other files, Enter Number, and the Open and Save As file
// dialogs.  Each opens window-modal on the frame and returns at once; its
// OK hands the choice to the editor as a request or a key sequence.
#pragma once

#include <QString>

#include "frame/delivery.h"

class QWidget;

namespace kurvo {

void openSearchDialog(QWidget* frame, bool replace);
void openCommandLineDialog(QWidget* frame);
void openOtherFilesDialog(QWidget* frame);
// The command multiplier, or (with `goToLine`) a line to go to.
void openEnterNumberDialog(QWidget* frame, bool goToLine);

// What the file dialogs remember between their openings.
struct FileDialogState {
  OpenDialogState open;
  QString directory;
};
// Qt's own file dialog, several files, with the Read Only and Binary boxes.
void openFileDialog(QWidget* frame, FileDialogState& state);
// Qt's own save dialog; the editor asks before it overwrites a file.
void openSaveAsDialog(QWidget* frame, FileDialogState& state);

}  // namespace kurvo
