// Running a script file without a window: the batch modes' common part.
#pragma once

#include <functional>
#include <string>

namespace kurvo {

// Runs SCRIPT as the editor's Exec would, printing "Output" to standard
// output and an error report to standard error.  Returns the exit status:
// 0 normal end, 1 script error, 2 when the script cannot be read.  After a
// run (also one that ended in an error, whose picture is kept), `afterRun`
// gets the status and returns the final one.
int runScriptFile(const std::string& path, const std::function<int(int)>& afterRun = {});

}  // namespace kurvo
