// Runs script text through the interpreter and reads its globals back.
#pragma once

#include <string>

namespace kurvo {
struct LineRecord;
}

namespace kurvo::test {

// The lines of `source` (separated by '\n') as a numbered line list.
LineRecord* scriptLines(const std::string& source);

// Runs `source` (lines separated by '\n'); returns 0 or the error code.
int runScriptText(const std::string& source);

// Value of a global after the last run, as a double (chars and ints
// converted); `element` indexes arrays.  NaN when there is no such global.
double globalValue(const std::string& name, int element = -1);

}  // namespace kurvo::test
