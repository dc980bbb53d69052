/*
 * Gives the tests a white image to draw on and reads its pixels back as device points. The stroke
 * and fill helpers set their attributes first, build the path between beginPath() and endPath(),
 * and only then use it; they do not restore the attributes.
 */
#include "canvas.h"

#include <algorithm>

namespace kurvo::test {

Canvas::Canvas(int width, int height)
    : image_(width, height, QImage::Format_RGB32), space_(image_) {
  image_.fill(Qt::white);
}

const QImage& Canvas::image() { return image_; }

RgbColour Canvas::at(int x, int y) {
  // Image rows count from the top: in an image 48 high, y = 0 reads row 47.
  QRgb p = image().pixel(x, image_.height() - 1 - y);
  return {static_cast<uint8_t>(qRed(p)), static_cast<uint8_t>(qGreen(p)),
          static_cast<uint8_t>(qBlue(p))};
}

Extent Canvas::extent() {
  // The box starts inside out, so the first inked pixel sets all four sides; a blank image keeps
  // right and top at -1 and count at 0.
  Extent e{image_.width(), -1, image_.height(), -1, 0};
  for (int y = 0; y < image_.height(); ++y) {
    for (int x = 0; x < image_.width(); ++x) {
      if (!inked(x, y)) continue;
      e.left = std::min(e.left, x);
      e.right = std::max(e.right, x);
      e.bottom = std::min(e.bottom, y);
      e.top = std::max(e.top, y);
      ++e.count;
    }
  }
  return e;
}

void polyline(PresentationSpace& space, const std::vector<GpiPoint>& points) {
  bool first = true;
  for (GpiPoint p : points) {
    if (first) {
      space.move(p);
    } else {
      space.line(p);
    }
    first = false;
  }
}

void strokePolyline(PresentationSpace& space, const std::vector<GpiPoint>& points, int width,
                    LineEnd end, LineJoin join, int colour, Mix mix) {
  space.setAreaAttrs(colour, mix);
  space.setGeometricLineWidth(width);
  space.setLineEnd(end);
  space.setLineJoin(join);
  space.beginPath();
  polyline(space, points);
  space.endPath();
  space.strokePath();
}

void fillPolygon(PresentationSpace& space, const std::vector<GpiPoint>& points, GpiFillRule rule,
                 int colour, Mix mix) {
  space.setAreaAttrs(colour, mix);
  space.beginPath();
  polyline(space, points);
  space.endPath();
  space.fillPath(rule);
}

}  // namespace kurvo::test
