#include "platform/qt/sample_cover.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "platform/qt/image_pixels.h"

namespace kurvo {

namespace {

// The bits set in each 4-bit number: a pixel's samples on one line.
constexpr uint8_t kBitsIn[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

// The whole number at most v, for v of a reasonable size (held to about the image first).
int floorOf(double v) {
  int i = int(v);
  return i - (i > v);
}

// v held to just outside [0, size].
double held(double v, int size) { return std::clamp(v, -2.0, size + 2.0); }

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

}  // namespace

int64_t SampleCover::bytesFor(const QImage& image, bool smooth) {
  const int64_t n = smooth ? kSmoothSamples : 1;
  return (image.width() * n + 63) / 64 * 8 * image.height() * n;
}

SampleCover::SampleCover(QImage& image, QRgb colour, bool smooth)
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
void SampleCover::polygon(const QPointF* points, int count) {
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

void SampleCover::disc(QPointF centre, double radius) {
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
void SampleCover::paint() {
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

// The first sample line below y and the last one at or above it, within the image.
int SampleCover::firstLine(double y) const {
  return std::max(floorOf(held(y * n_, lines_) - 0.5) + 1, 0);
}

int SampleCover::lastLine(double y) const {
  return std::min(floorOf(held(y * n_, lines_) - 0.5), lines_ - 1);
}

void SampleCover::touched(int first, int last) {
  lowLine_ = std::min(lowLine_, first - first % n_);
  highLine_ = std::max(highLine_, last);
}

// The samples of line j whose centres lie in (from, to].
void SampleCover::span(int j, double from, double to) {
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
void SampleCover::paintShares(QRgb* pixels, const uint64_t* row) {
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

}  // namespace kurvo
