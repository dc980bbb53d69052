// A path gathered as points holds what a QPainterPath of the same calls holds, and goes
// back to one unchanged.
#include "platform/qt/path_figures.h"

#include <gtest/gtest.h>

#include <QPainterPath>
#include <string>
#include <vector>

namespace {

using kurvo::PathFigures;

// A call: 'm' move, 'l' line, 'c' close.
struct Call {
  char what;
  double x = 0, y = 0;
};

std::string elements(const QPainterPath& path) {
  std::string out;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element& e = path.elementAt(i);
    out += (e.isMoveTo() ? "M" : "L") + std::to_string(e.x) + "," + std::to_string(e.y) + " ";
  }
  return out;
}

TEST(PathFigures, HoldWhatAPainterPathOfTheSameCallsHolds) {
  const std::vector<std::vector<Call>> table = {
      {{'m', 1, 1}, {'l', 5, 1}, {'l', 5, 4}},
      // A move after a move takes its place; a line to where the path stands adds nothing.
      {{'m', 1, 1}, {'m', 2, 2}, {'l', 2, 2}, {'l', 6, 2}, {'l', 6, 2}, {'l', 6, 7}},
      // Figures one after the other, the first closed back to its start.
      {{'m', 0, 0}, {'l', 4, 0}, {'l', 4, 4}, {'c'}, {'m', 9, 9}, {'l', 9, 12}},
      // A close where the figure already is adds nothing; a lone move at the end stays.
      {{'m', 0, 0}, {'l', 3, 0}, {'l', 0, 0}, {'c'}, {'m', 7, 7}},
  };
  for (const std::vector<Call>& calls : table) {
    PathFigures figures;
    QPainterPath path;
    for (const Call& c : calls) {
      if (c.what == 'm') {
        figures.moveTo({c.x, c.y});
        path.moveTo(c.x, c.y);
      } else if (c.what == 'l') {
        figures.lineTo({c.x, c.y});
        path.lineTo(c.x, c.y);
      } else {
        figures.closeFigure();
        path.closeSubpath();
      }
    }
    EXPECT_EQ(elements(figures.toPainterPath()), elements(path));
    EXPECT_EQ(elements(PathFigures::fromPainterPath(path).toPainterPath()), elements(path));
    EXPECT_EQ(figures.points().size(), size_t(path.elementCount()));
  }
}

}  // namespace
