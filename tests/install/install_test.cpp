// `cmake --install` into a temporary prefix: the installed program finds its
// files in PREFIX/share/kurvo and runs every batch mode with the build and
// source folders out of sight; the manual page, desktop entry and MIME type
// are what the desktop accepts; the Debian package passes lintian.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace kurvo {
namespace {

using test::readFile;
using test::runProgram;
using test::TempDir;

// Runs a shell command; its status and what it printed (both streams).
test::ProgramResult shell(const std::string& command, const std::string& workDir = "") {
  // The redirection binds to the last command in the string, so error messages land in `out` as
  // well and the assertions can print them from there.
  return runProgram("/bin/sh", {"-c", command + " 2>&1"}, workDir);
}

// The text must hold no single quote itself, since that would end the quoting. Spaces and dollar
// signs reach the command unchanged.
std::string inQuotes(const std::string& text) { return "'" + text + "'"; }

// All tests of the suite share one installation, made once before the first of them. They only
// read it, so their order does not matter.
class Installed : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = new TempDir;
    auto r = shell("cmake --install " + inQuotes(KURVO_RUNTIME_DIR) + " --prefix " +
                   inQuotes(prefix_->path()));
    // The outcome is stored instead of asserted here, so that SetUp can fail each test with the
    // install log.
    installed_ = r.status == 0;
    installLog_ = r.out;
  }
  static void TearDownTestSuite() {
    delete prefix_;
    prefix_ = nullptr;
  }
  // A fatal failure in SetUp keeps the test body from running, so no test looks for files in a
  // prefix that was not filled.
  void SetUp() override { ASSERT_TRUE(installed_) << installLog_; }

  static std::string file(const std::string& name) { return prefix_->file(name); }

  // Runs the installed kurvo in `workDir` in a mount namespace of its own in
  // which empty file systems lie over the build folder and the sources, as
  // if they had been moved away.
  static test::ProgramResult runInstalled(const std::vector<std::string>& args,
                                          const std::string& workDir) {
    // Mapping the user to root in a new user namespace is what permits the mounts without
    // privileges. For the inner shell, "sh" is $0, the build folder $1 and the source folder $2;
    // after `shift 2`, "$@" is the installed program with its arguments. The `&&` chain stops the
    // run if a mount fails or the built program is still visible, and `exec` makes the exit status
    // the program's own. The prefix must lie outside both folders, or it would be hidden too.
    std::vector<std::string> argv = {
        "--mount",
        "--map-root-user",
        "sh",
        "-c",
        "mount -t tmpfs none \"$1\" && mount -t tmpfs none \"$2\" && [ ! -e \"$1/kurvo\" ] && "
        "shift 2 && exec \"$@\"",
        "sh",
        KURVO_RUNTIME_DIR,
        KURVO_SOURCE_DIR,
        file("bin/kurvo")};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram("/usr/bin/unshare", argv, workDir);
  }

  static TempDir* prefix_;
  static bool installed_;
  static std::string installLog_;
};

TempDir* Installed::prefix_ = nullptr;
bool Installed::installed_ = false;
std::string Installed::installLog_;

TEST_F(Installed, PutsTheProgramAndItsFilesInTheLinuxLayout) {
  for (const char* name :
       {"bin/kurvo", "lib/kurvo/modules/kurvo-qt.so", "share/kurvo/os2kurvo.hlp",
        "share/kurvo/kuedit.hlp", "share/kurvo/kurvo.h", "share/kurvo/fonts/romans.fnt",
        "share/kurvo/fonts/symbols.fnt", "share/kurvo/fonts/hershey-acknowledgement.txt",
        "share/man/man1/kurvo.1.gz", "share/applications/kurvo.desktop",
        "share/icons/hicolor/scalable/apps/kurvo.svg", "share/mime/packages/kurvo.xml",
        "share/doc/kurvo/copyright", "share/doc/kurvo/changelog.Debian.gz"})
    EXPECT_TRUE(std::filesystem::is_regular_file(file(name))) << name;
  // A regular file alone could still lack its execute permission.
  EXPECT_EQ(access(file("bin/kurvo").c_str(), X_OK), 0);
}

