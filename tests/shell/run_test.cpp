// `kurvo --run`: exit status and the error report editors jump to.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"

namespace {

using kurvo::test::runKurvo;
using kurvo::test::TempDir;

// posix_spawn takes the child's environment as an argument; handing it this array gives the run
// the test's own environment.
extern "C" char** environ;

// One faulty script and the place its report must name. Lines and columns count from 1, and a
// column of -1 leaves the column out of the comparison.
struct ReportCase {
  const char* script;
  int line;
  int column;
  const char* message;
};

// A report opens with the message, says "on line " somewhere, and closes with a jump line of the
// form path:line:column: message. The checks take these parts one by one, so the wording between
// them may change freely.
TEST(RunMode, ErrorsAreReportedAtTheirLineAndColumn) {
  const ReportCase table[] = {
      {"int x;\nmain()\n{\n  x = 1;\n  y = 2;\n}\n", 5, 3, "not a variable or function"},
      {"main()\n{\n  int a[3];\n  a[3] = 1;\n}\n", 4, 8, "index out of range"},
      // Where a runaway recursion stops depends on the build's stack.
      {"int f(int n) { return f(n + 1); }\nmain() { f(0); }\n", 1, -1,
       "too many nested function calls"},
      {"int x;\n", 1, 6, "function main not found"},
      {"main()\n{\n  exit(3);\n}\n", 3, 10, "exit with error code set"},
  };
  TempDir dir;
  for (const auto& c : table) {
    std::string path = dir.write("s.kvs", c.script);
    auto r = runKurvo({"--run", path});
    EXPECT_EQ(r.status, 1) << c.script;
    std::string where = path + ":" + std::to_string(c.line) + ":";
    std::string last =
        (c.column >= 0 ? where + std::to_string(c.column) : "") + ": " + c.message + "\n";
    // The subtraction below is unsigned: a report shorter than `last` would wrap it and make
    // substr throw, so the test has to stop here.
    ASSERT_GE(r.err.size(), last.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - last.size()), last) << c.script;
    EXPECT_NE(r.err.find("\n" + where), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(c.message), 0u) << r.err;  // the message line comes first
    EXPECT_NE(r.err.find("on line "), std::string::npos) << r.err;
  }
}

// The column of the jump line counts in the line as written, not in its
// macro expansion; an error inside an expansion is at the macro's name.
TEST(RunMode, ErrorColumnsCountInTheLineAsWritten) {
  // In the first script the column is that of the "=" in "  a[LIMIT] = 1;", which is 12 as written
  // but would be 9 after LIMIT became 10. In the last one the unknown z stands at column 9, inside
  // the macro's argument, and the report gives 7, where SQ begins.
  const ReportCase table[] = {
      {"#define LIMIT 10\nmain()\n{\n  int a[3];\n  a[LIMIT] = 1;\n}\n", 5, 12,
       "index out of range"},
      {"#define BAD y\nmain()\n{\n  int x;\n  x = BAD + 1;\n}\n", 5, 7,
       "not a variable or function"},
      {"#define ONE 1\nmain()\n{\n  int x;\n  x = ONE; y = 2;\n}\n", 5, 12,
       "not a variable or function"},
      {"#define P2 (1 + 1)\nmain()\n{\n  int x;\n  x = P2; y = 2;\n}\n", 5, 11,
       "not a variable or function"},
      {"#define SQ(v) ((v) * (v))\nmain()\n{\n  int a[2];\n  a[SQ(1)] = a[SQ(2)];\n}\n", 5, 22,
       "index out of range"},
      {"#define SQ(v) ((v) * (v))\nmain()\n{\n  int x;\n  x = SQ(z) + 1;\n}\n", 5, 7,
       "not a variable or function"},
  };
  TempDir dir;
  for (const auto& c : table) {
    std::string path = dir.write("s.kvs", c.script);
    auto r = runKurvo({"--run", path});
    EXPECT_EQ(r.status, 1) << c.script;
    std::string last = path + ":" + std::to_string(c.line) + ":" + std::to_string(c.column) + ": " +
                       c.message + "\n";
    ASSERT_GE(r.err.size(), last.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - last.size()), last) << c.script;
  }
}

TEST(RunMode, ExitStatus) {
  TempDir dir;
  EXPECT_EQ(runKurvo({"--run", dir.write("ok.kvs", "main() { int x; x = 1; }\n")}).status, 0);
  // Neither x nor y is declared, so reaching the statement after exit(0) would turn the status
  // into 1.
  EXPECT_EQ(runKurvo({"--run", dir.write("exit.kvs", "main() { exit(0); x = y; }\n")}).status, 0);
  auto missing = runKurvo({"--run", dir.file("missing.kvs")});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("missing.kvs"), std::string::npos);
  EXPECT_EQ(runKurvo({"--run"}).status, 2);
}

