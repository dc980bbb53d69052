// The executable's command line, run as a user runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using kurvo::test::runKurvo;
using kurvo::test::runProgram;
using kurvo::test::TempDir;

TEST(CommandLine, VersionAndHelp) {
  auto version = runKurvo({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Kurvo v1.2.2\n");

  auto help = runKurvo({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* mode : {"--run", "--eps", "--png", "--keys", "--help-topic"})
    EXPECT_NE(help.out.find(mode), std::string::npos) << mode;
}

TEST(CommandLine, UnknownOptionIsAUsageError) {
  auto r = runKurvo({"--frobnicate"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("unknown option --frobnicate"), std::string::npos);
}

// The files the dynamic loader opens while the program runs `args` in
// `dir`, as it reports them on standard error.
std::string filesLoaded(const std::vector<std::string>& args, const TempDir& dir) {
  std::vector<std::string> command = {"LD_DEBUG=files", KURVO_EXE};
  command.insert(command.end(), args.begin(), args.end());
  auto r = runProgram("/usr/bin/env", command, dir.path());
  EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
  return r.err;
}

// Only the modes that draw through Qt load it (with the module that holds
// them); the others start without it.
TEST(CommandLine, OnlyTheModesThatNeedQtLoadIt) {
  TempDir dir;
  dir.write("s.kvs", "main()\n{\n  moveto(1, 1); lineto(5, 5); stroke();\n}\n");
  dir.write("keys", "_x^W");
  struct Case {
    std::vector<std::string> args;
    bool qt;
  };
  const Case cases[] = {
      {{"--run", "s.kvs"}, false},          {{"--eps", "s.eps", "s.kvs"}, false},
      {{"--svg", "s.svg", "s.kvs"}, false}, {{"--keys", "keys", "t.txt"}, false},
      {{"--help-topic", "moveto"}, false},  {{"--png", "s.png", "--size", "20x26", "s.kvs"}, true},
      {{"--pdf", "s.pdf", "s.kvs"}, true},
  };
  for (const Case& c : cases) {
    std::string loaded = filesLoaded(c.args, dir);
    EXPECT_EQ(loaded.find("libQt6Core") != std::string::npos, c.qt) << c.args[0];
    EXPECT_EQ(loaded.find("kurvo-qt.so") != std::string::npos, c.qt) << c.args[0];
  }
}

// A copy of the executable without the module: the modes that need it say
// that it is missing (status 2) and write nothing; --version still answers.
TEST(CommandLine, AModeWhoseModuleIsMissingSaysSo) {
  TempDir dir;
  std::filesystem::copy_file(KURVO_EXE, dir.file("kurvo"));
  dir.write("s.kvs", "main()\n{\n}\n");
  const std::vector<std::string> cases[] = {
      {"--png", "s.png", "s.kvs"},
      {"--pdf", "s.pdf", "s.kvs"},
      {"s.kvs"},
  };
  for (const auto& args : cases) {
    auto r = runProgram(dir.file("kurvo"), args, dir.path());
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_NE(r.err.find("kurvo: cannot load the module of the windows, --png and --pdf: "),
              std::string::npos)
        << args[0] << ": " << r.err;
    EXPECT_NE(r.err.find("kurvo-qt.so"), std::string::npos) << args[0];
    EXPECT_FALSE(std::filesystem::exists(dir.file("s.png")));
  }
  EXPECT_EQ(runProgram(dir.file("kurvo"), {"--version"}, dir.path()).out, "Kurvo v1.2.2\n");
}

}  // namespace
