#include "platform/qt/smooth_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/qt/image_pixels.h"

namespace kurvo {

namespace {

// Blends coverage `cover` (0 to 1) of the pixel in column x, row y when it lies inside.
void cover(const PixelRows& image, int64_t x, int64_t y, QRgb colour, double cover) {
  if (cover <= 0 || x < 0 || y < 0 || x >= image.width() || y >= image.height()) return;
  QRgb& pixel = image.row(int(y))[x];
  pixel = cover >= 1 ? colour : blend(pixel, colour, cover);
}

// std::floor without the library's call where the whole numbers are exact.
double floorOf(double v) {
  constexpr double kExact = 4503599627370496.0;  // 2^52: beyond it every double is whole
  if (!(std::fabs(v) < kExact)) return std::floor(v);
  const double t = double(int64_t(v));
  return t > v ? t - 1 : t;
}

}  // namespace

void drawSmoothLine(QImage& target, int64_t x0, int64_t y0, int64_t x1, int64_t y1, QRgb colour) {
  const PixelRows image(target);
  const bool xMajor = std::llabs(x1 - x0) >= std::llabs(y1 - y0);
  // In (u, v) terms: u along the longer axis, walked upwards.
  int64_t u0 = xMajor ? x0 : y0, v0 = xMajor ? y0 : x0;
  int64_t u1 = xMajor ? x1 : y1, v1 = xMajor ? y1 : x1;
  if (u1 < u0) {
    std::swap(u0, u1);
    std::swap(v0, v1);
  }
  const int64_t uSize = xMajor ? image.width() : image.height();
  const int64_t first = std::max<int64_t>(u0, 0), last = std::min<int64_t>(u1, uSize - 1);
  const double slope = u1 > u0 ? double(v1 - v0) / double(u1 - u0) : 0;
  for (int64_t u = first; u <= last; ++u) {
    const double v = v0 + slope * double(u - u0);
    const double low = floorOf(v), share = v - low;
    const auto near = int64_t(low);
    if (xMajor) {
      cover(image, u, near, colour, 1 - share);
      cover(image, u, near + 1, colour, share);
    } else {
      cover(image, near, u, colour, 1 - share);
      cover(image, near + 1, u, colour, share);
    }
  }
}

}  // namespace kurvo
