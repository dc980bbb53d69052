// What the stroke tests stroke: every cap and join, on an open and a closed path, and
// rows of sharp zigzags on a white image.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <random>
#include <string>
#include <tuple>

namespace kurvo::test {

// Cap, join, and whether the path ends where it starts.
using PenCase = std::tuple<Qt::PenCapStyle, Qt::PenJoinStyle, bool>;

inline auto everyPenCase() {
  return testing::Combine(testing::Values(Qt::FlatCap, Qt::SquareCap, Qt::RoundCap),
                          testing::Values(Qt::SvgMiterJoin, Qt::RoundJoin, Qt::BevelJoin),
                          testing::Bool());
}

inline std::string penCaseName(const testing::TestParamInfo<PenCase>& info) {
  auto [cap, join, closed] = info.param;
  const char* caps[] = {"Flat", "Square", "Round"};
  std::string name = caps[cap == Qt::FlatCap ? 0 : cap == Qt::SquareCap ? 1 : 2];
  name += join == Qt::SvgMiterJoin ? "Mitre" : join == Qt::RoundJoin ? "Round" : "Bevel";
  return name + (closed ? "Closed" : "Open");
}

// Rows of sharp zigzags through `points` points with a little randomness, over whole
// pixels (at their centres, as the presentation space puts device points), with repeated
// points; apart enough that every join shows, 64 points to a row 12 pixels high.
inline QPainterPath zigzagRows(int points) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> jitter(-2, 2);
  QPainterPath path;
  for (int i = 0; i < points; ++i) {
    QPointF p(10.5 + (i % 64) * 6 + jitter(random), 10.5 + (i / 64) * 12 + (i % 2) * 6);
    if (i == 0) {
      path.moveTo(p);
    } else {
      path.lineTo(p);
      if (i % 97 == 0) path.lineTo(p);  // the same point again
    }
  }
  return path;
}

inline QImage blankImage(int side) {
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

}  // namespace kurvo::test
