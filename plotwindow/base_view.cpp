#include "plotwindow/base_view.h"

#include <algorithm>
#include <cmath>

#include "graphics/view.h"
#include "graphics/window_state.h"

namespace kurvo {

namespace {

// The page's proportion, height over width.
constexpr double kPageShape = 1.3;

}  // namespace

ZoomFactors baseZoomForShape(int width, int height, ZoomFactors previous) {
  double r = double(height) / width;
  if (r < kPageShape) return {1.0, kPageShape / r};
  if (r > kPageShape) return {r / kPageShape, 1.0};
  return previous;
}

void applyBaseView(ZoomFactors zoom) {
  DrawingLock lock;
  viewMapping.x0 = viewMapping.y0 = 0;
  viewMapping.x1 = kPageWidth / zoom.x;
  viewMapping.y1 = kPageHeight / zoom.y;
  viewMapping.ux = viewMapping.x1 / (viewMapping.box.xMax - viewMapping.box.xMin);
  viewMapping.uy = viewMapping.y1 / (viewMapping.box.yMax - viewMapping.box.yMin);
  windowState.readoutDigitsX = readoutDigitsFor(viewMapping.x1 - viewMapping.x0);
  windowState.readoutDigitsY = readoutDigitsFor(viewMapping.y1 - viewMapping.y0);
  publishReadout();
}

}  // namespace kurvo
