/*
 * Brings the program up in a fixed order and takes it down again, around a mode passed in as a
 * function. The set-up ends early with 2 when the stroke fonts cannot be loaded, and the mode runs
 * only after a set-up that returned 0. The teardown follows the mode whatever status it returned,
 * and that status is handed on unchanged.
 */
#include "shell/program_setup.h"

#include <clocale>
#include <csignal>
#include <cstdio>

#include "editor/session.h"
#include "graphics/setup.h"
#include "plot/helpfile.h"
#include "plot/setup.h"
#include "plot/stroke_fonts.h"
#include "plotwindow/views.h"
#include "script/runner.h"
#include "text/config.h"
#include "text/files.h"

namespace kurvo {

void BatchWindows::message(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }
bool BatchWindows::confirm(const std::string& question) {
  std::fprintf(stderr, "%s\n", question.c_str());
  return true;
}
int BatchWindows::replaceQuestion(int) { return REPLACE_YES; }

int setUpProgram(const ProgramSetup& setup, std::string& problem) {
  // With this the decimal sign stays a point in what printf writes and strtod reads, whatever the
  // user's locale.
  std::setlocale(LC_NUMERIC, "C");
  std::signal(SIGXFSZ, SIG_IGN);
  windows::endShutdown();
  windows::install(setup.windows);
  installPlotting();
  setUpPlotWindow();
  loadSettings(builtinNames());
  if (setup.editor) initTempPath();
  // Text and symbols are drawn from the stroke fonts, loaded before any run.
  if (!fontsLoaded() && !loadFonts(problem)) return 2;
  // Without its help file the program runs; help then says what is missing.
  Message helpProblem;
  openHelpFile(kHelpTopicLimit, helpProblem);
  return 0;
}

void tearDownProgram() {
  releaseAll();
  releasePlotting();
  releaseGraphics();
  windows::install(nullptr);
}

int withProgram(bool editor, const std::function<int()>& mode) {
  ProgramSetup setup;
  setup.windows = std::make_shared<BatchWindows>();
  setup.editor = editor;
  std::string problem;
  if (setUpProgram(setup, problem) != 0) {
    std::fprintf(stderr, "kurvo: %s\n", problem.c_str());
    return 2;
  }
  int status = mode();
  tearDownProgram();
  return status;
}

}  // namespace kurvo
