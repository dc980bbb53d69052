// The one set-up every mode of the program starts with, and the one
// teardown it ends with: the batch modes (--run, --eps, --png, --keys,
// --help-topic) and the interactive program share them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/window_services.h"

namespace kurvo {

struct ProgramSetup {
  // What answers for the windows in this mode.
  std::shared_ptr<WindowServices> windows;
  // The editor's temporary file is wanted (--keys and the interactive program).
  bool editor = false;
};

// The "C" numeric locale; a file-size limit makes a write fail instead of
// ending the program; the settings of kurvo.cfg (current directory, then
// the program's; never written here); the temporary path when the editor
// runs; the graphics engine with the plotting built-ins; the stroke fonts;
// the language help file; the windows' services.  0, or 2 with the reason
// in `problem` when the program cannot run.
int setUpProgram(const ProgramSetup& setup, std::string& problem);

// Gives back what the runs and the set-up took: the interpreter's program
// and variables, the engine's lists and the plotting library's data, and
// the windows' services.
void tearDownProgram();

// Runs `mode` between the set-up of a batch mode (the windows of
// BatchWindows; the editor's temporary file when `editor`) and the teardown.
// The mode's exit status, or 2 when the program cannot run.
int withProgram(bool editor, const std::function<int()>& mode);

// The windows of the batch modes: every question is answered Yes; questions
// and modal messages are written to standard error; nothing else is shown.
class BatchWindows : public WindowServices {
 public:
  void message(const std::string& text) override;
  bool confirm(const std::string& question) override;
  int replaceQuestion(int cursorRow) override;
};

}  // namespace kurvo
