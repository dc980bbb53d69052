#include "platform/qt/straight_runs.h"

#include <algorithm>
#include <cmath>

namespace kurvo {

namespace {

// The coordinate along a straight run: y on a vertical one, x on a level one.
double along(QPointF p, bool vertical) { return vertical ? p.y() : p.x(); }
QPointF withAlong(QPointF p, double v, bool vertical) {
  return vertical ? QPointF(p.x(), v) : QPointF(v, p.y());
}

// Adds points[first + 1 .. last], a vertical or level run from points[first], to `out` as
// the fewest points that cover the same.
void addRun(const std::vector<QPointF>& points, size_t first, size_t last, bool vertical,
            std::vector<QPointF>& out) {
  double low = HUGE_VAL, high = -HUGE_VAL;
  for (size_t k = first + 1; k < last; ++k) {
    low = std::min(low, along(points[k], vertical));
    high = std::max(high, along(points[k], vertical));
  }
  const QPointF start = points[first];
  const bool up = along(points[first + 1], vertical) > along(start, vertical);
  const bool arrivesUp = along(points[last], vertical) > along(points[last - 1], vertical);
  double at = up ? low : high;
  out.push_back(withAlong(start, up ? high : low, vertical));
  out.push_back(withAlong(start, at, vertical));
  if (arrivesUp != (at == low)) {
    at = at == low ? high : low;
    out.push_back(withAlong(start, at, vertical));
  }
  out.push_back(points[last]);
}

// The last point from `first` on that lies on the same vertical (or level) line.
size_t runEnd(const std::vector<QPointF>& points, size_t first, bool vertical) {
  size_t k = first;
  const double at = along(points[first], !vertical);
  while (k + 1 < points.size() && along(points[k + 1], !vertical) == at) ++k;
  return k;
}

}  // namespace

void collapseStraightRuns(std::vector<QPointF>& points, std::vector<QPointF>& out) {
  // Runs of fewer points give nothing away.
  constexpr size_t kShortestRun = 6;
  out.clear();
  out.push_back(points.front());
  size_t i = 0;
  while (i + 1 < points.size()) {
    size_t vertical = runEnd(points, i, true), level = runEnd(points, i, false);
    size_t end = std::max(vertical, level);
    if (end - i + 1 >= kShortestRun) {
      addRun(points, i, end, vertical >= level, out);
      i = end;
    } else {
      out.push_back(points[++i]);
    }
  }
  points.swap(out);
}

}  // namespace kurvo
