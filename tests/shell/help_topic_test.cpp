// kurvo --help-topic NAME, as a user runs it on a terminal.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_program.h"

namespace {

using kurvo::test::runKurvo;

TEST(HelpTopic, PrintsTheTopicsLines) {
  auto r = runKurvo({"--help-topic", "moveto"});
  EXPECT_EQ(r.status, 0) << r.err;
  // rfind with position 0 matches only at the very start, so the output has to begin with the
  // topic's first line.
  EXPECT_EQ(r.out.rfind("moveto(x, y)", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("Example:\n"), std::string::npos);
  EXPECT_EQ(r.out.find("<"), std::string::npos) << "no topic line of the next topic";
  EXPECT_EQ(r.out.find("=====Top of File======"), std::string::npos);
  EXPECT_EQ(r.err, "");

  auto product = runKurvo({"--help-topic", "product_info"});
  EXPECT_EQ(product.status, 0);
  EXPECT_NE(product.out.find("Kurvo v1.2.2"), std::string::npos);
}

TEST(HelpTopic, UnknownNameAndMissingName) {
  // Names are matched with their case: moveto is a topic, Moveto is not. An unknown topic gives
  // status 1, a missing argument status 2 as a usage error.
  auto r = runKurvo({"--help-topic", "Moveto"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "no help found for Moveto\n");

  auto usage = runKurvo({"--help-topic"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_NE(usage.err.find("--help-topic"), std::string::npos);
}

TEST(HelpTopic, MissingHelpFileIsAFileError) {
  // A copy of the program in a directory without the help files.
  kurvo::test::TempDir dir;
  const std::string copy = dir.file("kurvo");
  std::filesystem::copy_file(KURVO_EXE, copy);
  // No working directory is passed, yet the message names the copy's directory: the help file is
  // looked for beside the executable.
  auto r = kurvo::test::runProgram(copy, {"--help-topic", "moveto"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "cannot open helpfile " + dir.path() + "/os2kurvo.hlp\n");
  EXPECT_EQ(r.out, "");
}

}  // namespace
