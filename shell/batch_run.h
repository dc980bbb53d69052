// Running a script file without a window: the batch modes' common part.
#pragma once

#include <string>

namespace kurvo {

// Runs SCRIPT as the editor's Exec would, printing "Output" to standard
// output and an error report to standard error.  Returns the exit status:
// 0 normal end, 1 script error, 2 when the script cannot be read.
int runScriptFile(const std::string& path);

}  // namespace kurvo
