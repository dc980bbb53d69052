// The pixels of a thin line between two device points.
//
// Along the line's longer axis every column (or row) gets the pixel nearest to the line,
// a tie going to the higher one.  The walk starts from the end with the lower coordinate on
// that axis, so a line and its reverse cover the same pixels.  Only pixels inside the box
// from (0, 0) to (width - 1, height - 1) are visited, and the walk only covers that box's
// part of the line, so that far-away end points cost nothing.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/gpi.h"

namespace kurvo {

struct LineRaster {
  int width = 0;        // pixels across the line (1 for a thin line)
  bool withEnd = true;  // whether the pixels at `to` are drawn
};

namespace line_raster_detail {

// v and the remainder at step t of a walk: v += floor((2 t dv + du) / (2 du)).
template <typename Wide>
void startOfWalk(int64_t t, int64_t dv, int64_t du, int64_t& v, int64_t& rem) {
  const Wide start = Wide{2} * t * dv + du;
  Wide q = start / (2 * du);
  Wide r = start % (2 * du);
  if (r < 0) {
    r += 2 * du;
    --q;
  }
  v += static_cast<int64_t>(q);
  rem = static_cast<int64_t>(r);
}

// Walks the major axis u from u0 to u1 (u0 <= u1, |dv| <= du) and reports (u, v) for
// each step inside [0, uSize) with v its minor coordinate.  `skip` is the step left out
// (-1 for none).
template <typename Visit>
void walk(int64_t u0, int64_t v0, int64_t u1, int64_t v1, int64_t skip, int64_t uSize,
          Visit&& visit) {
  const int64_t du = u1 - u0;
  const int64_t dv = v1 - v0;
  const int64_t first = std::max<int64_t>(u0, 0);
  const int64_t last = std::min<int64_t>(u1, uSize - 1);
  if (first > last) return;
  if (du == 0) {
    if (skip != 0) visit(u0, v0);
    return;
  }
  // v(t) = v0 + floor((2 t dv + du) / (2 du)) for t = u - u0, kept as quotient and
  // remainder so that each step is a few additions.
  const int64_t twoDu = 2 * du;
  int64_t v = v0;
  int64_t rem = 0;
  // The start needs 128 bits only for end points far outside the box.
  constexpr int64_t kSmall = int64_t{1} << 30;
  if (first - u0 < kSmall && std::llabs(dv) < kSmall) {
    startOfWalk<int64_t>(first - u0, dv, du, v, rem);
  } else {
    startOfWalk<__int128>(first - u0, dv, du, v, rem);
  }
  for (int64_t u = first; u <= last; ++u) {
    if (u - u0 != skip) visit(u, v);
    rem += 2 * dv;
    if (rem >= twoDu) {
      rem -= twoDu;
      ++v;
    } else if (rem < 0) {
      rem += twoDu;
      --v;
    }
  }
}

}  // namespace line_raster_detail

// Calls visit(x, y) for each pixel of the line from `from` to `to` inside the box.
template <typename Visit>
void rasterizeLine(GpiPoint from, GpiPoint to, LineRaster how, int boxWidth, int boxHeight,
                   Visit&& visit) {
  int64_t dx = int64_t{to.x} - from.x;
  int64_t dy = int64_t{to.y} - from.y;
  bool xMajor = std::llabs(dx) >= std::llabs(dy);
  // In (u, v) terms: u along the longer axis.
  int64_t u0 = xMajor ? from.x : from.y, v0 = xMajor ? from.y : from.x;
  int64_t u1 = xMajor ? to.x : to.y, v1 = xMajor ? to.y : to.x;
  int64_t skip = how.withEnd ? -1 : std::llabs(u1 - u0);
  if (u1 < u0) {
    std::swap(u0, u1);
    std::swap(v0, v1);
    if (!how.withEnd) skip = 0;
  }
  const int64_t uSize = xMajor ? boxWidth : boxHeight;
  const int64_t vSize = xMajor ? boxHeight : boxWidth;
  const int across = std::max(how.width, 1);
  const int64_t lowest = -(across - 1) / 2;
  line_raster_detail::walk(u0, v0, u1, v1, skip, uSize, [&](int64_t u, int64_t v) {
    for (int64_t k = lowest; k < lowest + across; ++k) {
      int64_t w = v + k;
      if (w < 0 || w >= vSize) continue;
      if (xMajor) {
        visit(static_cast<int>(u), static_cast<int>(w));
      } else {
        visit(static_cast<int>(w), static_cast<int>(u));
      }
    }
  });
}

}  // namespace kurvo
