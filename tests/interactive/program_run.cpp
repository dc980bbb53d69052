/*
 * Runs the interactive program inside the test process and steers it from a zero-delay timer that
 * fires once the event loop turns. run() waits for the editor to settle, hands its frame to the
 * test and then asks for every buffer to be closed, while step() wraps one action in a wait on the
 * snapshot's generation. Both dismiss a modal dialog left open and report it as a failure, since
 * the editor would otherwise stay blocked behind it.
 */
#include "program_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <climits>

#include "editor/requests.h"
#include "editor/screen.h"
#include "graphics/window_state.h"
#include "shell/qt/interactive.h"
#include "text/key_input.h"

namespace kurvo::test {

namespace {

// The limit of a single wait, not of a whole step: step() can spend it twice when a dialog has to
// be dismissed in between.
constexpr int kWaitMilliseconds = 10000;

EditorFrame* findFrame() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* frame = dynamic_cast<EditorFrame*>(w)) return frame;
  return nullptr;
}

// The editor waits for a key with nothing queued, and the plot window is not
// drawing: an Exec or a Quit now would not meet "still busy drawing".
bool settledSince(uint64_t generation) {
  // The generation must be strictly greater, so that the waiting state from before an action is
  // not taken for its result.
  auto s = editorSnapshot();
  return s->generation > generation && s->waiting && !requestPending() && !inputPending() &&
         !isDrawing();
}

QDialog* visibleDialog(const QString& title) {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->windowTitle() == title)
      return d;
  return nullptr;
}

// A modal dialog on screen (a message, a question) that the editor waits for.
QDialog* waitingDialog() {
  for (QWidget* w : QApplication::allWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->isModal()) return d;
  return nullptr;
}

// A dialog nobody answers would keep the editor, and so the run, waiting
// for ever: it fails the test with what it says and is closed.
bool dismissWaitingDialog(const char* when) {
  QDialog* d = waitingDialog();
  if (!d) return false;
  QStringList texts;
  for (QLabel* label : d->findChildren<QLabel*>()) texts << label->text();
  ADD_FAILURE() << when << ", the dialog \"" << d->windowTitle().toStdString()
                << "\" waits: " << texts.join(' ').toStdString();
  d->reject();
  return true;
}

}  // namespace

ProgramRun::ProgramRun() {
  char here[PATH_MAX];
  // If getcwd() fails the name stays empty, and the destructor then leaves the directory as it is.
  if (getcwd(here, sizeof here)) previousDirectory_ = here;
  EXPECT_EQ(0, chdir(dir_.path().c_str()));
}

// The body runs before dir_ is destroyed, so the process has left the directory by then.
ProgramRun::~ProgramRun() {
  if (!previousDirectory_.empty()) {
    EXPECT_EQ(0, chdir(previousDirectory_.c_str()));
  }
}

int ProgramRun::run(const std::vector<std::string>& args,
                    const std::function<void(EditorFrame&)>& drive) {
  std::vector<std::string> words{"kurvo"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of words, so words must be complete before the first pointer is
  // taken.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  bool driven = false;
  QTimer unanswered;
  QObject::connect(&unanswered, &QTimer::timeout,
                   [] { dismissWaitingDialog("While the program ends"); });
  // Queued before runInteractive() blocks; driven stays false if no event loop ever runs it.
  QTimer::singleShot(0, [&] {
    driven = true;
    EditorFrame* frame = findFrame();
    bool started = QTest::qWaitFor([] { return settledSince(0); }, kWaitMilliseconds);
    EXPECT_TRUE(frame && started) << "the editor did not start";
    if (frame && started) {
      QTest::qWait(20);
      drive(*frame);
    }
    dismissWaitingDialog("After the test");
    // The closing request is only posted here, so dialogs that it brings up later are caught by
    // polling every 100 ms.
    unanswered.start(100);
    postRequest(EditorRequest{RequestKind::CLOSE_ALL});
  });
  int status = runInteractive(int(words.size()), argv.data());
  EXPECT_TRUE(driven) << "the program ended before its event loop";
  return status;
}

void ProgramRun::step(const std::function<void()>& act) {
  uint64_t before = editorSnapshot()->generation;
  act();
  auto done = [before] { return settledSince(before); };
  // A dialog also ends this wait, because the editor cannot settle behind it; once it is
  // dismissed, the wait for the key starts afresh.
  bool settled = QTest::qWaitFor([&] { return done() || waitingDialog(); }, kWaitMilliseconds);
  if (dismissWaitingDialog("In a step")) settled = QTest::qWaitFor(done, kWaitMilliseconds);
  EXPECT_TRUE(settled) << "the editor did not come back to its key";
  QTest::qWait(20);  // the frame renders the grid
}

QDialog* ProgramRun::dialog(const QString& title) {
  QDialog* found = nullptr;
  bool shown =
      QTest::qWaitFor([&] { return (found = visibleDialog(title)) != nullptr; }, kWaitMilliseconds);
  EXPECT_TRUE(shown) << "no dialog " << title.toStdString();
  return found;
}

bool ProgramRun::gone(const QString& title) {
  return QTest::qWaitFor([&] { return visibleDialog(title) == nullptr; }, kWaitMilliseconds);
}

std::string ProgramRun::row(int row) {
  std::string text = screen().rowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace kurvo::test
