// Thin smooth lines written into an image lie where the exact lines lie, with the ink of
// one pixel to each step along them.
#include "platform/qt/smooth_line.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdlib>

#include "platform/line_raster.h"

namespace {

using namespace kurvo;

constexpr int kWidth = 64, kHeight = 48;

struct LineCase {
  GpiPoint from, to;
};

// The ink of a pixel, 0 (white) to 1 (black).
double ink(const QImage& image, int x, int y) { return 1 - qRed(image.pixel(x, y)) / 255.0; }

TEST(SmoothLine, LiesOnTheExactLineWithOnePixelOfInkToEachStep) {
  constexpr int64_t kFar = 2000000000;
  const LineCase cases[] = {
      {{5, 20}, {50, 20}}, {{7, 40}, {7, 3}},    {{3, 3}, {40, 40}},        {{60, 2}, {4, 13}},
      {{10, 2}, {20, 45}}, {{30, 30}, {30, 30}}, {{-kFar, 10}, {kFar, 30}}, {{20, -500}, {40, 900}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.from.x << "," << c.from.y << " " << c.to.x << "," << c.to.y);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    drawSmoothLine(image, c.from.x, c.from.y, c.to.x, c.to.y, qRgb(0, 0, 0));
    QImage exact(kWidth, kHeight, QImage::Format_RGB32);
    exact.fill(Qt::white);
    rasterizeLine(c.from, c.to, LineRaster{}, kWidth, kHeight,
                  [&](int x, int y) { exact.setPixel(x, y, qRgb(0, 0, 0)); });
    const bool xMajor =
        std::llabs(int64_t{c.to.x} - c.from.x) >= std::llabs(int64_t{c.to.y} - c.from.y);
    double total = 0;
    int steps = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        total += ink(image, x, y);
        if (ink(exact, x, y) == 1) {
          ++steps;
          EXPECT_GE(ink(image, x, y), 0.49) << x << "," << y;
        }
        if (ink(image, x, y) == 0) continue;
        bool near = false;
        for (int d = -1; d <= 1; ++d) {
          int nx = xMajor ? x : x + d, ny = xMajor ? y + d : y;
          near = near ||
                 (nx >= 0 && ny >= 0 && nx < kWidth && ny < kHeight && ink(exact, nx, ny) == 1);
        }
        EXPECT_TRUE(near) << x << "," << y;
      }
    }
    EXPECT_GT(steps, 0);
    // Steps whose second pixel lies beyond the image's edge keep only their first's share.
    EXPECT_NEAR(total, steps, 0.5 + steps * 0.01);
  }
}

}  // namespace
