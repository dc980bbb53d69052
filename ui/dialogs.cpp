/*
 * Builds the program's dialogs and its prompt. Each make function returns a dialog that has not
 * been shown; the caller opens it and learns the outcome from its finish code. Buttons, letter
 * keys, Esc and the close box all end in done(), so one code stands for an answer however it was
 * given. Editor text passes through fromEditorText on its way into a widget. The prompt is a plain
 * window instead, with no code and no focus.
 */
#include "ui/dialogs.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <utility>

namespace kurvo {

namespace {

// A dialog that finishes with a code for each of its letter keys, and with
// `escape` when closed by Esc or its window's close box.
class CodedDialog : public QDialog {
 public:
  CodedDialog(QWidget* parent, int escape, std::vector<std::pair<int, int>> letters = {})
      : QDialog(parent), escape_(escape), letters_(std::move(letters)) {}
  // QDialog comes here for Esc and for the close box. Its own version would finish with 0, which
  // is not one of the codes used here.
  void reject() override { done(escape_); }

 protected:
  // Shift is let through, so y and Y both answer. With Ctrl or Alt the key goes on to QDialog, as
  // do Enter and Esc, which it handles itself.
  void keyPressEvent(QKeyEvent* event) override {
    for (auto [key, code] : letters_) {
      if (event->key() == key && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        done(code);
        return;
      }
    }
    QDialog::keyPressEvent(event);
  }

 private:
  int escape_;
  std::vector<std::pair<int, int>> letters_;
};

QPushButton* addButton(QDialog* dialog, QBoxLayout* row, const QString& text, int code) {
  auto* button = new QPushButton(text, dialog);
  // An auto-default button would become the default on gaining the focus. With this off, Enter
  // stays with the button the caller makes the default.
  button->setAutoDefault(false);
  QObject::connect(button, &QPushButton::clicked, dialog, [dialog, code] { dialog->done(code); });
  row->addWidget(button);
  return button;
}

QLabel* textLabel(QWidget* parent, const std::string& text) {
  auto* label = new QLabel(fromEditorText(text), parent);
  // Without this QLabel guesses the format, and a text that looks like HTML would be shown as
  // markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setMinimumWidth(300);
  return label;
}

}  // namespace

QString fromEditorText(const std::string& text) {
  // The length is passed along, so a NUL byte inside the text does not cut it short.
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toEditorText(const QString& text) { return text.toLatin1().toStdString(); }

QDialog* makeMessageDialog(QWidget* parent, const std::string& text) {
  // Esc finishes with 1 as well, the same as Confirm, so the caller sees a single outcome.
  auto* dialog = new CodedDialog(parent, 1);
  dialog->setWindowTitle("Message");
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(textLabel(dialog, text));
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  row->addStretch();
  addButton(dialog, row, "Confirm", 1)->setDefault(true);
  row->addStretch();
  return dialog;
}

QDialog* makeExitConfirmation(QWidget* parent, const std::string& question) {
  // Esc and the close box count as No.
  auto* dialog = new CodedDialog(parent, 2, {{Qt::Key_Y, 1}, {Qt::Key_N, 2}});
  dialog->setWindowTitle("Exit Confirmation");
  auto* layout = new QVBoxLayout(dialog);
  layout->addWidget(textLabel(dialog, question));
  auto* row = new QHBoxLayout;
  layout->addLayout(row);
  row->addStretch();
  QPushButton* no = addButton(dialog, row, "&No", 2);
  addButton(dialog, row, "&Yes", 1);
  row->addStretch();
  no->setDefault(true);
  no->setFocus();
  return dialog;
}

// The centre lies a quarter of the frame's height from one edge. With a frame from 100 to 500 and
// screen rows 0 to 24, cursor row 5 is at most 12 and gives (1500 + 100) / 4 = 400, low on the
// frame; row 20 gives (300 + 500) / 4 = 200.
int replaceQuestionCentre(int top, int bottom, int cursorRow, int screenTop, int screenBottom) {
  bool upperHalf = cursorRow <= (screenBottom - screenTop) / 2;
  return upperHalf ? (3 * bottom + top) / 4 : (3 * top + bottom) / 4;
}

QDialog* makeReplaceQuestion(QWidget* parent, int cursorRow, int screenTop, int screenBottom) {
  auto* dialog = new CodedDialog(
      parent, 103,
      {{Qt::Key_Y, 101}, {Qt::Key_N, 102}, {Qt::Key_Q, 103}, {Qt::Key_G, 104}, {Qt::Key_U, 105}});
  dialog->setWindowTitle("Replace?");
  auto* row = new QHBoxLayout(dialog);
  QPushButton* yes = addButton(dialog, row, "&Yes", 101);
  addButton(dialog, row, "&No", 102);
  addButton(dialog, row, "&Quit", 103);
  addButton(dialog, row, "&Go", 104);
  addButton(dialog, row, "&Undo last", 105);
  yes->setDefault(true);
  yes->setFocus();
  // The dialog has not been shown yet, so it must be sized first; the move below needs its final
  // width and height. Without a parent it is not placed here.
  dialog->adjustSize();
  if (parent) {
    QRect frame = parent->frameGeometry();
    int centreY =
        replaceQuestionCentre(frame.top(), frame.bottom(), cursorRow, screenTop, screenBottom);
    dialog->move(frame.center().x() - dialog->width() / 2, centreY - dialog->height() / 2);
  }
  return dialog;
}

QDialog* makeHelpTextDialog(QWidget* parent, const std::vector<std::string>& lines) {
  auto* dialog = new CodedDialog(parent, 2);
  dialog->setWindowTitle("Help Text");
  auto* layout = new QVBoxLayout(dialog);
  auto* text = new QPlainTextEdit(dialog);
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  text->setFont(fixed);
  QString all;
  for (const std::string& line : lines) all += fromEditorText(line) + '\n';
  text->setPlainText(all);
  // Puts the cursor, and with it the view, at the first line.
  text->moveCursor(QTextCursor::Start);
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
  // The standard accept() would finish with 1; OK has to give 2, like Esc.
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog] { dialog->done(2); });
  layout->addWidget(buttons);
  QFontMetrics metrics(fixed);
  // The size follows the fixed font: 82 characters wide and 30 lines high, margins and button
  // included.
  dialog->resize(metrics.horizontalAdvance(QString(82, 'x')), metrics.lineSpacing() * 30);
  return dialog;
}

// The flags, the attribute and the focus policy together keep the keyboard with the editor when
// the prompt appears.
PromptWindow::PromptWindow(QWidget* frame)
    : QWidget(frame, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      label_(new QLabel(this)) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  label_->setTextFormat(Qt::PlainText);
  label_->setMargin(8);
  label_->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label_);
}

void PromptWindow::showText(const std::string& text) {
  if (text.empty()) {
    hide();
    return;
  }
  label_->setText(fromEditorText(text));
  // The window is resized to each new text before it is centred, because the move uses the current
  // width and height.
  adjustSize();
  if (QWidget* frame = parentWidget()) {
    QRect f = frame->frameGeometry();
    move(f.center().x() - width() / 2, f.center().y() - height() / 2);
  }
  show();
}

// Hiding leaves the last text in the label, so visibility decides whether there is a text to
// report.
QString PromptWindow::text() const { return isVisible() ? label_->text() : QString(); }

}  // namespace kurvo
