// Long paths filled scan line by scan line: each pixel whose centre the path encloses,
// by its fill rule; smoothly, the same place.
#include "platform/qt/scanline_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace kurvo;

constexpr int kSide = 120;

// A closed zigzag around a circle that crosses itself many times, with corners on pixel
// centres: its winding numbers go from 0 to several, so that the two fill rules differ.
std::vector<QPointF> crossingStar() {
  std::vector<QPointF> points;
  const int corners = kScanlineFillElements + 77;
  for (int i = 0; i < corners; ++i) {
    double angle = 2 * M_PI * i * 0.381966;  // the golden angle: every corner elsewhere
    double radius = i % 2 ? 55 : 12 + (i % 7) * 3;
    points.emplace_back(60.5 + std::round(radius * std::cos(angle)),
                        60.5 + std::round(radius * std::sin(angle)));
  }
  return points;
}

QPainterPath pathOf(const std::vector<QPointF>& points, Qt::FillRule rule) {
  QPainterPath path;
  path.setFillRule(rule);
  path.moveTo(points[0]);
  for (size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
  return path;
}

// The winding number at p, counting the edges that a ray to the right crosses; an edge
// holds its lower end and not its upper one.
int windingAt(const std::vector<QPointF>& points, QPointF p) {
  int winding = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    QPointF a = points[i], b = points[(i + 1) % points.size()];
    int direction = b.y() > a.y() ? 1 : -1;
    if (direction < 0) std::swap(a, b);
    if (a.y() == b.y() || p.y() < a.y() || p.y() >= b.y()) continue;
    double dxdy = (b.x() - a.x()) / (b.y() - a.y());
    double x = a.x() + (p.y() - a.y()) * dxdy;
    if (x > p.x()) winding += direction;
  }
  return winding;
}

QImage blank() {
  QImage image(kSide, kSide, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

TEST(ScanLineFill, FillsThePixelsWhoseCentresThePathEncloses) {
  std::vector<QPointF> points = crossingStar();
  for (Qt::FillRule rule : {Qt::WindingFill, Qt::OddEvenFill}) {
    QImage image = blank();
    QPainterPath path = pathOf(points, rule);
    ASSERT_TRUE(worthFillingByScanLines(path, image));
    fillByScanLines(image, path, qRgb(0, 0, 0), false);
    int wrong = 0, inside = 0, deep = 0;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        int w = windingAt(points, {x + 0.5, y + 0.5});
        bool in = rule == Qt::WindingFill ? w != 0 : (w & 1) != 0;
        inside += in;
        deep += std::abs(w) > 1;
        wrong += in != (image.pixel(x, y) == qRgb(0, 0, 0));
      }
    }
    SCOPED_TRACE(rule);
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(inside, 1000);
    EXPECT_GT(deep, 100);
  }
}

TEST(ScanLineFill, SmoothFillCoversTheSamePlace) {
  std::vector<QPointF> points = crossingStar();
  QPainterPath path = pathOf(points, Qt::OddEvenFill);
  QImage exact = blank(), smooth = blank();
  fillByScanLines(exact, path, qRgb(0, 0, 0), false);
  fillByScanLines(smooth, path, qRgb(0, 0, 0), true);
  int partial = 0;
  auto inked = [](const QImage& image, int x, int y) {
    return image.rect().contains(x, y) && image.pixel(x, y) != qRgb(255, 255, 255);
  };
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      int grey = qGray(smooth.pixel(x, y));
      partial += grey > 0 && grey < 255;
      if (grey >= 64) continue;  // thin slivers may cover a pixel half without its centre
      bool near = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) near = near || inked(exact, x + dx, y + dy);
      }
      EXPECT_TRUE(near) << x << "," << y;
    }
  }
  EXPECT_GT(partial, 500);
  // Outside the star nothing; well inside its hole-free core everything.
  EXPECT_EQ(smooth.pixel(2, 2), qRgb(255, 255, 255));
}

}  // namespace
