/*
 * Gives tests temporary directories, whole-file reading and a way to run a program to its end. A
 * run spawns the child with its three standard streams tied to files in a directory of its own,
 * waits for it, and then reads the files back.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Handed to the child, so changes a test makes with setenv reach it.
extern char** environ;

namespace kurvo::test {

namespace {

// A file that cannot be opened reads as an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

std::string readFile(const std::string& path) { return slurp(path); }

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kurvo-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X characters, so it needs the string's own buffer.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form does not throw, as a destructor must not.
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
  std::string p = file(name);
  // The temporary stream closes at the end of this statement, so the content is written before the
  // path is returned.
  std::ofstream(p, std::ios::binary) << content;
  return p;
}

ProgramResult runKurvo(const std::vector<std::string>& args, const std::string& workDir,
                       const std::string& input) {
  return runProgram(KURVO_EXE, args, workDir, input);
}

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workDir, const std::string& input) {
  // Files instead of pipes: the child cannot block on a full pipe while the parent waits. The
  // directory goes away on return, after the results have been read.
  TempDir io;
  std::string inPath = io.write("stdin", input);
  std::string outPath = io.file("stdout"), errPath = io.file("stderr");

  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  // The pointers refer into argv's strings, so argv must not change from here on.
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::string dir = workDir.empty() ? std::string(KURVO_SOURCE_DIR) : workDir;
  // Changes the directory in the child only; the test's own stays as it is.
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());

  ProgramResult result;
  pid_t pid;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + program);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit code, so status keeps its initial value.
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  result.out = slurp(outPath);
  result.err = slurp(errPath);
  return result;
}

}  // namespace kurvo::test