// What a run whose standard output is a pipe has written there within
// `seconds`, read up to the first line end; the run is then ended.
std::string firstLineThroughAPipe(const std::string& script, int seconds) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in the child in the order added: the write end must become descriptor 1 before
  // the original is closed.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  // argv wants writable char pointers, so the strings are local copies that live until the spawn
  // call has returned.
  std::string exe = KURVO_EXE, mode = "--run", path = script;
  char* argv[] = {exe.data(), mode.data(), path.data(), nullptr};
  pid_t pid;
  int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end still open, a child that ended without a line end would give no
  // end of file, and poll would wait out its whole timeout.
  close(fds[1]);
  std::string got;
  pollfd in{fds[0], POLLIN, 0};
  // poll also returns above 0 when the child hangs up; read then gives 0 and the loop ends with
  // what has come so far.
  while (rc == 0 && got.find('\n') == std::string::npos && poll(&in, 1, seconds * 1000) > 0) {
    char buffer[256];
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (rc == 0) {
    // The script may loop for ever, so it is ended by a signal, and waitpid then collects it so
    // that no zombie stays behind.
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  return got;
}

TEST(RunMode, OutputReachesAPipeWhileTheRunGoesOn) {
  TempDir dir;
  // The endless loop keeps the output from being flushed by a normal exit: the line arrives only
  // if it is passed on while the script still runs.
  std::string path = dir.write("s.kvs", "main()\n{\n  printf(\"first\",);\n  while (1) ;\n}\n");
  EXPECT_EQ(firstLineThroughAPipe(path, 30), "first\n");
}

}  // namespace

namespace {

TEST(RunMode, ErrorsInIncludedFilesNameThatFile) {
  TempDir dir;
  dir.write("h.kvs", "#define N 5\nint sq(int x)\n{\n  return x / (x - N);\n}\n");
  dir.write("bad.h", "#if 0\nint y;\n");
  struct Case {
    const char* script;
    const char* last;    // the final line of the report
    const char* before;  // a line the report holds before it
  } table[] = {
      {"#include \"h.kvs\"\nmain()\n{\n  printf(\"%d\", sq(N));\n}\n",
       "h.kvs:4:21: zero data value", "zero data value"},
      {"#include \"missing.h\"\nmain() { }\n", "m.kvs:1:10: file I/O error",
       "Cannot open header file missing.h"},
      {"int x;\n#include \"bad.h\"\nmain() { }\n", "bad.h:1:", "unexpected end of source"},
      {"#define F(a) (a*2\nmain() { int x; x = F(3); }\n", "m.kvs:2:25: parentheses expected",
       "on line 2 at offset 26"},
  };
  for (const auto& c : table) {
    dir.write("m.kvs", c.script);
    // Running inside the directory with a bare script name keeps the temporary path out of the
    // report, so the table can hold plain file names.
    auto r = runKurvo({"--run", "m.kvs"}, dir.path());
    EXPECT_EQ(r.status, 1) << c.script;
    EXPECT_NE(r.err.find(c.before), std::string::npos) << r.err;
    // Starting at size - 2 steps over the final line end, so the search finds the one before the
    // last line: for "a\nb\n" it finds index 1 and `last` becomes "b\n".
    size_t at = r.err.rfind('\n', r.err.size() - 2);
    std::string last = r.err.substr(at == std::string::npos ? 0 : at + 1);
    EXPECT_EQ(last.rfind(c.last, 0), 0u) << r.err;
  }
}

TEST(RunMode, ExamplesRun) {
  for (const char* example :
       {"examples/hello.kvs", "examples/table.kvs", "examples/recursion.kvs"}) {
    auto r = runKurvo({"--run", example});
    EXPECT_EQ(r.status, 0) << example << r.err;
    EXPECT_FALSE(r.out.empty()) << example;
  }
  EXPECT_EQ(runKurvo({"--run", "examples/hello.kvs"}).out, "Hello from Kurvo!\n");
}

}  // namespace

namespace {

// The copied program stands in a directory without fonts, and the expected message shows that it
// looks for them beside itself. The script is given by its full path, so it is found wherever the
// copy runs.
TEST(RunMode, ARunWithoutItsFontsStopsWithTheLoadersMessage) {
  TempDir dir;
  const std::string copy = dir.file("kurvo");
  std::filesystem::copy_file(KURVO_EXE, copy);
  auto r = kurvo::test::runProgram(
      copy, {"--run", std::string(KURVO_SOURCE_DIR) + "/examples/hello.kvs"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "kurvo: Can't open font file '" + dir.path() + "/fonts/romans.fnt'\n");
}

}  // namespace
