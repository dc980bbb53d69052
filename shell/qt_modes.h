// The modes that need Qt (the windows, --png and --pdf) are built into a
// module of their own, loaded only when one of them runs: the other modes
// start without mapping Qt and the libraries it brings.
#pragma once

#include <string>

#include "shell/png_arguments.h"

namespace kurvo {

// What the module runs; each returns the exit status.
struct QtModes {
  int (*runInteractive)(int argc, char** argv);
  int (*writePng)(const std::string& out, const PngOptions& options, const std::string& script);
  int (*writePdf)(const std::string& out, const std::string& script);
};

// The function of the module that hands out its modes.
using QtModesEntry = const QtModes* (*)();
inline constexpr const char* kQtModesEntryName = "kurvoQtModes";

// The module's file name: beside the executable (the build folder), else in
// the installed module directory (PREFIX/lib/kurvo/modules/ from PREFIX/bin/kurvo).
inline constexpr const char* kQtModesFileName = "kurvo-qt.so";

// The modes of the module, which stays loaded; nullptr with the reason in
// `problem` when it cannot be found or loaded.
const QtModes* loadQtModes(std::string& problem);

}  // namespace kurvo
