// The pixels of thin lines.
#include "platform/line_raster.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

using namespace kurvo;

using Pixels = std::vector<std::pair<int, int>>;

// Gathers pixels in the order they are visited and keeps repeats, so callers can check order and
// count as well as place. The box starts at (0, 0) and leaves out x = width and y = height.
Pixels pixelsOf(GpiPoint from, GpiPoint to, LineRaster how = {}, int width = 1000,
                int height = 1000) {
  Pixels pixels;
  rasterizeLine(from, to, how, width, height, [&](int x, int y) { pixels.emplace_back(x, y); });
  return pixels;
}

std::set<std::pair<int, int>> asSet(const Pixels& pixels) { return {pixels.begin(), pixels.end()}; }

TEST(LineRaster, NearestPixelPerStepWithTiesUp) {
  // At x = 1 the exact y is 0.5 and at x = 3 it is 1.5; both ties go to the larger y, giving 1 and
  // 2.
  EXPECT_EQ(pixelsOf({0, 0}, {4, 2}), (Pixels{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));
  // Steeper than diagonal, so it steps along y. At y = 1 the exact x is 1.5 and becomes 2: ties go
  // to the larger x even though the line runs towards smaller x.
  EXPECT_EQ(pixelsOf({2, 0}, {0, 4}), (Pixels{{2, 0}, {2, 1}, {1, 2}, {1, 3}, {0, 4}}));
  EXPECT_EQ(pixelsOf({5, 5}, {5, 5}), (Pixels{{5, 5}}));
}

TEST(LineRaster, EndLeftOutOnRequest) {
  LineRaster open{1, false};
  EXPECT_EQ(pixelsOf({0, 0}, {3, 1}, open), (Pixels{{0, 0}, {1, 0}, {2, 1}}));
  // The pixel left out is the second point given, (0, 0), though the pixels still come in rising
  // x.
  EXPECT_EQ(pixelsOf({3, 1}, {0, 0}, open), (Pixels{{1, 0}, {2, 1}, {3, 1}}));
  EXPECT_TRUE(pixelsOf({5, 5}, {5, 5}, open).empty());
}

TEST(LineRaster, WidthRunsAcrossTheLine) {
  EXPECT_EQ(pixelsOf({0, 5}, {1, 5}, {3, true}),
            (Pixels{{0, 4}, {0, 5}, {0, 6}, {1, 4}, {1, 5}, {1, 6}}));
  // An even width cannot be centred: the extra pixel goes to the larger coordinate, so width 2 at
  // x = 5 covers 5 and 6.
  EXPECT_EQ(pixelsOf({5, 0}, {5, 1}, {2, true}), (Pixels{{5, 0}, {6, 0}, {5, 1}, {6, 1}}));
}

// Random lines, many of them running out of a small box.
TEST(LineRaster, PropertiesOfRandomLines) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(-40, 80);
  for (int i = 0; i < 2000; ++i) {
    GpiPoint a{coordinate(random), coordinate(random)};
    GpiPoint b{coordinate(random), coordinate(random)};
    // Shifting by 100 puts every coordinate between 60 and 180, well inside the box, so this is
    // the uncut line to compare with.
    Pixels full = pixelsOf({a.x + 100, a.y + 100}, {b.x + 100, b.y + 100});
    // One pixel per step along the longer axis, each touching the one before.
    int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)) + 1;
    ASSERT_EQ(static_cast<int>(full.size()), steps);
    for (size_t k = 1; k < full.size(); ++k) {
      ASSERT_LE(std::abs(full[k].first - full[k - 1].first), 1);
      ASSERT_LE(std::abs(full[k].second - full[k - 1].second), 1);
    }
    // The reverse covers the same pixels; inside a box, the same part of them.
    ASSERT_EQ(asSet(pixelsOf(b, a, {}, 1000, 1000)), asSet(pixelsOf(a, b, {}, 1000, 1000)));
    // A cut line must keep exactly the pixels of the whole one; starting afresh from the box edge
    // could round differently.
    std::set<std::pair<int, int>> inBox;
    for (auto [x, y] : full) {
      if (x >= 100 && x < 140 && y >= 100 && y < 130) inBox.insert({x - 100, y - 100});
    }
    ASSERT_EQ(asSet(pixelsOf(a, b, {}, 40, 30)), inBox)
        << a.x << "," << a.y << " " << b.x << "," << b.y;
  }
}

TEST(LineRaster, FarEndsWalkOnlyTheBox) {
  // The ends lie 4000000000 apart, more than a 32-bit int holds. The diagonal leaves the box after
  // y = 39, hence 40 pixels.
  Pixels pixels = pixelsOf({-2000000000, -2000000000}, {2000000000, 2000000000}, {}, 50, 40);
  ASSERT_EQ(pixels.size(), 40u);
  EXPECT_EQ(pixels.front(), std::make_pair(0, 0));
  EXPECT_EQ(pixels.back(), std::make_pair(39, 39));
  EXPECT_TRUE(pixelsOf({-2000000000, 100}, {2000000000, 100}, {}, 50, 40).empty());
  // Near x = 0 this line is about halfway between y = 0 and y = 1; either row is in the box, so
  // each x from 0 to 9 gives one pixel.
  Pixels shallow = pixelsOf({-2147483647 - 1, 0}, {2147483647, 1}, {}, 10, 10);
  EXPECT_EQ(shallow.size(), 10u);
}

}  // namespace
