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

// Writes points[first + 1 .. last], a vertical or level run from points[first], as the
// fewest points that cover the same, from `out` on; returns where the writing ended.
// `out` may lie in the points before the run's second: all are read before any is
// written.
QPointF* writeRun(const QPointF* points, size_t first, size_t last, bool vertical, QPointF* out) {
  double low = HUGE_VAL, high = -HUGE_VAL;
  for (size_t k = first + 1; k < last; ++k) {
    low = std::min(low, along(points[k], vertical));
    high = std::max(high, along(points[k], vertical));
  }
  const QPointF start = points[first];
  const QPointF end = points[last];
  const bool up = along(points[first + 1], vertical) > along(start, vertical);
  const bool arrivesUp = along(end, vertical) > along(points[last - 1], vertical);
  double at = up ? low : high;
  *out++ = withAlong(start, up ? high : low, vertical);
  *out++ = withAlong(start, at, vertical);
  if (arrivesUp != (at == low)) {
    at = at == low ? high : low;
    *out++ = withAlong(start, at, vertical);
  }
  *out++ = end;
  return out;
}

// The last point from `first` on that lies on the same vertical (or level) line.
size_t runEnd(const QPointF* points, size_t count, size_t first, bool vertical) {
  size_t k = first;
  const double at = along(points[first], !vertical);
  while (k + 1 < count && along(points[k + 1], !vertical) == at) ++k;
  return k;
}

}  // namespace

size_t collapseStraightRuns(QPointF* points, size_t count) {
  // Runs of fewer points give nothing away.
  constexpr size_t kShortestRun = 6;
  if (count == 0) return 0;
  // What is written never passes what is still to be read: a run of at least six
  // points becomes at most four.
  QPointF* out = points + 1;
  size_t i = 0;
  while (i + 1 < count) {
    size_t vertical = runEnd(points, count, i, true), level = runEnd(points, count, i, false);
    size_t end = std::max(vertical, level);
    if (end - i + 1 >= kShortestRun) {
      out = writeRun(points, i, end, vertical >= level, out);
      i = end;
    } else {
      *out++ = points[++i];
    }
  }
  return static_cast<size_t>(out - points);
}

}  // namespace kurvo
