// Files to and from line lists.
#include "editor/core/files.h"

#include <unistd.h>

#include <climits>

namespace kurvo {

namespace {

// Finds the running executable's directory through the link /proc/self/exe, read at the first call
// of programDirectory and then kept.
std::string executableDirectory() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  // readlink cuts a long path silently, so a full buffer counts as failure.
  if (length <= 0 || length >= static_cast<ssize_t>(sizeof path)) return "";
  std::string directory(path, static_cast<size_t>(length));
  return directory.substr(0, directory.rfind('/') + 1);
}

}  // namespace

const std::string& programDirectory() {
  static const std::string directory = executableDirectory();
  return directory;
}

}  // namespace kurvo
