// Every plotting example renders to EPS, run from the project's top
// directory as a user would run it, and Ghostscript draws the picture.
#include <gtest/gtest.h>

#include <string>

#include "support/ghostscript.h"
#include "support/run_program.h"

namespace kurvo {
namespace {

class Examples : public testing::TestWithParam<const char*> {};

TEST_P(Examples, RendersInGhostscript) {
  test::TempDir dir;
  std::string out = dir.file("out.eps");
  auto r = test::runKurvo({"--eps", out, std::string("examples/") + GetParam() + ".kvs"},
                          KURVO_SOURCE_DIR);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_NE(test::readFile(out).find("%%BoundingBox"), std::string::npos);
  std::string log;
  EXPECT_TRUE(test::rendersCleanly(out, true, &log)) << log;
  auto ink = test::measuredInk(out);
  ASSERT_TRUE(ink.has_value());
  // More than a few marks: at least a frame's or a table's worth of page.
  EXPECT_GT(ink->right - ink->left, 100);
  EXPECT_GT(ink->top - ink->bottom, 100);
}

INSTANTIATE_TEST_SUITE_P(Plotting, Examples,
                         testing::Values("plotdata", "loglog", "inverse", "symbols", "fit", "greek",
                                         "twosets", "axesbox"));

TEST(ExampleOutput, TheFitIsPrinted) {
  test::TempDir dir;
  auto r = test::runKurvo({"--eps", dir.file("fit.eps"), "examples/fit.kvs"}, KURVO_SOURCE_DIR);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("extension = 0.287 mm + 2.094 mm/N * load"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace kurvo