TEST_F(Installed, RunsEveryBatchModeWithTheBuildFolderAway) {
  TempDir work;
  work.write("plot.kvs",
             "#include <kurvo.h>\n"
             "main()\n{\n  set(LINEWIDTH, 0.1);\n  moveto(2, 2); lineto(10, 8); stroke();\n"
             "  text(2, 10, \"Fonts from share\");\n  printf(\"%d\", LINEWIDTH);\n}\n");
  work.write("keys", "_h_i^W");
  // The modes run in order in one working folder, and the files they leave there are read again
  // after the loop.
  struct Mode {
    std::vector<std::string> args;
    std::string output;  // a file the mode writes, or "" for standard output
  } modes[] = {
      {{"--version"}, ""},
      {{"--help"}, ""},
      {{"--help-topic", "moveto"}, ""},
      {{"--run", "plot.kvs"}, ""},
      {{"--eps", "plot.eps", "plot.kvs"}, "plot.eps"},
      {{"--pdf", "plot.pdf", "plot.kvs"}, "plot.pdf"},
      {{"--svg", "plot.svg", "plot.kvs"}, "plot.svg"},
      {{"--png", "plot.png", "--size", "200x260", "plot.kvs"}, "plot.png"},
      {{"--keys", "keys", "typed.txt"}, "typed.txt"},
  };
  for (const Mode& m : modes) {
    auto r = runInstalled(m.args, work.path());
    std::string what = m.args.front();
    EXPECT_EQ(r.status, 0) << what << ": " << r.err;
    // A complaint on standard error fails the mode even when its status is 0, for instance a
    // warning about a file that was not found.
    EXPECT_EQ(r.err, "") << what;
    if (m.output.empty()) {
      EXPECT_FALSE(r.out.empty()) << what;
    } else {
      // One byte is not enough: a file holding nothing but a newline counts as no output.
      EXPECT_GT(readFile(work.file(m.output)).size(), 1u) << what;
    }
  }
  // The script prints no newline of its own, yet the output is expected to end with one.
  EXPECT_EQ(runInstalled({"--run", "plot.kvs"}, work.path()).out, "16\n");
  EXPECT_EQ(readFile(work.file("typed.txt")), "hi\n");
  // The text's strokes come from the installed fonts: far more than the line.
  EXPECT_GT(readFile(work.file("plot.svg")).size(),
            readFile(work.file("plot.svg")).find("<path") + 2000);
}

TEST_F(Installed, TheManualPageRenders) {
  // `-l` reads the given file instead of searching the manual path, `-P cat` keeps a pager from
  // waiting for keys, and the fixed width makes the line breaks independent of the terminal.
  auto r = shell("MANWIDTH=80 man -P cat -l " + inQuotes(file("share/man/man1/kurvo.1.gz")));
  EXPECT_EQ(r.status, 0) << r.out;
  for (const char* part : {"BATCH MODES", "OPTIONS", "EXIT STATUS", "FILES", "ENVIRONMENT",
                           "--pdf OUT.pdf SCRIPT", "SOURCE_DATE_EPOCH"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part;
}

TEST_F(Installed, TheDesktopAcceptsTheEntryAndTheTypes) {
  auto entry = shell("desktop-file-validate " + inQuotes(file("share/applications/kurvo.desktop")));
  EXPECT_EQ(entry.status, 0) << entry.out;
  // The validator can print warnings and still return 0, so its output must be empty as well.
  EXPECT_EQ(entry.out, "");
  std::string mime = readFile(file("share/mime/packages/kurvo.xml"));
  EXPECT_NE(mime.find("<glob pattern=\"*.kvs\"/>"), std::string::npos);
  // This tests only that both files are well-formed XML; `--noout` suppresses the parsed document,
  // leaving just the errors in the output.
  auto xml = shell("xmllint --noout " + inQuotes(file("share/mime/packages/kurvo.xml")) + " " +
                   inQuotes(file("share/icons/hicolor/scalable/apps/kurvo.svg")));
  EXPECT_EQ(xml.status, 0) << xml.out;
  EXPECT_NE(
      readFile(file("share/applications/kurvo.desktop")).find("MimeType=text/x-kurvo-script;"),
      std::string::npos);
}

TEST(Package, ShipsItsCopyrightAndChangelogAndLintianFindsNoError) {
  TempDir out;
  auto made =
      shell("cpack --config " + inQuotes(std::string(KURVO_RUNTIME_DIR) + "/CPackConfig.cmake") +
            " -G DEB -B " + inQuotes(out.path()));
  ASSERT_EQ(made.status, 0) << made.out;
  std::string deb;
  // The iterator does not descend into subfolders, so a package left in a staging folder of cpack
  // is not picked up.
  for (const auto& entry : std::filesystem::directory_iterator(out.path()))
    if (entry.path().extension() == ".deb") deb = entry.path();
  ASSERT_FALSE(deb.empty()) << made.out;
  auto contents = shell("dpkg-deb -c " + inQuotes(deb));
  EXPECT_NE(contents.out.find("./usr/share/doc/kurvo/copyright"), std::string::npos);
  EXPECT_NE(contents.out.find("./usr/share/doc/kurvo/changelog.Debian.gz"), std::string::npos);
  EXPECT_NE(contents.out.find("./usr/bin/kurvo"), std::string::npos);
  auto depends = shell("dpkg-deb -f " + inQuotes(deb) + " Depends");
  // A substring is enough, so a package name with a suffix, such as libqt6gui6t64, passes too.
  EXPECT_NE(depends.out.find("libqt6gui6"), std::string::npos) << depends.out;
  auto lint = shell("lintian " + inQuotes(deb));
  // Errors are lines that begin with "E: ". The first search needs a newline before it and so
  // misses an error on the very first line, which the second check covers: "W: a\nE: b" fails
  // here, "E: b" alone fails below. Warnings pass, and the exit status is not looked at.
  EXPECT_EQ(lint.out.find("\nE: "), std::string::npos) << lint.out;
  EXPECT_NE(lint.out.rfind("E: ", 0), 0u) << lint.out;
}

}  // namespace
}  // namespace kurvo
