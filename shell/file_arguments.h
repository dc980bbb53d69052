// The files of the program's command line, each followed by its own options
// ("-r", "-b", "-f"n, "-l"n); "newfile" when none is given.
#pragma once

#include <vector>

#include "editor/session.h"

namespace kurvo {

std::vector<FileArgument> parseFileArguments(int argc, char** argv);

}  // namespace kurvo
