/*
 * Sets the shared viewMapping to a base view or to the whole page. baseZoomForShape turns a client
 * size into factors by which applyBaseView divides the page's extents, while applyWholePageView
 * works from the device box alone. Both views hold the drawing lock through publishReadout and
 * divide by the box's extents, so viewMapping.box must be set and not empty beforehand.
 */
#include "plotwindow/base_view.h"

#include <algorithm>
#include <cmath>

#include "graphics/view.h"
#include "graphics/window_state.h"

namespace kurvo {

ZoomFactors baseZoomForShape(int width, int height) {
  double r = double(height) / width;
  // A client of 1000 by 1000 has r = 1, giving {1.0, 1.3}: the full width and 1/1.3 of the height.
  if (r < kPageShape) return {1.0, kPageShape / r};
  if (r > kPageShape) return {r / kPageShape, 1.0};
  return {};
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

void applyWholePageView() {
  DrawingLock lock;
  ViewMapping& v = viewMapping;
  double columns = v.box.xMax - v.box.xMin;
  double rows = v.box.yMax - v.box.yMin;
  // The larger number of units per pixel makes both extents fit; the smaller would cut one off. On
  // the other axis the box then exceeds the page, so its origin comes out negative and the excess
  // is split evenly.
  double u = std::max(kPageWidth / columns, kPageHeight / rows);
  v.x0 = (kPageWidth - u * columns) / 2;
  v.y0 = (kPageHeight - u * rows) / 2;
  v.x1 = v.x0 + u * columns;
  v.y1 = v.y0 + u * rows;
  v.ux = v.uy = u;
  windowState.deviceLowerLeft = fromDevice({double(v.box.xMin), double(v.box.yMin)});
  windowState.deviceUpperRight = fromDevice({double(v.box.xMax), double(v.box.yMax)});
  publishReadout();
}

}  // namespace kurvo
