// Drawing through the Qt presentation space onto a small white image, and reading its
// pixels back in device points (origin at the lower left).
#pragma once

#include <QImage>
#include <vector>

#include "platform/gpi.h"
#include "platform/qt/gpi_qt.h"

namespace kurvo::test {

// The smallest box holding every pixel that is not white, in device points.
struct Extent {
  int left = 0;
  int right = -1;
  int bottom = 0;
  int top = -1;
  int count = 0;  // pixels that are not white
};

class Canvas {
 public:
  explicit Canvas(int width = 64, int height = 48);

  QtPresentationSpace& space() { return space_; }
  // The image as drawn so far (the raster painter draws at once).
  const QImage& image();
  RgbColour at(int x, int y);
  bool inked(int x, int y) { return !(at(x, y) == RgbColour{255, 255, 255}); }
  Extent extent();

 private:
  QImage image_;
  QtPresentationSpace space_;
};

// move to the first point, line to the others.
void polyline(PresentationSpace& space, const std::vector<GpiPoint>& points);
// The polyline as a path stroked `width` wide.
void strokePolyline(PresentationSpace& space, const std::vector<GpiPoint>& points, int width,
                    LineEnd end, LineJoin join, int colour = 0, Mix mix = Mix::Overpaint);
// A closed path through `points`, filled.
void fillPolygon(PresentationSpace& space, const std::vector<GpiPoint>& points, GpiFillRule rule,
                 int colour, Mix mix = Mix::Overpaint);

}  // namespace kurvo::test
