// `kurvo --run`: exit status and the error report editors jump to.
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace {

using kurvo::test::runKurvo;
using kurvo::test::TempDir;

struct ReportCase {
  const char* script;
  int line;
  int column;
  const char* message;
};

TEST(RunMode, ErrorsAreReportedAtTheirLineAndColumn) {
  const ReportCase table[] = {
      {"int x;\nmain()\n{\n  x = 1;\n  y = 2;\n}\n", 5, 3, "not a variable or function"},
      {"main()\n{\n  int a[3];\n  a[3] = 1;\n}\n", 4, 8, "index out of range"},
      {"int f(int n) { return f(n + 1); }\nmain() { f(0); }\n", 1, 30,
       "too many nested function calls"},
      {"int x;\n", 1, 6, "function main not found"},
      {"main()\n{\n  exit(3);\n}\n", 3, 10, "exit with error code set"},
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
    EXPECT_EQ(r.err.find(c.message), 0u) << r.err;  // the message line comes first
    EXPECT_NE(r.err.find("on line "), std::string::npos) << r.err;
  }
}

TEST(RunMode, ExitStatus) {
  TempDir dir;
  EXPECT_EQ(runKurvo({"--run", dir.write("ok.kvs", "main() { int x; x = 1; }\n")}).status, 0);
  EXPECT_EQ(runKurvo({"--run", dir.write("exit.kvs", "main() { exit(0); x = y; }\n")}).status, 0);
  auto missing = runKurvo({"--run", dir.file("missing.kvs")});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("missing.kvs"), std::string::npos);
  EXPECT_EQ(runKurvo({"--run"}).status, 2);
}

}  // namespace
