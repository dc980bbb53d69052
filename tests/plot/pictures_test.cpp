// Plot pictures as Ghostscript draws their EPS files: where the ink of
// arrowheads, symbols in text and tick labels lies on the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>

#include "support/ghostscript.h"
#include "support/run_program.h"

namespace kurvo {
namespace {

constexpr int kDpi = 144;
constexpr double kPixelsPerCm = kDpi / 2.54;

// A box on the page in centimetres.
struct Box {
  double left, bottom, right, top;
};

// A script's EPS file drawn in grey, and where the page's origin lies on
// it (the writer moves the page by its first "translate").
struct DrawnPage {
  test::GreyPage grey;
  double originX = 0, originY = 0;  // cm
};

DrawnPage drawnPage(const std::string& body) {
  test::TempDir dir;
  std::string eps = dir.file("picture.eps");
  std::string script = dir.write("picture.kvs", "#include <kurvo.h>\nmain()\n{\n" + body + "\n}\n");
  auto r = test::runKurvo({"--eps", eps, script});
  EXPECT_EQ(r.status, 0) << r.err;
  DrawnPage page{test::renderPage(eps, kDpi)};
  std::istringstream lines(test::readFile(eps));
  for (std::string line; std::getline(lines, line);) {
    double x, y;
    char word[16];
    if (std::sscanf(line.c_str(), "%lf %lf %15s", &x, &y, word) == 3 &&
        std::string(word) == "translate") {
      page.originX = x / 72 * 2.54;
      page.originY = y / 72 * 2.54;
      break;
    }
  }
  return page;
}

// The box of the dark pixels within `region` (page centimetres); none when
// it holds none.
std::optional<Box> inkWithin(const DrawnPage& page, Box region) {
  const test::GreyPage& grey = page.grey;
  auto column = [&](double x) { return int((x + page.originX) * kPixelsPerCm); };
  auto row = [&](double y) { return int((y + page.originY) * kPixelsPerCm); };
  std::optional<Box> ink;
  for (int y = std::max(0, row(region.bottom)); y <= std::min(grey.height - 1, row(region.top));
       ++y)
    for (int x = std::max(0, column(region.left));
         x <= std::min(grey.width - 1, column(region.right)); ++x) {
      if (grey.at(x, y) >= 128) continue;
      double px = x / kPixelsPerCm - page.originX, py = y / kPixelsPerCm - page.originY;
      Box pixel{px, py, px + 1 / kPixelsPerCm, py + 1 / kPixelsPerCm};
      if (!ink) ink = pixel;
      ink = Box{std::min(ink->left, pixel.left), std::min(ink->bottom, pixel.bottom),
                std::max(ink->right, pixel.right), std::max(ink->top, pixel.top)};
    }
  return ink;
}

// Arrowheads end at the point they are drawn to: `arrowto` heads in every
// direction, and the arrows of a data plot at their data points.
TEST(Pictures, ArrowTipsAreAtTheirPoints) {
  const struct {
    const char* body;
    Box region;          // where the head's ink is looked for
    double left, right;  // its expected extent across x (NaN: not checked)
    double bottom, top;
  } cases[] = {
      {"moveto(2, 10); arrowto(10, 10); stroke();", {8, 9, 12, 11}, -1, 10, -1, -1},
      {"moveto(10, 18); arrowto(4, 18); stroke();", {2, 17, 6, 19}, 4, -1, -1, -1},
      {"moveto(15, 4); arrowto(15, 9); stroke();", {14, 7, 16, 11}, -1, -1, -1, 9},
      {"moveto(15, 24); arrowto(15, 20); stroke();", {14, 18, 16, 22}, -1, -1, 20, -1},
      // Data points (5, 5) and (5, 2) of a frame from the page's corner, the
      // arrows turned along the segments that arrive there.
      {"axes_box(10, 10, 0, 0, 10, 10, 0, 0); set(CURSYMBOL, ARROW); set(PLOTTYPE, 1);\n"
       "double d[3][2]; d[0][0] = 1; d[0][1] = 5; d[1][0] = 5; d[1][1] = 5;\n"
       "d[2][0] = 5; d[2][1] = 2; drawdata(d);",
       {3, 4.5, 7, 5.5},
       -1,
       5,
       -1,
       -1},
      {"axes_box(10, 10, 0, 0, 10, 10, 0, 0); set(CURSYMBOL, ARROW); set(PLOTTYPE, 1);\n"
       "double d[3][2]; d[0][0] = 1; d[0][1] = 5; d[1][0] = 5; d[1][1] = 5;\n"
       "d[2][0] = 5; d[2][1] = 2; drawdata(d);",
       {4.5, 1, 5.5, 4.4},
       -1,
       -1,
       2,
       -1},
  };
  const double tolerance = 0.04;  // about two pixels, within the line width
  for (const auto& c : cases) {
    auto ink = inkWithin(drawnPage(c.body), c.region);
    ASSERT_TRUE(ink.has_value()) << c.body;
    if (c.left >= 0) {
      EXPECT_NEAR(ink->left, c.left, tolerance) << c.body;
    }
    if (c.right >= 0) {
      EXPECT_NEAR(ink->right, c.right, tolerance) << c.body;
    }
    if (c.bottom >= 0) {
      EXPECT_NEAR(ink->bottom, c.bottom, tolerance) << c.body;
    }
    if (c.top >= 0) {
      EXPECT_NEAR(ink->top, c.top, tolerance) << c.body;
    }
  }
}

// A plot symbol inside text has the shape `symbol` gives it: the circle and
// the square of "$0$" and "$1$" are as tall as they are wide.
TEST(Pictures, SymbolsInTextKeepTheirShape) {
  for (const char* body : {"text(5, 10, \"$0$\");", "text(5, 10, \"$1$\");",
                           "set(FONTWIDTH, 2); text(5, 10, \"$0$\");", "symbol(6, 10, OCIRCLE);"}) {
    auto ink = inkWithin(drawnPage(body), {3, 8, 9, 12});
    ASSERT_TRUE(ink.has_value()) << body;
    double width = ink->right - ink->left, height = ink->top - ink->bottom;
    EXPECT_NEAR(height / width, 1, 0.12) << body << ": " << width << " by " << height;
  }
}

// Ink that belongs outside a frame (2..12 by 3..13) stays out of it, and ink
// cut away at the frame stays out beyond it: tick labels in every font
// direction, and error bars with axesclip on.
TEST(Pictures, LabelsAndClippedBarsKeepToTheirSideOfTheFrame) {
  const Box inside{2.5, 3.5, 11.5, 12.5};  // clear of the ticks
  const Box above{2, 13.1, 12, 20}, below{2, 0, 12, 2.9};
  const struct {
    const char* body;
    Box empty;  // holds no ink
    Box inked;  // holds some
  } cases[] = {
      {"set(FONTDIR, 90); axes_box(10, 10, 0, 0, 10, 10, 2, 3); tickmarks(); ticklabel();\n"
       "ticklabel(TOP); ticklabel(RIGHT);",
       inside, below},
      {"set(FONTDIR, -90); axes_box(10, 10, 0, 0, 10, 10, 2, 3); tickmarks(); ticklabel();\n"
       "ticklabel(TOP); ticklabel(RIGHT);",
       inside, above},
      {"set(FONTDIR, 180); axes_box(10, 10, 0, 0, 10, 10, 2, 3); tickmarks(); ticklabel();\n"
       "ticklabel(TOP); ticklabel(RIGHT);",
       inside, below},
      {"double d[1][3]; d[0][0] = 5; d[0][1] = 9; d[0][2] = 6; set(AXESCLIP, 1);\n"
       "axes_box(10, 10, 0, 0, 10, 10, 2, 3); errorbars(YVALS, d, 0, 1, 2);",
       above, inside},
      {"double d[1][3]; d[0][0] = 5; d[0][1] = 1; d[0][2] = 6; set(AXESCLIP, 1);\n"
       "axes_box(10, 10, 0, 0, 10, 10, 2, 3); errorbars(YVALS, d, 0, 1, 2);",
       below, inside},
  };
  for (const auto& c : cases) {
    DrawnPage page = drawnPage(c.body);
    auto stray = inkWithin(page, c.empty);
    EXPECT_FALSE(stray.has_value()) << c.body << ": ink at " << stray->left << " " << stray->bottom;
    EXPECT_TRUE(inkWithin(page, c.inked).has_value()) << c.body;
  }
}

}  // namespace
}  // namespace kurvo
