// The executable's command line, run as a user runs it.
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace {

using kurvo::test::runKurvo;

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

}  // namespace
