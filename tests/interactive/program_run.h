// Runs the interactive program in the test's own process and drives its
// real editor frame: keys and clicks through Qt's test events, the
// dialogs found by their names, the editor waited for after each step.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "shell/qt/editor_frame.h"
#include "support/run_program.h"

namespace kurvo::test {

class ProgramRun {
 public:
  ProgramRun();
  ~ProgramRun();
  const TempDir& dir() const { return dir_; }

  // Runs `kurvo ARGS` in the test's directory; `drive` is called once the
  // editor waits for its first key, and then every buffer is closed
  // without a question.  The program's exit status.
  int run(const std::vector<std::string>& args, const std::function<void(EditorFrame&)>& drive);

  // Does `act`, then waits until the editor has read every key and request
  // and waits for a key again.
  static void step(const std::function<void()>& act);
  // A visible dialog of the frame with that title, waited for (null on
  // time-out).
  static QDialog* dialog(const QString& title);
  // Waits until no dialog with that title is shown.
  static bool gone(const QString& title);
  // The text of a row of the editor's screen, trailing blanks removed.
  static std::string row(int row);

 private:
  TempDir dir_;
  std::string previousDirectory_;
};

}  // namespace kurvo::test
