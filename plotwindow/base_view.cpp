#include "plotwindow/base_view.h"

#include <algorithm>
#include <cmath>

#include "graphics/view.h"
#include "graphics/window_state.h"

namespace kurvo {

namespace {

// The page's proportion, height over width.
constexpr double kPageShape = 1.3;

int32_t digitsFor(double extent) {
  return std::max(2, 4 - int32_t(std::ceil(std::log10(std::fabs(extent)))));
}

}  // namespace

ZoomFactors baseZoomForShape(int width, int height, ZoomFactors previous) {
  double r = double(height) / width;
  if (r < kPageShape) return {1.0, kPageShape / r};
  if (r > kPageShape) return {r / kPageShape, 1.0};
  return previous;
}

void applyBaseView(ZoomFactors zoom) {
  DrawingLock lock;
  view.x0 = view.y0 = 0;
  view.x1 = kPageWidth / zoom.x;
  view.y1 = kPageHeight / zoom.y;
  view.ux = view.x1 / (view.box.xMax - view.box.xMin);
  view.uy = view.y1 / (view.box.yMax - view.box.yMin);
  windowState.readoutDigitsX = digitsFor(view.x1 - view.x0);
  windowState.readoutDigitsY = digitsFor(view.y1 - view.y0);
}

}  // namespace kurvo
