// Runs the kurvo executable of this build and captures what it prints.
#pragma once

#include <string>
#include <vector>

namespace kurvo::test {

struct ProgramResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs KURVO_EXE with `args` in `workDir` (the source tree by default), with
// `input` on standard input.
ProgramResult runKurvo(const std::vector<std::string>& args, const std::string& workDir = "",
                       const std::string& input = "");

// The same for the executable `program` (a copy of kurvo placed elsewhere,
// for instance).
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workDir = "", const std::string& input = "");

// A fresh private directory for one test's files, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Writes `content` into the file `name` and returns its path.
  std::string write(const std::string& name, const std::string& content) const;

 private:
  std::string path_;
};

std::string readFile(const std::string& path);

}  // namespace kurvo::test
