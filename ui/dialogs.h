// The dialogs the core's questions and displays open: Message, Exit
// Confirmation, Replace?, Help Text, and the prompt.  Each finishes with the
// code the program's dialogs give: a button's identifier.
#pragma once

#include <QDialog>
#include <QString>
#include <string>
#include <vector>

class QLabel;

namespace kurvo {

// The editor's texts are Latin-1 bytes.
QString fromEditorText(const std::string& text);
// A text typed into a dialog as the editor's bytes (a character outside
// Latin-1 becomes "?").
std::string toEditorText(const QString& text);

// "Message" (dialog 4): the text and "Confirm", which finishes with 1.
QDialog* makeMessageDialog(QWidget* parent, const std::string& text);
// "Exit Confirmation" (dialog 5): "No" (the default) finishes with 2, "Yes"
// with 1; the keys N and Y do the same.
QDialog* makeExitConfirmation(QWidget* parent, const std::string& question);
// "Replace?" (dialog 3): Yes 101, No 102, Quit 103, Go 104, Undo last 105,
// also by their letters; placed on the parent clear of `cursorRow`.
QDialog* makeReplaceQuestion(QWidget* parent, int cursorRow, int screenTop, int screenBottom);
// "Help Text" (dialog 19): the lines, read only; OK or Esc finish with 2.
QDialog* makeHelpTextDialog(QWidget* parent, const std::vector<std::string>& lines);

// The vertical centre of the Replace? dialog on a frame from `top` to
// `bottom` (pixels, downwards): in the lower quarter when the cursor lies in
// the upper half of the screen rows, else in the upper quarter.
int replaceQuestionCentre(int top, int bottom, int cursorRow, int screenTop, int screenBottom);

// The editor's prompt (dialog 7): a text shown beside the frame without
// taking the focus, so that the next key goes on to the editor, which then
// closes the prompt.
class PromptWindow : public QWidget {
 public:
  explicit PromptWindow(QWidget* frame);
  // Shows the text, or with an empty text hides the prompt.
  void showText(const std::string& text);
  QString text() const;

 private:
  QLabel* label_;
};

}  // namespace kurvo
