// The samples of an image that convex pieces cover, painted once all are in.
//
// n samples across a pixel each way (1, or 4 when smooth): sample line j at
// y = (j + 0.5) / n, sample column i at x = (i + 0.5) / n, a sample covered when it lies
// in a piece, one on the bottom or right edge of a piece counting and one on the top or
// left edge not, as in Qt's rasteriser.  The samples are bits kept apart from the image:
// they stay in the cache where the image's rows would not.  paint() paints the covered
// pixels, or with smoothing each pixel by its share of covered samples.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRgb>
#include <cstdint>
#include <vector>

namespace kurvo {

class SampleCover {
 public:
  // Samples across a pixel each way, when smooth.
  static constexpr int kSmoothSamples = 4;
  // The bytes the samples of `image` take.
  static int64_t bytesFor(const QImage& image, bool smooth);

  SampleCover(QImage& image, QRgb colour, bool smooth);

  // The convex polygon through `count` points, in order around it either way.
  void polygon(const QPointF* points, int count);
  void disc(QPointF centre, double radius);
  void paint();

 private:
  int firstLine(double y) const;
  int lastLine(double y) const;
  // Where sample line j lies (1 / n_ is exact).
  double lineY(int j) const { return (j + 0.5) * step_; }
  void touched(int first, int last);
  void span(int j, double from, double to);
  void paintShares(QRgb* pixels, const uint64_t* row);

  QImage& image_;
  QRgb colour_;
  int n_;
  double step_;
  int columns_, lines_;  // sample columns and lines
  int words_;            // to a sample line
  std::vector<uint64_t> bits_;
  int lowLine_ = 1 << 30, highLine_ = -1;  // lines that may hold covered samples
};

}  // namespace kurvo
