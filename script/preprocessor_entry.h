// What the runner needs of the preprocessor.
#pragma once

#include <string>

#include "editor/core/linelist.h"
#include "editor/core/settings.h"

namespace kurvo {

// Where a preprocessor error was found, or where a preprocessed line came
// from: the line, the offset on it, and for lines of an included file that
// file's name and line number.
struct PreprocessorPosition {
  LineRecord* line = nullptr;
  uint32_t offset = 0;
  std::string file;  // empty for the script itself
  int fileLine = 0;
};

// Preprocesses the lines after a buffer's top marker (the end marker is not
// processed) into a new line list; null when the source has no lines.
LineRecord* preprocessSource(LineRecord* bufferTop, const Settings& settings);
PreprocessorPosition preprocessorErrorPosition();
PreprocessorPosition preprocessedOrigin(LineRecord* preprocessedLine);
void discardMacros();
// Expands the macros of one preprocessed line in place; false when memory
// runs out.
bool expandMacrosInLine(LineRecord* line);

}  // namespace kurvo
