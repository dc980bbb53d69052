#include "platform/qt/scanline_fill.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/qt/image_pixels.h"

namespace kurvo {

namespace {

// An edge over the sample lines first..last, through (x0, y0).
struct Edge {
  double x0, y0, dxdy;
  int first, last;
  int direction;  // +1 downwards, -1 upwards
};

// The edges of every figure (closed) that cross a sample line; sample line j lies at
// y = (j + 0.5) / perRow and is crossed when it lies in [low end, high end).
std::vector<Edge> edgesOf(const QPainterPath& path, int perRow, int lines) {
  std::vector<Edge> edges;
  auto add = [&](QPointF a, QPointF b) {
    if (a.y() == b.y()) return;
    int direction = b.y() > a.y() ? 1 : -1;
    if (direction < 0) std::swap(a, b);
    double first = std::ceil(a.y() * perRow - 0.5), last = std::ceil(b.y() * perRow - 0.5) - 1;
    first = std::max(first, 0.0);
    last = std::min(last, double(lines - 1));
    if (first > last) return;
    double dxdy = (b.x() - a.x()) / (b.y() - a.y());
    edges.push_back({a.x(), a.y(), dxdy, int(first), int(last), direction});
  };
  int count = path.elementCount();
  for (int first = 0; first < count;) {
    int end = first + 1;
    while (end < count && !path.elementAt(end).isMoveTo()) ++end;
    for (int i = first + 1; i < end; ++i) add(path.elementAt(i - 1), path.elementAt(i));
    add(path.elementAt(end - 1), path.elementAt(first));
    first = end;
  }
  std::sort(edges.begin(), edges.end(),
            [](const Edge& a, const Edge& b) { return a.first < b.first; });
  return edges;
}

class ScanLineFill {
 public:
  ScanLineFill(QImage& image, QRgb colour, bool smooth)
      : image_(image), colour_(colour), perRow_(smooth ? 4 : 1), width_(image.width()) {
    if (smooth) {
      cover_.assign(width_ + 1, 0);
      runs_.assign(width_ + 1, 0);
    }
  }

  void fill(const QPainterPath& path) {
    const bool winding = path.fillRule() == Qt::WindingFill;
    std::vector<Edge> edges = edgesOf(path, perRow_, image_.height() * perRow_);
    std::vector<Edge> active;
    std::vector<std::pair<double, int>> crossings;  // x and direction
    size_t next = 0;
    int line = edges.empty() ? 0 : edges.front().first;
    while (next < edges.size() || !active.empty()) {
      if (active.empty() && edges[next].first > line) line = edges[next].first;
      while (next < edges.size() && edges[next].first == line) active.push_back(edges[next++]);
      if (perRow_ > 1 && line / perRow_ != row_) {
        if (row_ >= 0) paintRow(row_);
        row_ = line / perRow_;
      }
      // Worked out afresh on each line, so that crossings on a pixel centre stay exact.
      const double y = (line + 0.5) / perRow_;
      crossings.clear();
      for (const Edge& e : active) crossings.emplace_back(e.x0 + (y - e.y0) * e.dxdy, e.direction);
      std::sort(crossings.begin(), crossings.end());
      int count = 0;
      for (size_t i = 0; i + 1 < crossings.size(); ++i) {
        count += crossings[i].second;
        if (winding ? count != 0 : (count & 1) != 0)
          span(line, crossings[i].first, crossings[i + 1].first);
      }
      active.erase(std::remove_if(active.begin(), active.end(),
                                  [line](const Edge& e) { return e.last <= line; }),
                   active.end());
      ++line;
    }
    if (row_ >= 0) paintRow(row_);
  }

 private:
  QRgb* row(int r) { return pixelRow(image_, r); }

  void span(int line, double from, double to) {
    from = std::clamp(from, 0.0, double(width_));
    to = std::clamp(to, 0.0, double(width_));
    if (from >= to) return;
    if (perRow_ == 1) {
      // The pixels whose centres lie in [from, to).
      int first = int(std::ceil(from - 0.5)), last = int(std::ceil(to - 0.5)) - 1;
      if (first <= last) std::fill(row(line) + first, row(line) + last + 1, colour_);
      return;
    }
    const double share = 1.0 / perRow_;
    int a = int(from), b = int(to);
    touched(a, std::min(b, width_ - 1));
    if (a == b) {
      cover_[a] += (to - from) * share;
      return;
    }
    cover_[a] += (a + 1 - from) * share;
    runs_[a + 1] += share;  // whole pixels a + 1 .. b - 1
    runs_[b] -= share;
    if (b < width_) cover_[b] += (to - b) * share;
  }

  void touched(int a, int b) {
    low_ = std::min(low_, a);
    high_ = std::max(high_, b);
  }

  // Paints what the sample lines of row r gathered, and starts the next row afresh.
  void paintRow(int r) {
    if (low_ > high_) return;
    QRgb* pixels = row(r);
    double run = 0;
    for (int x = low_; x <= high_; ++x) {
      run += runs_[x];
      double cover = std::min(1.0, cover_[x] + run);
      if (cover > 0.002) pixels[x] = blend(pixels[x], colour_, cover);
      cover_[x] = runs_[x] = 0;
    }
    runs_[high_ + 1] = 0;
    low_ = width_;
    high_ = -1;
  }

  QImage& image_;
  QRgb colour_;
  int perRow_;
  int width_;
  std::vector<double> cover_, runs_;  // coverage of the row so far; whole-pixel runs
  int low_ = 1 << 30, high_ = -1;
  int row_ = -1;  // the row whose sample lines are being gathered
};

}  // namespace

bool worthFillingByScanLines(const QPainterPath& path, const QImage& image) {
  return path.elementCount() > kScanlineFillElements && paintsPixelsDirectly(image);
}

void fillByScanLines(QImage& image, const QPainterPath& path, QRgb colour, bool smooth) {
  ScanLineFill(image, colour, smooth).fill(path);
}

}  // namespace kurvo
