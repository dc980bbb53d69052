// The module of the modes that need Qt: the interactive program, --png and
// --pdf.  The libraries below Qt are the executable's, which loads it.
#include "shell/program_setup.h"
#include "shell/qt/interactive.h"
#include "shell/qt/pdf_output.h"
#include "shell/qt/png_output.h"
#include "shell/qt_modes.h"

namespace {

int writePng(const std::string& out, const kurvo::PngOptions& options, const std::string& script) {
  return kurvo::withProgram(false, [&] { return kurvo::writePngOfScript(out, options, script); });
}

int writePdf(const std::string& out, const std::string& script) {
  return kurvo::withProgram(false, [&] { return kurvo::writePdfOfScript(out, script); });
}

const kurvo::QtModes modes = {kurvo::runInteractive, writePng, writePdf};

}  // namespace

extern "C" __attribute__((visibility("default"))) const kurvo::QtModes* kurvoQtModes() {
  return &modes;
}
