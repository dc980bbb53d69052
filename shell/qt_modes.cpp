#include "shell/qt_modes.h"

#include <dlfcn.h>
#include <unistd.h>

#include "text/files.h"

#ifndef KURVO_QT_MODULE_DIR
#define KURVO_QT_MODULE_DIR "../lib/kurvo/modules/"
#endif

namespace kurvo {

namespace {

// The first of the module's places that holds it; the installed place when
// none does, so that the message names where it belongs.
std::string qtModulePath() {
  std::string directory = executableDirectory();
  std::string beside = directory + kQtModesFileName;
  if (::access(beside.c_str(), R_OK) == 0) return beside;
  return directory + KURVO_QT_MODULE_DIR + kQtModesFileName;
}

}  // namespace

const QtModes* loadQtModes(std::string& problem) {
  std::string path = qtModulePath();
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* reason = ::dlerror();
    problem = "cannot load the module of the windows, --png and --pdf: " +
              (reason ? std::string(reason) : path);
    return nullptr;
  }
  auto entry = reinterpret_cast<QtModesEntry>(::dlsym(module, kQtModesEntryName));
  if (!entry) {
    problem = path + " is not kurvo's module of the windows, --png and --pdf";
    return nullptr;
  }
  return entry();
}

}  // namespace kurvo
