/*
 * Chooses what the program does from its first argument and returns the exit status. Text modes
 * answer directly, while the run, EPS, SVG and keys modes hand their work to withProgram as a
 * lambda. The window, PDF and PNG modes go through qtModes, which loads the Qt module on demand,
 * so this dispatcher asks for it in no other mode. A first argument that is no known mode and does
 * not look like a long option starts the window.
 */
#include "shell/batch.h"

#include <cstdio>
#include <functional>
#include <string>

#include "plotwindow/eps_writer.h"
#include "shell/batch_keys.h"
#include "shell/batch_run.h"
#include "shell/help_topic.h"
#include "shell/picture_file.h"
#include "shell/png_arguments.h"
#include "shell/program_setup.h"
#include "shell/qt_modes.h"
#include "shell/svg_output.h"

namespace kurvo {

namespace {

// Printed to stdout for --help and to stderr after a usage error. It is plain text that no parser
// reads, so a change to an option or a default has to be made here as well.
const char* const usageText =
    "Usage:\n"
    "  kurvo [FILE [OPTIONS]]...            edit FILEs; options -r -b -fN -lN\n"
    "  kurvo --run SCRIPT                   run SCRIPT without a window\n"
    "  kurvo --eps OUT.eps SCRIPT           run SCRIPT, write its picture as EPS\n"
    "  kurvo --pdf OUT.pdf SCRIPT           run SCRIPT, write its picture as PDF\n"
    "  kurvo --svg OUT.svg SCRIPT           run SCRIPT, write its picture as SVG\n"
    "  kurvo --png OUT.png [--size WxH] [--aliased] [--crop] SCRIPT\n"
    "                                       run SCRIPT, write its picture as a PNG of W by H\n"
    "                                       pixels (default 800x1040, the page's shape) with\n"
    "                                       smooth (antialiased) edges; an image of another\n"
    "                                       shape shows the whole page centred at equal scales;\n"
    "                                       --aliased gives the plot window's exact pixels,\n"
    "                                       --crop only the picture's bounding box at the\n"
    "                                       scale that the size gives the page\n"
    "  kurvo --keys KEYS [--screen] [--size CxR] FILE [OPTIONS]...\n"
    "                                       edit FILEs driven by the key codes in KEYS\n"
    "  kurvo --help-topic NAME              print a topic of the language help\n"
    "  kurvo --help                         show this text\n"
    "  kurvo --version                      show the version\n"
    "\n"
    "Exit status: 0 normal end, 1 script error, 2 usage or file error.\n";

// Runs SCRIPT, then writes its picture (also after a script error) to OUT.
int writeEpsOfScript(const std::string& out, const std::string& script) {
  // The script is named twice because it is both run and passed to the EPS writer. The lambda
  // reduces the writer's status to success or failure, with EPS_WRITTEN the only success.
  return writePictureOfScript(script, [&](std::string& message) {
    return writeEpsFile(out, script, message, false) == EPS_WRITTEN;
  });
}

// Returns the status so that callers can write `return usageError(...)`. The text goes through %s,
// so a percent sign in a mistyped option is printed as it stands.
int usageError(const char* text) {
  std::fprintf(stderr, "kurvo: %s\n%s", text, usageText);
  return 2;
}

// The modes of the module that needs Qt; nullptr after saying why it cannot
// be loaded.
const QtModes* qtModes() {
  // Callers must test for nullptr and return 2; the reason has been printed by then, so they add
  // no message.
  std::string problem;
  const QtModes* modes = loadQtModes(problem);
  if (!modes) std::fprintf(stderr, "kurvo: %s\n", problem.c_str());
  return modes;
}

// Passes the arguments on untouched, program name included, since here the first argument may be a
// file to edit.
int startInteractive(int argc, char** argv) {
  const QtModes* modes = qtModes();
  return modes ? modes->runInteractive(argc, argv) : 2;
}

int writePdf(const std::string& out, const std::string& script) {
  const QtModes* modes = qtModes();
  return modes ? modes->writePdf(out, script) : 2;
}

// --png OUT.png [--size WxH] [--aliased] [--crop] SCRIPT
int writePng(int argc, char** argv) {
  PngOptions options;
  std::string script, error;
  // The count is tested first, so `argc - 3` is at least 1 when the parser runs. For "kurvo --png
  // a.png s" argc is 4 and the parser gets just "s". When the count fails the parser has not run
  // and `error` is empty, hence the fixed text. All this happens before Qt is loaded, so a usage
  // error is reported even where Qt is absent.
  if (argc < 4 || !parsePngArguments(argc - 3, argv + 3, options, script, error))
    return usageError(argc < 4 ? "--png needs OUT.png and SCRIPT" : error.c_str());
  const QtModes* modes = qtModes();
  return modes ? modes->writePng(argv[2], options, script) : 2;
}

}  // namespace

int kurvoMain(int argc, char** argv) {
  // Must precede the next line: with no arguments argv[1] is a null pointer, from which no
  // std::string may be built.
  if (argc < 2) return startInteractive(argc, argv);
  const std::string mode = argv[1];
  if (mode == "--help" || mode == "-h") {
    std::fputs(usageText, stdout);
    return 0;
  }
  if (mode == "--version") {
    std::printf("%s\n", kVersionText);
    return 0;
  }
  if (mode == "--help-topic") {
    // The counts include the program name and the mode, so 3 means exactly one operand and 4 means
    // two.
    if (argc != 3) return usageError("--help-topic takes one NAME");
    return printHelpTopic(argv[2]);
  }
  if (mode == "--run") {
    if (argc != 3) return usageError("--run needs exactly one SCRIPT");
    return withProgram(false, [&] { return runScriptFile(argv[2]); });
  }
  if (mode == "--eps") {
    if (argc != 4) return usageError("--eps needs OUT.eps and SCRIPT");
    return withProgram(false, [&] { return writeEpsOfScript(argv[2], argv[3]); });
  }
  if (mode == "--pdf") {
    if (argc != 4) return usageError("--pdf needs OUT.pdf and SCRIPT");
    return writePdf(argv[2], argv[3]);
  }
  if (mode == "--svg") {
    if (argc != 4) return usageError("--svg needs OUT.svg and SCRIPT");
    return withProgram(false, [&] { return writeSvgOfScript(argv[2], argv[3]); });
  }
  if (mode == "--png") return writePng(argc, argv);
  // The only mode that passes true to withProgram. The count is not tested here: runKeysMode
  // receives whatever follows --keys, which may be nothing.
  if (mode == "--keys") return withProgram(true, [&] { return runKeysMode(argc - 2, argv + 2); });
  // Has to stay after all the known modes, since it rejects whatever long option is left. A bare
  // "--" and single-dash arguments such as "-r" pass on to the window.
  if (mode.size() > 2 && mode.compare(0, 2, "--") == 0)
    return usageError(("unknown option " + mode).c_str());
  return startInteractive(argc, argv);
}

}  // namespace kurvo
