#include "platform/qt/wide_stroke.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/qt/image_pixels.h"
#include "platform/qt/stroke_pieces.h"

namespace kurvo {

namespace {

constexpr int kSmoothSamples = 4;  // samples across a pixel each way, when smooth
// The bits set in each 4-bit number: a pixel's samples on one line.
constexpr uint8_t kBitsIn[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
// How far a join's corner at its vertex moves to the inner side, in pixels: far less than
// any segment is long.
constexpr double kInside = 1.0 / 64;
// The most the samples' bits may take: a huge image is stroked by Qt's stroker instead.
constexpr int64_t kMostCoverBytes = int64_t{64} << 20;

// The whole number at most v, for v of a reasonable size (held to about the image first).
int floorOf(double v) {
  int i = int(v);
  return i - (i > v);
}

// A straight edge: its crossing with the line at y.
struct Edge {
  double x0 = 0, y0 = 0, dxdy = 0;
  double x(double y) const { return x0 + (y - y0) * dxdy; }
};

// One side of a convex polygon from its top corner to its bottom one, stepping through
// the corners by `step`.
class Side {
 public:
  Side(const QPointF* points, int count, int top, int bottom, int step)
      : points_(points), count_(count), bottom_(bottom), step_(step) {
    useEdge(top);
  }

  // The edge that holds the line at y, which is below the last one asked for, and the
  // lowest y it holds.
  const Edge& edgeAt(double y) {
    while (at_ != bottom_ && (y > points_[next_].y() || points_[next_].y() == points_[at_].y()))
      useEdge(next_);
    return edge_;
  }
  double edgeEnd() const { return points_[next_].y(); }

 private:
  // The edge from corner k on.  The same edge of two pieces gives the same crossings
  // whichever way it runs.
  void useEdge(int k) {
    at_ = k;
    next_ = k + step_;
    if (next_ < 0) next_ += count_;
    if (next_ >= count_) next_ -= count_;
    QPointF a = points_[k], b = points_[next_];
    if (b.y() < a.y()) std::swap(a, b);
    edge_ = {a.x(), a.y(), b.y() > a.y() ? (b.x() - a.x()) / (b.y() - a.y()) : 0};
  }

  const QPointF* points_;
  int count_, bottom_, step_;
  int at_ = 0, next_ = 0;
  Edge edge_;
};

// The samples of an image that the pieces cover, as bits: n samples across a pixel each
// way (1, or 4 when smooth), sample line j at y = (j + 0.5) / n, sample column i at
// x = (i + 0.5) / n.  Kept apart from the image, the bits stay in the cache where the
// image's rows would not; paint() paints the pixels by them.
class SampleCover {
 public:
  SampleCover(QImage& image, QRgb colour, bool smooth)
      : image_(image),
        colour_(colour),
        n_(smooth ? kSmoothSamples : 1),
        step_(1.0 / n_),
        columns_(image.width() * n_),
        lines_(image.height() * n_),
        words_((columns_ + 63) / 64),
        bits_(size_t(words_) * lines_, 0) {}

  // The convex polygon through `count` points, in order around it either way: walked
  // down from its top corner along both sides at once, a stretch of lines at a time
  // between corners.
  void polygon(const QPointF* points, int count) {
    int top = 0, bottom = 0;
    for (int k = 1; k < count; ++k) {
      if (points[k].y() < points[top].y()) top = k;
      if (points[k].y() > points[bottom].y()) bottom = k;
    }
    int first = firstLine(points[top].y()), last = lastLine(points[bottom].y());
    if (first > last) return;
    touched(first, last);
    Side one(points, count, top, bottom, +1), other(points, count, top, bottom, -1);
    for (int j = first; j <= last;) {
      const Edge a = one.edgeAt(lineY(j)), b = other.edgeAt(lineY(j));
      const int stretch = std::clamp(lastLine(std::min(one.edgeEnd(), other.edgeEnd())), j, last);
      for (; j <= stretch; ++j) {
        double y = lineY(j), xa = a.x(y), xb = b.x(y);
        span(j, std::min(xa, xb), std::max(xa, xb));
      }
    }
  }

  void disc(QPointF centre, double radius) {
    int first = firstLine(centre.y() - radius), last = lastLine(centre.y() + radius);
    if (first > last) return;
    touched(first, last);
    for (int j = first; j <= last; ++j) {
      double dy = lineY(j) - centre.y();
      double half = std::sqrt(std::max(0.0, radius * radius - dy * dy));
      span(j, centre.x() - half, centre.x() + half);
    }
  }

  // Paints the pixels: without smoothing those covered, with it each by its share of
  // covered samples.
  void paint() {
    for (int j = lowLine_; j <= highLine_; j += n_) {
      QRgb* pixels = pixelRow(image_, j / n_);
      const uint64_t* row = &bits_[size_t(j) * words_];
      if (n_ == 1) {
        for (int k = 0; k < words_; ++k) {
          for (uint64_t w = row[k]; w != 0; w &= w - 1)
            pixels[k * 64 + std::countr_zero(w)] = colour_;
        }
      } else {
        paintShares(pixels, row);
      }
    }
  }

 private:
  // The first sample line below y and the last one at or above it, within the image.
  int firstLine(double y) const { return std::max(floorOf(held(y * n_, lines_) - 0.5) + 1, 0); }
  int lastLine(double y) const { return std::min(floorOf(held(y * n_, lines_) - 0.5), lines_ - 1); }
  // Where sample line j lies (1 / n_ is exact).
  double lineY(int j) const { return (j + 0.5) * step_; }
  // v held to just outside [0, size].
  static double held(double v, int size) { return std::clamp(v, -2.0, size + 2.0); }

  void touched(int first, int last) {
    lowLine_ = std::min(lowLine_, first - first % n_);
    highLine_ = std::max(highLine_, last);
  }

  // The samples of line j whose centres lie in (from, to].
  inline void span(int j, double from, double to) {
    int first = std::max(floorOf(held(from * n_, columns_) - 0.5) + 1, 0);
    int last = std::min(floorOf(held(to * n_, columns_) - 0.5), columns_ - 1);
    if (first > last) return;
    uint64_t* words = &bits_[size_t(j) * words_];
    const unsigned a = unsigned(first) / 64, b = unsigned(last) / 64;
    const uint64_t low = ~uint64_t{0} << (unsigned(first) % 64);
    const uint64_t high = ~uint64_t{0} >> (63 - unsigned(last) % 64);
    if (a == b) {
      words[a] |= low & high;
      return;
    }
    words[a] |= low;
    for (unsigned k = a + 1; k < b; ++k) words[k] = ~uint64_t{0};
    words[b] |= high;
  }

  // A row of pixels from its n sample lines from `row` on, n bits of each to a pixel.
  void paintShares(QRgb* pixels, const uint64_t* row) {
    const uint64_t pixel = (uint64_t{1} << n_) - 1;
    const int all = n_ * n_;
    for (int k = 0; k < words_; ++k) {
      uint64_t any = 0;
      for (int s = 0; s < n_; ++s) any |= row[size_t(s) * words_ + k];
      while (any != 0) {
        const int bit = std::countr_zero(any) / n_ * n_;
        int share = 0;
        for (int s = 0; s < n_; ++s) share += kBitsIn[(row[size_t(s) * words_ + k] >> bit) & pixel];
        any &= ~(pixel << bit);
        const int x = (k * 64 + bit) / n_;
        pixels[x] = share == all ? colour_ : blend(pixels[x], colour_, double(share) / all);
      }
    }
  }

  QImage& image_;
  QRgb colour_;
  int n_;
  double step_;
  int columns_, lines_;  // sample columns and lines
  int words_;            // to a sample line
  std::vector<uint64_t> bits_;
  int lowLine_ = 1 << 30, highLine_ = -1;  // lines that may hold covered samples
};

QPointF unit(QPointF from, QPointF to) {
  QPointF d = to - from;
  return d / std::hypot(d.x(), d.y());
}

// The normal of a direction, a quarter turn from it.
QPointF normal(QPointF d) { return QPointF(-d.y(), d.x()); }

// The coordinate along a straight run: y on a vertical one, x on a level one.
double along(QPointF p, bool vertical) { return vertical ? p.y() : p.x(); }
QPointF withAlong(QPointF p, double v, bool vertical) {
  return vertical ? QPointF(p.x(), v) : QPointF(v, p.y());
}

// Adds points[first + 1 .. last], a vertical or level run from points[first], to `out` as
// the fewest points that cover the same: a data recording drawn at more points than
// pixels goes up and down the same column thousands of times.  The run's rectangles
// cover its whole stretch, and its joins inside are straight on or straight back, which
// only round joins mark, by discs at the turning points of which the lowest and highest
// hold all others.  So the run goes from its start to the one of those two it first heads
// for, to the other, and on to its end, arriving from the side it arrived from.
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

// The points of a figure (no two in a row the same) with its long vertical and level runs
// cut down as addRun does.
void collapseRuns(std::vector<QPointF>& points, std::vector<QPointF>& out) {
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

// Cuts a path's figures into pieces on a SampleCover.
class PieceStroke {
 public:
  PieceStroke(SampleCover& cover, const QPen& pen)
      : cover_(cover),
        half_(pen.widthF() / 2),
        cap_(pen.capStyle()),
        join_(pen.joinStyle()),
        mitreLimit_(pen.miterLimit()) {}

  // Points first to last of the path, a figure.  Points repeated one after the other
  // count once.
  void figure(const QPainterPath& path, int first, int last) {
    points_.clear();
    for (int i = first; i <= last; ++i) {
      QPointF p = path.elementAt(i);
      if (points_.empty() || p != points_.back()) points_.push_back(p);
    }
    if (points_.size() < 2) return;
    collapseRuns(points_, spare_);
    if (points_.front() == points_.back()) {
      points_.pop_back();
      ring();
    } else {
      line();
    }
  }

 private:
  // An open figure: caps at both ends.
  void line() {
    const size_t count = points_.size();
    QPointF before;
    for (size_t k = 0; k + 1 < count; ++k) {
      QPointF d = unit(points_[k], points_[k + 1]);
      segment(points_[k], points_[k + 1], d);
      if (k > 0) join(points_[k], before, d);
      before = d;
    }
    cap(points_[0], unit(points_[1], points_[0]));
    cap(points_[count - 1], before);
  }

  // A closed figure, its last point the first one's neighbour: joins all round.
  void ring() {
    const size_t count = points_.size();
    QPointF before = unit(points_[count - 1], points_[0]);
    for (size_t k = 0; k < count; ++k) {
      QPointF next = points_[(k + 1) % count];
      QPointF d = unit(points_[k], next);
      segment(points_[k], next, d);
      join(points_[k], before, d);
      before = d;
    }
  }

  // The rectangle along the segment from a to b, in direction d.
  void segment(QPointF a, QPointF b, QPointF d) {
    QPointF side = normal(d) * half_;
    const QPointF corners[] = {a + side, b + side, b - side, a - side};
    cover_.polygon(corners, 4);
  }

  // The join at vertex v of the segments in directions d1 and d2.
  void join(QPointF v, QPointF d1, QPointF d2) {
    if (join_ == Qt::RoundJoin) {
      cover_.disc(v, half_);
      return;
    }
    double turn = d1.x() * d2.y() - d1.y() * d2.x();
    if (turn == 0) return;  // straight on, or straight back
    // The outer side of the turn, where the segments' rectangles leave a gap.
    double outer = turn > 0 ? -1 : 1;
    QPointF a = v + normal(d1) * (outer * half_), b = v + normal(d2) * (outer * half_);
    double along = QPointF::dotProduct(d1, d2);
    // A mitre is 1 / cos(turn / 2) widths long, cos(turn / 2) = sqrt((1 + along) / 2).
    bool mitre = join_ != Qt::BevelJoin && (1 + along) / 2 * mitreLimit_ * mitreLimit_ >= 1;
    // The vertex itself lies on the edges of both rectangles, where they may leave it out:
    // the join's corner there is moved a little to the inner side, inside both, so that
    // the join holds it.
    QPointF inner = v - (normal(d1) + normal(d2)) * (outer * kInside);
    if (mitre) {
      QPointF tip = v + (normal(d1) + normal(d2)) * (outer * half_ / (1 + along));
      const QPointF corners[] = {inner, a, tip, b};
      cover_.polygon(corners, 4);
    } else {
      const QPointF corners[] = {inner, a, b};
      cover_.polygon(corners, 3);
    }
  }

  // The cap at end point p of a figure whose outward direction is `out`.
  void cap(QPointF p, QPointF out) {
    if (cap_ == Qt::RoundCap) {
      cover_.disc(p, half_);
    } else if (cap_ == Qt::SquareCap) {
      QPointF side = normal(out) * half_, ahead = out * half_;
      const QPointF corners[] = {p + side, p + side + ahead, p - side + ahead, p - side};
      cover_.polygon(corners, 4);
    }
  }

  SampleCover& cover_;
  double half_;
  Qt::PenCapStyle cap_;
  Qt::PenJoinStyle join_;
  double mitreLimit_;
  std::vector<QPointF> points_, spare_;
};

}  // namespace

bool worthStrokingOnImage(const QPainterPath& path, const QImage& image, bool smooth) {
  const int64_t n = smooth ? kSmoothSamples : 1;
  const int64_t bytes = (image.width() * n + 63) / 64 * 8 * image.height() * n;
  return worthStrokingInPieces(path) && paintsPixelsDirectly(image) && bytes <= kMostCoverBytes;
}

void strokeOnImage(QImage& image, const QPainterPath& path, const QPen& pen, QRgb colour,
                   bool smooth) {
  SampleCover cover(image, colour, smooth);
  PieceStroke stroke(cover, pen);
  int count = path.elementCount();
  int first = 0;
  for (int i = 1; i <= count; ++i) {
    if (i == count || path.elementAt(i).isMoveTo()) {
      stroke.figure(path, first, i - 1);
      first = i;
    }
  }
  cover.paint();
}

}  // namespace kurvo
