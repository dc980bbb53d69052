// kurvo --png end to end, with no display in the environment.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <fstream>

#include "screen_fixture.h"
#include "support/run_program.h"

namespace kurvo::test {

namespace {

// Each test writes a script into its own directory, runs the program on it and judges the exit
// status and the PNG read back from disk.
class PngBatchTest : public testing::Test {
 protected:
  void SetUp() override {
    // Both variables go from the test process's own environment and are not put back afterwards.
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
  // Two colours: written with a palette, the colours exact.
  EXPECT_EQ(png.format(), QImage::Format_Indexed8);
  // The image's middle is about (10, 13) cm on the page, well inside the box.
  EXPECT_EQ(png.pixel(400, 520), qRgb(255, 0, 0));
  EXPECT_EQ(png.pixel(10, 10), qRgb(255, 255, 255));
  // The box's lower-left corner is 5 cm over and up: column 200, row 839.
  EXPECT_EQ(png.pixel(201, 1040 - 1 - 201), qRgb(255, 0, 0));
  // The box's left edge falls near column 200, so columns 201 and 197 lie on either side of it.
  EXPECT_EQ(png.pixel(197, 1040 - 1 - 201), qRgb(255, 255, 255));
}

struct ShapeCase {
  // The size also sets the offsets: 801 pixels are 800 steps of 0.05 cm, or 40 cm, which leaves 10
  // cm on each side of the 20 cm page. Likewise 1041 pixels are 52 cm, 13 cm above and below the
  // 26 cm page.
  const char* size;
  double xOffset, yOffset;  // where the page's origin lies on the image, in cm
};

// Pixel of page point (x, y) at 0.05 cm per pixel, the page's origin at the offsets.
QRgb pixelAt(const QImage& png, const ShapeCase& c, double x, double y) {
  // Image rows count from the top and page y from the bottom, hence the subtraction. For 801x521,
  // point (10, 6.5) gives column 20 / 0.05 = 400 and row 520 - 130 = 390.
  return png.pixel(int((x + c.xOffset) / 0.05), png.height() - 1 - int((y + c.yOffset) / 0.05));
}

TEST_F(PngBatchTest, OtherShapeShowsTheWholePageCentredAtEqualScales) {
  // Twice as wide as the page's shape, and twice as tall: 0.05 cm per pixel either way,
  // the page in the middle.
  const ShapeCase cases[] = {{"801x521", 10, 0}, {"401x1041", 0, 13}};
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.size);
    std::string out = dir.path() + "/shape.png";
    ProgramResult r = runKurvo({"--png", out, "--size", c.size,
                                script("box(1, 1, 19, 12); fill(); box(1, 14, 19, 25); fill();")});
    // Both cases write to the same path, so a failed run must end the test here before the
    // previous case's image is read.
    ASSERT_EQ(r.status, 0) << r.err;
    QImage png(QString::fromStdString(out), "PNG");
    EXPECT_EQ(pixelAt(png, c, 10, 6.5), qRgb(0, 0, 0));
    EXPECT_EQ(pixelAt(png, c, 10, 20), qRgb(0, 0, 0));  // the page's upper part too
    // This point lies in the gap between the boxes, from y = 12 to 14 cm, and the next one in the
    // strip left of and below the lower box.
    EXPECT_EQ(pixelAt(png, c, 10, 13), qRgb(255, 255, 255));
    EXPECT_EQ(pixelAt(png, c, 0.5, 0.5), qRgb(255, 255, 255));
    EXPECT_EQ(pixelAt(png, c, 18.5, 24.5), qRgb(0, 0, 0));
  }
}

TEST_F(PngBatchTest, CropGivesThePicturesBoundingBoxAtTheScaleOfTheSize) {
  std::string out = dir.path() + "/crop.png";
  ProgramResult r = runKurvo(
      {"--png", out, "--crop", "--size", "401x1041", script("box(5, 5, 15, 21); fill();")});
  ASSERT_EQ(r.status, 0) << r.err;
  QImage png(QString::fromStdString(out), "PNG");
  // 10 by 16 cm at 0.05 cm per pixel, and the EPS file's margin of 20 points (14 pixels).
  EXPECT_NEAR(png.width(), 200 + 28, 2);
  EXPECT_NEAR(png.height(), 320 + 28, 2);
  EXPECT_EQ(png.pixel(0, 0), qRgb(255, 255, 255));
  // The margin ends near pixel 14, so 12 must still be white and 16 already black. The probes 17
  // in from the far corner check the opposite edges in the same way.
  EXPECT_EQ(png.pixel(12, 12), qRgb(255, 255, 255));
  EXPECT_EQ(png.pixel(png.width() - 1, png.height() - 1), qRgb(255, 255, 255));
  EXPECT_EQ(png.pixel(16, 16), qRgb(0, 0, 0));
  EXPECT_EQ(png.pixel(png.width() - 17, png.height() - 17), qRgb(0, 0, 0));

  // An empty picture keeps the whole image.
  r = runKurvo({"--png", out, "--crop", "--size", "300x200", script("")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(QImage(QString::fromStdString(out), "PNG").size(), QSize(300, 200));
}

// A picture with thin and wide lines, dashes, round dots, text and fills.
const char* const kMixedPicture =
    "set(16, 0.02); moveto(1, 1); lineto(19, 3); lineto(2, 7); stroke();\n"
    "set(16, 0.1); set(12, 1); moveto(2, 9); lineto(18, 12); lineto(4, 14); stroke();\n"
    "set(16, 0.3); set(15, 0.001, 0.6); moveto(2, 16); lineto(18, 16); stroke(); set(15, 0);\n"
    "set(16, 0.05); text(3, 20, \"Kurvo 1.5\"); symbol(8, 20, 2);\n"
    "set(13, 4); box(12, 18, 17, 24); fill();";

// The comparison runs both ways: exact ink must be inked in the smooth image, and dark smooth ink
// must have exact ink within one pixel.
TEST_F(PngBatchTest, AntialiasedCoversThePlaceOfTheExactPixels) {
  std::string smoothPath = dir.path() + "/smooth.png", exactPath = dir.path() + "/exact.png";
  std::string s = script(kMixedPicture);
  ASSERT_EQ(runKurvo({"--png", smoothPath, s}).status, 0);
  ASSERT_EQ(runKurvo({"--png", exactPath, "--aliased", s}).status, 0);
  QImage smooth(QString::fromStdString(smoothPath), "PNG");
  QImage exact(QString::fromStdString(exactPath), "PNG");
  ASSERT_EQ(smooth.size(), exact.size());
  const QRgb white = qRgb(255, 255, 255);
  auto inked = [&](const QImage& image, int x, int y) {
    // Neighbours of a border pixel may fall outside the image, where pixel() has no valid result;
    // they count as not inked.
    return image.rect().contains(x, y) && image.pixel(x, y) != white;
  };
  int partial = 0, exactInk = 0;
  for (int y = 0; y < exact.height(); ++y) {
    for (int x = 0; x < exact.width(); ++x) {
      QRgb p = smooth.pixel(x, y);
      // Colours other than white, black and pure red are blends at edges, so their number shows
      // that smoothing took place.
      partial += p != white && p != qRgb(0, 0, 0) && p != qRgb(255, 0, 0);
      if (inked(exact, x, y)) {
        ++exactInk;
        EXPECT_TRUE(inked(smooth, x, y)) << x << "," << y;
      }
      // Faint edges may reach a little further.
      if (qGray(smooth.pixel(x, y)) >= 128) continue;
      // Pure red has a gray value of 87, so it is tested here as black is, while a half-covered
      // red pixel, at about 171, has been skipped.
      bool near = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) near = near || inked(exact, x + dx, y + dy);
      }
      EXPECT_TRUE(near) << x << "," << y;
    }
  }
  // Two blank images would pass the loops above. The red box alone, 5 by 6 cm at 40 pixels per cm,
  // brings about 48000 pixels.
  EXPECT_GT(exactInk, 10000);
  EXPECT_GT(partial, 1000);
}

// --aliased against the same picture drawn in this process as the plot window draws it.
class AliasedPngTest : public PlottingScreenTest {
 protected:
  TempDir dir;
};

TEST_F(AliasedPngTest, AliasedIsTheScreensImage) {
  // The file and the in-process run take this one string, so both draw the same script.
  std::string body = std::string("main()\n{\n") + kMixedPicture + "\n}\n";
  std::string path = dir.path() + "/s.kvs", out = dir.path() + "/exact.png";
  std::ofstream(path) << body;
  // This fixture does not derive from PngBatchTest, so it clears the display variables itself.
  unsetenv("DISPLAY");
  unsetenv("QT_QPA_PLATFORM");
  ASSERT_EQ(runKurvo({"--png", out, "--aliased", path}).status, 0);
  ASSERT_EQ(run(body), "");
  // In this format each pixel reads back with full alpha, whatever format the file was loaded in,
  // so the comparison below turns on colour.
  QImage png = QImage(QString::fromStdString(out), "PNG").convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(png.size(), image().size());
  int differ = 0;
  for (int y = 0; y < png.height(); ++y) {
    for (int x = 0; x < png.width(); ++x) differ += png.pixel(x, y) != image().pixel(x, y);
  }
  EXPECT_EQ(differ, 0);
  EXPECT_GT(extent().count, 10000);
}

TEST_F(PngBatchTest, ZeroLengthDashesAreRoundDots) {
  for (const char* how : {"", "--aliased"}) {
    std::string out = dir.path() + "/dots.png";
    std::vector<std::string> args = {"--png", out};
    // The empty string stands for the default, antialiased run and must not become an argument of
    // its own.
    if (*how) args.push_back(how);
    args.push_back(
        script("set(16, 0.3); set(12, 1); set(15, 0.001, 0.6);"
               "moveto(2, 16); lineto(18, 16); stroke();"));
    ASSERT_EQ(runKurvo(args).status, 0);
    QImage png(QString::fromStdString(out), "PNG");
    SCOPED_TRACE(how);
    // 40 pixels per cm: dots 0.3 cm wide every 0.6 cm from x = 2 cm, row 16 cm.
    const int row = 1039 - int(16 / 26.0 * 1039);
    // These are dots 0, 1, 12 and 26 of the line, so an error in the spacing would add up by the
    // last.
    for (double x : {2.0, 2.6, 9.2, 17.6}) {
      int column = int(x / 20.0 * 799);
      EXPECT_EQ(png.pixel(column, row), qRgb(0, 0, 0)) << x;
      // A dot's radius is 6 pixels, so 8 rows up is clear of it. Going 12 columns right reaches
      // the middle of the gap, as dots are 24 pixels apart.
      EXPECT_EQ(png.pixel(column, row - 8), qRgb(255, 255, 255)) << x;
      EXPECT_EQ(png.pixel(column + 12, row), qRgb(255, 255, 255)) << x;
    }
  }
}

// The fill comes before the failing call, so the status is 1 but the image must still hold the
// box.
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
           {"--png", out, "--crop", "--size", "800x800"},
           {"--png", out, "--aliased", s, s},
       }) {
    ProgramResult r = runKurvo(args);
    EXPECT_EQ(r.status, 2) << args[args.size() - 1];
  }
  // The same options in valid form succeed, in an order that puts --aliased first.
  EXPECT_EQ(runKurvo({"--png", out, "--aliased", "--size", "30x40", "--crop", s}).status, 0);
  ProgramResult r = runKurvo({"--png", dir.path() + "/no/such/dir/x.png", s});
  // An output that cannot be written shares status 2 with bad arguments; the message tells them
  // apart.
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot write"), std::string::npos);
}

TEST_F(PngBatchTest, HelpSaysWhatAnotherShapeShows) {
  ProgramResult r = runKurvo({"--help"});
  for (const char* text :
       {"--size WxH", "--aliased", "--crop", "whole page centred", "antialiased"})
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
}

}  // namespace

}  // namespace kurvo::test
