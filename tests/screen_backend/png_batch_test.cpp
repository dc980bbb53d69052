// kurvo --png end to end, with no display in the environment.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <fstream>

#include "support/run_program.h"

namespace kurvo::test {

namespace {

class PngBatchTest : public testing::Test {
 protected:
  void SetUp() override {
    unsetenv("DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
  }
  std::string script(const std::string& body) {
    std::string path = dir.path() + "/s.kvs";
    std::ofstream(path) << "main()\n{\n" << body << "\n}\n";
    return path;
  }
  TempDir dir;
};

TEST_F(PngBatchTest, DrawsThePictureAtTheDefaultSize) {
  std::string out = dir.path() + "/out.png";
  ProgramResult r = runKurvo({"--png", out, script("set(13, 4); box(5, 5, 15, 21); fill();")});
  ASSERT_EQ(r.status, 0) << r.err;
  QImage png(QString::fromStdString(out), "PNG");
  ASSERT_FALSE(png.isNull());
  EXPECT_EQ(png.width(), 800);
  EXPECT_EQ(png.height(), 1040);
  EXPECT_EQ(png.depth(), 32);
  EXPECT_EQ(png.pixel(400, 520), qRgb(255, 0, 0));
  EXPECT_EQ(png.pixel(10, 10), qRgb(255, 255, 255));
  // The box's lower-left corner is 5 cm over and up: column 200, row 839.
  EXPECT_EQ(png.pixel(201, 1040 - 1 - 201), qRgb(255, 0, 0));
  EXPECT_EQ(png.pixel(197, 1040 - 1 - 201), qRgb(255, 255, 255));
}

TEST_F(PngBatchTest, OtherShapeShowsThePageAtEqualScales) {
  // Twice as wide as the page's shape: the full width, the lower half.
  std::string out = dir.path() + "/wide.png";
  ProgramResult r = runKurvo({"--png", out, "--size", "801x521",
                              script("box(1, 1, 19, 12); fill(); box(1, 14, 19, 25); fill();")});
  ASSERT_EQ(r.status, 0) << r.err;
  QImage png(QString::fromStdString(out), "PNG");
  ASSERT_EQ(png.size(), QSize(801, 521));
  EXPECT_EQ(png.pixel(400, 520 - 260), qRgb(0, 0, 0));      // y = 6.5 cm
  EXPECT_EQ(png.pixel(400, 2), qRgb(255, 255, 255));        // y = 12.9 cm, between
  EXPECT_EQ(png.pixel(20, 520 - 20), qRgb(255, 255, 255));  // x = y = 0.5 cm
}

TEST_F(PngBatchTest, KeepsThePictureAfterAScriptError) {
  std::string out = dir.path() + "/err.png";
  ProgramResult r = runKurvo({"--png", out, script("box(5, 5, 15, 21); fill();\nundefined();")});
  EXPECT_EQ(r.status, 1);
  QImage png(QString::fromStdString(out), "PNG");
  ASSERT_FALSE(png.isNull());
  EXPECT_EQ(png.pixel(400, 520), qRgb(0, 0, 0));
}

TEST_F(PngBatchTest, UsageErrors) {
  std::string s = script("");
  std::string out = dir.path() + "/x.png";
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"--png", out},
           {"--png", out, "--size", "800", s},
           {"--png", out, "--size", "1x800", s},
           {"--png", out, "--size", "800x99999", s},
           {"--png", out, "--size", "80ax90", s},
           {"--png", out, "--sise", "800x900", s},
           {"--png", out, dir.path() + "/missing.kvs"},
       }) {
    ProgramResult r = runKurvo(args);
    EXPECT_EQ(r.status, 2) << args[args.size() - 1];
  }
  ProgramResult r = runKurvo({"--png", dir.path() + "/no/such/dir/x.png", s});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot write"), std::string::npos);
}

TEST_F(PngBatchTest, HelpSaysWhatAnotherShapeShows) {
  ProgramResult r = runKurvo({"--help"});
  EXPECT_NE(r.out.find("--size WxH"), std::string::npos);
  EXPECT_NE(r.out.find("lower part"), std::string::npos);
}

}  // namespace

}  // namespace kurvo::test
