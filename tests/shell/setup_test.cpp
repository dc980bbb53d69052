// What every mode of the program shares from its one set-up: the settings
// of kurvo.cfg, the whole built-in table, and writes that fail instead of
// ending the program when a file-size limit is reached.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using kurvo::test::readFile;
using kurvo::test::runKurvo;
using kurvo::test::runProgram;
using kurvo::test::TempDir;

// A script that needs a header found only through kurvo.cfg's include_path
// and draws with a plotting built-in.
void writeScriptWithHeaderElsewhere(const TempDir& dir) {
  std::filesystem::create_directories(dir.file("headers"));
  dir.write("headers/frame.h", "#define WIDTH 14\n");
  dir.write("kurvo.cfg", "include_path " + dir.file("headers") + "/\n");
  dir.write("s.kvs",
            "#include <frame.h>\n"
            "main()\n"
            "{\n"
            "  axes_box(WIDTH, 9, 0, 0, 60, 100, 3.5, 10);\n"
            "  printf(\"drawn\",);\n"
            "}\n");
}

TEST(ProgramSetup, EveryModeReadsTheSettingsAndHasEveryBuiltin) {
  struct Case {
    std::vector<std::string> args;
    std::string out;  // the start of standard output
    std::string err;  // the start of standard error
  };
  const Case cases[] = {
      {{"--run", "s.kvs"}, "drawn\n", ""},
      {{"--eps", "s.eps", "s.kvs"}, "drawn\n", ""},
      {{"--png", "s.png", "s.kvs"}, "drawn\n", ""},
      // Exec's result message, which the key after ^G closes.
      {{"--keys", "keys", "s.kvs"}, "", "Done!"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    writeScriptWithHeaderElsewhere(dir);
    dir.write("keys", "^G&@");
    auto r = runKurvo(c.args, dir.path());
    EXPECT_EQ(r.status, 0) << c.args[0] << ": " << r.err;
    EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << c.args[0];
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << c.args[0] << ": " << r.err;
    // The batch modes read the settings and leave the file as it was.
    EXPECT_EQ(readFile(dir.file("kurvo.cfg")), "include_path " + dir.file("headers") + "/\n");
  }
}

// Under `ulimit -f` a write past the limit fails: the program reports it and
// exits with its usual status instead of being killed, and an old picture
// stays as it was.
TEST(ProgramSetup, AFileSizeLimitMakesTheWriteFail) {
  const std::string house = std::string(KURVO_SOURCE_DIR) + "/examples/house.kvs";
  struct Case {
    const char* mode;
    const char* out;
    const char* message;
  };
  const Case cases[] = {
      {"--eps", "old.eps", "kurvo: unable to write to file"},
      {"--png", "old.png", "kurvo: cannot write "},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.write(c.out, "old picture\n");
    std::string command = "ulimit -f 1; exec '" + std::string(KURVO_EXE) + "' " + c.mode + " " +
                          c.out + " '" + house + "'";
    auto r = runProgram("/bin/sh", {"-c", command}, dir.path());
    EXPECT_EQ(r.status, 2) << c.mode << ": " << r.err;
    EXPECT_EQ(r.err.substr(0, std::string(c.message).size()), c.message) << r.err;
    if (std::string(c.mode) == "--png") {
      EXPECT_EQ(readFile(dir.file(c.out)), "old picture\n");
    }
  }
}

}  // namespace
