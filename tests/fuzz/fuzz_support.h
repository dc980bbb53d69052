// What the fuzz targets share: the program set up once in a private working
// directory, the files an input becomes, and script runs that end by
// themselves (a step budget for loops and calls, an allocation budget for
// arrays).  A failed check aborts, so that the fuzzer reports the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kurvo::fuzz {

// Loop rounds and function calls a script may make.
inline constexpr uint64_t kStepBudget = 20000;

// Sets the program up on the first call, as the batch modes do, in the
// private working directory, with windows that answer every question Yes
// and show nothing.  `editor` also sets up the editor's temporary file.
void setUpOnce(bool editor = false);

// The private working directory, ending in "/": made on the first call,
// removed at exit.
const std::string& workDirectory();

// The working directory is the current one while an input runs (what the
// program reads and writes in the current directory, kurvo.cfg above all,
// stays there), and the caller's again afterwards, where the fuzzer reads
// its corpus and writes what it finds.
class InWorkDirectory {
 public:
  InWorkDirectory();
  ~InWorkDirectory();
  InWorkDirectory(const InWorkDirectory&) = delete;
  InWorkDirectory& operator=(const InWorkDirectory&) = delete;

 private:
  int previous_;
};

// Writes `bytes` into `name` of the working directory; the file's path.
std::string writeInput(const std::string& name, std::string_view bytes);
std::string readBytes(const std::string& path);

// Runs the script file as `kurvo --run` does, within the step budget; the
// exit status.
int runScriptWithinBudget(const std::string& path);

// Aborts with `what` on standard error unless `ok`.
void check(bool ok, const std::string& what);

}  // namespace kurvo::fuzz
