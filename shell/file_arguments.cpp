/*
 * Groups the command line's words into files, joining the dash words after a file into one option
 * string.
 */
#include "shell/file_arguments.h"

namespace kurvo {

std::vector<FileArgument> parseFileArguments(int argc, char** argv) {
  std::vector<FileArgument> files;
  for (int i = 0; i < argc; ++i) {
    // "a -r -l5 b" gives a with "-r -l5" and b with none; a dash word before any file is itself
    // taken as a file.
    if (argv[i][0] == '-' && !files.empty()) {
      std::string& options = files.back().options;
      if (!options.empty()) options += ' ';
      options += argv[i];
    } else {
      files.push_back({argv[i], ""});
    }
  }
  if (files.empty()) files.push_back({"newfile", ""});
  return files;
}

}  // namespace kurvo
