// Long vertical and level runs of a figure come down to their turning points, in the
// figure's own place.
#include "platform/qt/straight_runs.h"

#include <gtest/gtest.h>

#include <QPointF>
#include <vector>

namespace {

using kurvo::collapseStraightRuns;

struct RunCase {
  const char* what;
  std::vector<QPointF> points;
  // The kept points still reach both ends of the run and enter its last point from the same side.
  // In the last case the row ends 8 to 4, so 9 is written again after 2 and the figure still comes
  // to 4 from the right.
  std::vector<QPointF> collapsed;
};

TEST(StraightRuns, LongRunsComeDownToTheirTurningPoints) {
  const RunCase table[] = {
      {"runs shorter than six points stay",
       {{0, 0}, {0, 3}, {0, 1}, {0, 2}, {1, 2}, {2, 5}},
       {{0, 0}, {0, 3}, {0, 1}, {0, 2}, {1, 2}, {2, 5}}},
      {"a column: up to its top, down to its bottom, up to its end",
       {{0, 0}, {0, 5}, {0, 1}, {0, 9}, {0, 2}, {0, 3}, {1, 3}},
       {{0, 0}, {0, 9}, {0, 1}, {0, 3}, {1, 3}}},
      {"a column, then a row that arrives leftwards, each written over the one before",
       {{0, 0},
        {1, 1},
        {1, 4},
        {1, 2},
        {1, 8},
        {1, 3},
        {1, 6},
        {2, 6},
        {9, 6},
        {3, 6},
        {8, 6},
        {4, 6},
        {5, 7}},
       {{0, 0}, {1, 1}, {1, 8}, {1, 2}, {1, 6}, {9, 6}, {2, 6}, {9, 6}, {4, 6}, {5, 7}}},
  };
  for (const RunCase& c : table) {
    // The call writes its result into the array it is given, so it gets a copy. Its return value
    // is the number of points kept, and what lies beyond that is cut off before comparing.
    std::vector<QPointF> points = c.points;
    size_t left = collapseStraightRuns(points.data(), points.size());
    points.resize(left);
    EXPECT_EQ(points, c.collapsed) << c.what;
  }
}

}  // namespace
