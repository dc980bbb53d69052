// `kurvo --keys KEYS FILE...`: the editor driven by the key codes of a file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"

namespace {

using kurvo::test::readFile;
using kurvo::test::runKurvo;
using kurvo::test::runProgram;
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

// Under a file-size limit a save fails with its reason and the program goes
// on: the file keeps its bytes (a second name too), nothing is left beside it.
TEST(KeysMode, AFileSizeLimitFailsTheSaveAndTheProgramGoesOn) {
  for (bool secondName : {false, true}) {
    SCOPED_TRACE(secondName ? "with a second name" : "replaced by a new file");
    TempDir dir;
    dir.write("a.txt", "old\n");
    if (secondName) {
      ASSERT_EQ(link(dir.file("a.txt").c_str(), dir.file("b.txt").c_str()), 0);
    }
    std::string keys = "#P";
    for (int i = 0; i < 700; ++i) keys += "_x";
    dir.write("keys", keys + "^W_y^Q");
    // 1 block of 512 bytes at most; the line typed is longer.
    auto r = runProgram("/bin/sh", {"-c", "ulimit -f 1; exec \"$0\" --keys keys a.txt", KURVO_EXE},
                        dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("unable to write to file: File too large"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(dir.file("a.txt")), "old\n");
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "a.txt" || name == "b.txt" || name == "keys") << name;
      ++entries;
    }
    EXPECT_EQ(entries, secondName ? 3u : 2u);
  }
}

// A replayed macro whose last key opens the command line: the keys after it
// are read by the command line, and the batch ends.
TEST(KeysMode, AMacroEndingInTheCommandLineEnds) {
  TempDir dir;
  std::string text;
  for (int i = 1; i <= 60; ++i) text += std::to_string(i) + "\n";
  dir.write("f.txt", text);
  dir.write("keys", "%T#3^[%T$4^[$4_7^M");  // PageDown, Esc; F4 replays them
  auto r = runProgram("/usr/bin/timeout",
                      {"20", KURVO_EXE, "--keys", "keys", "--screen", "--size", "20x5", "f.txt"},
                      dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, 9), "7\n8\n9\n10\n");
}

// What a save writes, byte for byte, after the keys: lines not edited go back
// as they were read; an edited one is what the user typed.
TEST(KeysMode, SavedBytesAreTheFilesOwnWhereNotEdited) {
  struct SaveCase {
    const char* name;
    std::string before;  // the file's bytes; "missing" for no file
    std::string options;
    std::string keys;
    std::string after;
    std::string told;  // part of standard error
  };
  const std::string nul("ab\0cd\nef\n", 9);
  const SaveCase cases[] = {
      {"tabs of a TSV", "a\tb\tc\n1\t2\t3\n", "", "^W", "a\tb\tc\n1\t2\t3\n", ""},
      {"an indent of 8 blanks", "def f():\n        return 1\n", "", "^W",
       "def f():\n        return 1\n", ""},
      {"an edited line is compressed, the next not", "        x\n        y\n", "", "#1_!^W",
       "\tx!\n        y\n", ""},
      {"an edited line with a tab", "a\tb\nc\td\n", "", "#1_!^W", "a        b!\nc\td\n", ""},
      {"undone to the bytes read", "\tx\n", "", "#1_!#2^U^W", "\tx\n", ""},
      {"an empty file", "", "", "^W", "", ""},
      {"a new file", "missing", "", "#P_C^W", "C\n", ""},
      {"a new file left blank", "missing", "", "^W", "", ""},
      {"CR LF kept", "one\r\ntwo\r\n", "", "#2#1_!^W", "one\r\ntwo!\r\n", ""},
      {"CR LF joined", "one\r\ntwo\r\n", "", "^J^W", "one two\r\n", ""},
      {"one line without CR: LF", "one\r\ntwo\n", "", "^W", "one\r\ntwo\n", ""},
      {"NUL bytes", nul, "", "_x^W", nul, "holds NUL bytes: read only; open it with -b"},
      {"NUL bytes renamed", nul, "", "^[_r_ _n_e_w^M^W", nul, "holds NUL bytes"},
      {"NUL bytes in binary", nul, "-b", "^W", nul, ""},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.before != "missing") dir.write("f.txt", c.before);
    dir.write("keys", c.keys);
    std::vector<std::string> args = {"--keys", "keys", "f.txt"};
    if (!c.options.empty()) args.push_back(c.options);
    auto r = runKurvo(args, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("f.txt")), c.after);
    if (c.told.empty())
      EXPECT_EQ(r.err, "");
    else
      EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("new")));
  }
}

TEST(KeysMode, TheStatusLineShowsCrLf) {
  TempDir dir;
  dir.write("d.txt", "one\r\ntwo\r\n");
  dir.write("keys", "#1");
  auto r = runKurvo({"--keys", "keys", "--screen", "--size", "40x3", "d.txt"}, dir.path());
  EXPECT_EQ(r.out, "one\ntwo\nd.txt [CRLF]           L 1     C 3   R\n");
}

// In a binary buffer undo, redo, undelete and join keep the bytes, in
// whichever representation (Alt+A) the buffer is shown.
TEST(KeysMode, BinaryBuffersKeepTheirBytes) {
  struct BinaryCase {
    const char* name;
    std::string before;
    std::string keys;
    std::string after;
  };
  const std::string two = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // 32 + 4 bytes: two lines
  const BinaryCase cases[] = {
      {"undo after switching", "ABCD", "_3_1_3_2#2#8%A^U^W", "ABCD"},
      {"redo after switching", "ABCD", "_3_1_3_2#2#8^U%A^R^W", "12CD"},
      {"undo after switching back", "ABCD", "%A_1#2#8%A^U^W", "ABCD"},
      {"undelete after switching", two, "^X%A%Y^W", "WXYZ0123456789ABCDEFGHIJKLMNOPQRSTUV"},
      {"join in hex", two, "^J^W", two},
      {"join shown as characters", two, "%A^J^W", two},
  };
  for (const BinaryCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.write("f.bin", c.before);
    dir.write("keys", c.keys);
    auto r = runKurvo({"--keys", "keys", "f.bin", "-b"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("f.bin")), c.after);
    EXPECT_EQ(r.err, "");
  }
}

// Questions are answered Yes and written to standard error.
TEST(KeysMode, ASaveOverAnotherFileAsksFirst) {
  TempDir dir;
  dir.write("f.txt", "mine\n");
  dir.write("o.txt", "other\n");
  dir.write("keys", "^[_r_ _o_._t_x_t^M^W");
  auto r = runKurvo({"--keys", "keys", "f.txt"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "File already exists continue?\n");
  EXPECT_EQ(readFile(dir.file("o.txt")), "mine\n");
  EXPECT_EQ(readFile(dir.file("f.txt")), "mine\n");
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

// The batch ends only after a command the keys started, with its output
// shown.
TEST(KeysMode, TheEndWaitsForACommandAndShowsItsOutput) {
  TempDir dir;
  dir.write("f.txt", "x\n");
  dir.write("late.sh", "sleep 0.3\necho done\n");
  dir.write("keys", "^[_s_h_ _l_a_t_e_._s_h^M");
  auto r = runKurvo({"--keys", "keys", "--screen", "--size", "30x4", "f.txt"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, 28), "=====Top of File======\ndone\n") << r.out;
}

}  // namespace
