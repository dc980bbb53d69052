#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/window_services.h"
#include "script/errors.h"
#include "shell/batch_run.h"
#include "shell/program_setup.h"
#include "text/files.h"
#include "text/settings.h"

// The allocation budget: a single allocation beyond it fails as it would
// when memory runs out, so that a huge array ends in "out of memory" instead
// of the fuzzer's out-of-memory report.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=64:detect_leaks=1";
}

namespace kurvo::fuzz {

namespace {

// The fuzzer's windows: Yes to every question, nothing shown.
struct QuietWindows : WindowServices {
  void message(const std::string&) override {}
  bool confirm(const std::string&) override { return true; }
  int replaceQuestion(int) override { return REPLACE_YES; }
};

std::string& directory() {
  static std::string d;
  return d;
}

void removeWorkDirectory() {
  std::error_code ignored;
  if (!directory().empty()) std::filesystem::remove_all(directory(), ignored);
}

// The headers that scripts include with <...> in a directory of their own:
// the program's directory also holds the program, which `#include <kurvo>`
// would read as a script (tens of megabytes, seconds with the sanitizers).
void useOwnIncludeDirectory() {
  std::string include = workDirectory() + "include/";
  std::error_code error;
  std::filesystem::create_directory(include, error);
  std::filesystem::copy_file(programDirectory() + "kurvo.h", include + "kurvo.h", error);
  check(!error, "cannot copy kurvo.h into " + include + ": " + error.message());
  updateSettings([&include](Settings& s) { s.include_path = include; });
}

}  // namespace

void check(bool ok, const std::string& what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::abort();
}

const std::string& workDirectory() {
  if (directory().empty()) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kurvo-fuzz-XXXXXX";
    check(mkdtemp(pattern.data()) != nullptr, "cannot make " + pattern);
    directory() = pattern + "/";
    std::atexit(removeWorkDirectory);
  }
  return directory();
}

InWorkDirectory::InWorkDirectory() : previous_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  check(previous_ >= 0 && chdir(workDirectory().c_str()) == 0, "cannot enter " + directory());
}

InWorkDirectory::~InWorkDirectory() {
  if (fchdir(previous_) != 0) std::perror("fuzz: back to the first directory");
  close(previous_);
}

void setUpOnce(bool editor) {
  static bool done = false;
  if (done) return;
  done = true;
  InWorkDirectory here;
  ProgramSetup setup;
  setup.windows = std::make_shared<QuietWindows>();
  setup.editor = editor;
  std::string problem;
  check(setUpProgram(setup, problem) == 0, "set-up: " + problem);
  useOwnIncludeDirectory();
  setStepBudget(kStepBudget);
}

std::string writeInput(const std::string& name, std::string_view bytes) {
  std::string path = directory() + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  check(static_cast<bool>(out), "cannot write " + path);
  return path;
}

std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

int runScriptWithinBudget(const std::string& path) { return runScriptFile(path); }

}  // namespace kurvo::fuzz
