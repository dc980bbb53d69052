// Runs script text through the interpreter and reads its globals back.
#pragma once

#include <string>

namespace kurvo {
struct LineRecord;
}

namespace kurvo::test {

// A line list of `source`'s lines (separated by '\n'), numbered from 1.
LineRecord* linesFromText(const std::string& source);
// The texts of a line list, each followed by '\n'.
std::string textOfLines(const LineRecord* first);

// Runs `source` (lines separated by '\n'); returns 0 or the error code.
int runScriptText(const std::string& source);

// Preprocesses `source` (`<...>` includes looked for with `includePath` in
// front) and runs the result; returns 0 or the error code.
int runPreprocessedText(const std::string& source, const std::string& includePath = "");

// Value of a global after the last run, as a double (chars and ints
// converted); `element` indexes arrays.  NaN when there is no such global.
double globalValue(const std::string& name, int element = -1);

}  // namespace kurvo::test
