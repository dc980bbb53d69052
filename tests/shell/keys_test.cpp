// `kurvo --keys KEYS FILE...`: the editor driven by the key codes of a file.
#include <gtest/gtest.h>

#include <string>

#include "support/run_program.h"

namespace {

using kurvo::test::readFile;
using kurvo::test::runKurvo;
using kurvo::test::TempDir;

TEST(KeysMode, SavedEditsStayAndUnsavedOnesAreDropped) {
  TempDir dir;
  dir.write("a.txt", "one\ntwo\n");
  dir.write("b.txt", "three\n");
  // Line ends in KEYS are skipped: the codes may be wrapped.
  dir.write("keys", "#0_1\n#2#7_2^W\n^N_x\n");
  auto r = runKurvo({"--keys", "keys", "a.txt", "b.txt"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(dir.file("a.txt")), "1one\n2two\n");
  EXPECT_EQ(readFile(dir.file("b.txt")), "three\n");
  EXPECT_EQ(r.err, "");
}

TEST(KeysMode, TheScreenIsPrintedAtTheEnd) {
  TempDir dir;
  dir.write("a.txt", "alpha\nbeta\n");
  dir.write("keys", "#2#0_>");
  auto r = runKurvo({"--keys", "keys", "--screen", "--size", "30x4", "a.txt"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "alpha\n>beta\n=====End of File======\na.txt        L 2     C 1   I\n");
}

TEST(KeysMode, ExecShowsItsReportAndErrListFollows) {
  TempDir dir;
  dir.write("s.kvs", "main()\n{\n  y = 1;\n}\n");
  dir.write("keys", "^G&@^N");
  auto r = runKurvo({"--keys", "keys", "--screen", "s.kvs"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.substr(0, 26), "not a variable or function");  // the modal report
  EXPECT_NE(r.out.find("ErrList - read only"), std::string::npos) << r.out;
}

TEST(KeysMode, OptionsFollowTheirFile) {
  TempDir dir;
  dir.write("a.txt", "1\n2\n3\n4\n");
  dir.write("keys", "_x^W");
  auto r =
      runKurvo({"--keys", "keys", "--screen", "--size", "30x4", "a.txt", "-f2", "-l3"}, dir.path());
  EXPECT_EQ(r.status, 0);
  // Lines 2 to 3 - 1, read only: typing and saving are refused.
  EXPECT_EQ(r.out.substr(0, 24), "2\n=====End of File======");
  EXPECT_EQ(readFile(dir.file("a.txt")), "1\n2\n3\n4\n");
}

TEST(KeysMode, ExitStatus) {
  TempDir dir;
  dir.write("a.txt", "a\n");
  dir.write("quit", "^Q_x");
  EXPECT_EQ(runKurvo({"--keys", "quit", "a.txt"}, dir.path()).status, 1);  // ended early
  dir.write("exact", "^Q");
  EXPECT_EQ(runKurvo({"--keys", "exact", "a.txt"}, dir.path()).status, 0);
  // A multiplier typed last waits for a key that never comes: the keys have
  // all been taken all the same.
  dir.write("multiplier", "#0_y%3");
  EXPECT_EQ(runKurvo({"--keys", "multiplier", "a.txt"}, dir.path()).status, 0);
  dir.write("odd", "_x_");
  auto odd = runKurvo({"--keys", "odd", "a.txt"}, dir.path());
  EXPECT_EQ(odd.status, 2);
  EXPECT_NE(odd.err.find("odd number"), std::string::npos);
  EXPECT_EQ(runKurvo({"--keys", "missing", "a.txt"}, dir.path()).status, 2);
  EXPECT_EQ(runKurvo({"--keys"}, dir.path()).status, 2);
  EXPECT_EQ(runKurvo({"--keys", "exact", "--size", "5x2", "a.txt"}, dir.path()).status, 2);
}

}  // namespace

namespace {

// The bell goes to the windows' beep only: nothing of it shows among the
// screen's rows (a macro one key longer than the limit rings it).
TEST(KeysMode, TheBellWritesNothing) {
  TempDir dir;
  dir.write("a.txt", "a\n");
  std::string keys = "%T";
  for (int i = 0; i <= 128; ++i) keys += "#6";
  dir.write("keys", keys);
  auto r = runKurvo({"--keys", "keys", "--screen", "--size", "30x4", "a.txt"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.find('\a'), std::string::npos);
  EXPECT_EQ(r.err.find('\a'), std::string::npos);
  EXPECT_NE(r.out.find("a.txt"), std::string::npos) << r.out;
}

}  // namespace
