// The editor's file layer: where the program's own files are, the shared
// stream, and buffers read from and written to files.
#pragma once

#include <string>

namespace kurvo {

// The directory of the running program's executable, with a final "/";
// empty when it cannot be found.
const std::string& programDirectory();

}  // namespace kurvo
