// What every mode of the program shares from its one set-up: the settings
// of kurvo.cfg, the whole built-in table, and writes that fail instead of
// ending the program when a file-size limit is reached.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

std::vector<std::string> entriesOf(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct PictureCase {
  const char* mode;
  const char* out;
  const char* message;  // of a failed write
};
const PictureCase kPictureCases[] = {
    {"--eps", "old.eps", "kurvo: unable to write to file"},
    {"--svg", "old.svg", "kurvo: unable to write to file"},
    {"--pdf", "old.pdf", "kurvo: unable to write to file"},
    {"--png", "old.png", "kurvo: cannot write "},
};

// Under `ulimit -f` a write past the limit fails: the program reports it and
// exits with its usual status instead of being killed, and an old picture
// stays as it was.
TEST(ProgramSetup, AFileSizeLimitMakesTheWriteFail) {
  const std::string house = std::string(KURVO_SOURCE_DIR) + "/examples/house.kvs";
  for (const PictureCase& c : kPictureCases) {
    TempDir dir;
    dir.write(c.out, "old picture\n");
    std::string command = "ulimit -f 1; exec '" + std::string(KURVO_EXE) + "' " + c.mode + " " +
                          c.out + " '" + house + "'";
    auto r = runProgram("/bin/sh", {"-c", command}, dir.path());
    EXPECT_EQ(r.status, 2) << c.mode << ": " << r.err;
    EXPECT_EQ(r.err.substr(0, std::string(c.message).size()), c.message) << r.err;
    EXPECT_EQ(readFile(dir.file(c.out)), "old picture\n") << c.mode;
    EXPECT_EQ(entriesOf(dir), std::vector<std::string>{c.out}) << c.mode << ": no file left beside";
  }
}

// A picture written over an old file keeps that file's permissions, as a
// save does, and one written through a link replaces the link's target.
TEST(ProgramSetup, APictureReplacesTheOldFileKeepingItsPermissions) {
  const std::string house = std::string(KURVO_SOURCE_DIR) + "/examples/house.kvs";
  for (const PictureCase& c : kPictureCases) {
    TempDir dir;
    std::string old = dir.write(c.out, "old picture\n");
    ASSERT_EQ(chmod(old.c_str(), 0640), 0);
    ASSERT_EQ(symlink(c.out, dir.file("link").c_str()), 0);
    auto r = runKurvo({c.mode, dir.file("link"), house});
    EXPECT_EQ(r.status, 0) << c.mode << ": " << r.err;
    struct stat written {};
    ASSERT_EQ(lstat(old.c_str(), &written), 0);
    EXPECT_TRUE(S_ISREG(written.st_mode)) << c.mode;
    EXPECT_EQ(written.st_mode & 07777, 0640u) << c.mode;
    EXPECT_GT(written.st_size, 100) << c.mode;
    EXPECT_EQ(std::filesystem::read_symlink(dir.file("link")).string(), c.out) << c.mode;
  }
}

}  // namespace
