/*
 * Sets up the linear mapping between page coordinates and the units of the selected device.
 * Selecting a device fills the one viewMapping under the drawing lock: the device box and the page
 * units per device unit come first, and the corner points, the device clip and the published
 * read-out follow from them. The inverse mapping and the half-unit and flattening rules work from
 * the same fields.
 */
#include "graphics/view.h"

#include <cmath>
#include <cstdlib>

#include "graphics/painting.h"
#include "graphics/window_state.h"

namespace kurvo {

namespace {

// The screen's device box from the client box (at least two pixels each
// way, so that the units per pixel stay finite).
DeviceBox clientDeviceBox(const ClientBox& c) {
  int32_t w = std::max(c.width, 2);
  // The sign of the height survives: 0 or -1 becomes 2, while -1040 stays. With bottom 1039 that
  // gives yMin 0 and yMax 1039, so yMin is the smaller one either way.
  int32_t h = std::abs(c.height) < 2 ? 2 : c.height;
  DeviceBox box;
  box.xMin = c.left;
  box.xMax = c.left + w - 1;
  if (h < 0) {
    box.yMin = c.bottom + h + 1;
    box.yMax = c.bottom;
  } else {
    box.yMin = c.bottom;
    box.yMax = c.bottom + h - 1;
  }
  return box;
}

void wholePage(ViewMapping& v) {
  v.x0 = v.y0 = 0;
  v.x1 = kPageWidth;
  v.y1 = kPageHeight;
}

// The whole page at the EPS file's scale, its sheet's point `page` corner at
// the device origin, `unitsPerPoint` device units to the point.
void filePage(ViewMapping& v, const PointBox& page, int unitsPerPoint) {
  wholePage(v);
  // At 1000 units per point this is 28346 units to the centimetre, which makes the page 566920
  // units wide.
  const double unitsPerCm = kPointsPerPsUnit * 100 * unitsPerPoint;
  v.ux = v.uy = 1 / unitsPerCm;
  v.curveUnit = kPageWidth / 2000;
  // A page.left of 100 gives (21 - 100) * 1000 = -79000, so the page origin may lie outside the
  // file's box.
  v.box.xMin = int32_t(std::lround((kSheetOriginPoints - page.left) * unitsPerPoint));
  v.box.yMin = int32_t(std::lround((kSheetOriginPoints - page.bottom) * unitsPerPoint));
  v.box.xMax = v.box.xMin + int32_t(std::lround(kPageWidth * unitsPerCm));
  v.box.yMax = v.box.yMin + int32_t(std::lround(kPageHeight * unitsPerCm));
}

int selectKind(int kind, int width, int height, const PointBox& page, int unitsPerPoint) {
  DrawingLock lock;
  ViewMapping& v = viewMapping;
  // Drops the value a file page may have left, so that flatteningUnit falls back to ux.
  v.curveUnit = 0;
  switch (kind) {
    case DEVICE_SCREEN:
      v.box = clientDeviceBox(windowState.clientBox);
      v.ux = v.x1 / (v.box.xMax - v.box.xMin);
      v.uy = v.y1 / (v.box.yMax - v.box.yMin);
      if (!screenBackend().allocateHitGrid(v.box)) return 1;
      break;
    case DEVICE_PRINTER: {
      // A width of 5100 gives (5100 - 5000) / 2 = 50; this margin, taken from the width, serves
      // both axes.
      int32_t m = int32_t(roundHalfToZero((width - width * 0.9803921568627452) / 2));
      v.box = {m, width - 1, m, height - 1};
      wholePage(v);
      v.ux = kPageWidth / (width - m - 1);
      v.uy = kPageHeight / (height - m - 1);
      break;
    }
    case DEVICE_POSTSCRIPT:
      v.box = {0, 2000, 0, 2600};
      wholePage(v);
      v.ux = kPageWidth / 2000;
      v.uy = kPageHeight / 2600;
      break;
    case DEVICE_FILE_PAGE:
      filePage(v, page, unitsPerPoint);
      break;
    default:
      return 1;
  }
  windowState.deviceLowerLeft = fromDevice({double(v.box.xMin), double(v.box.yMin)});
  windowState.deviceUpperRight = fromDevice({double(v.box.xMax), double(v.box.yMax)});
  resetDeviceClip();
  publishReadout();
  return 0;
}

}  // namespace

ViewMapping defaultView() {
  ViewMapping v;
  v.box = clientDeviceBox(ClientBox{});
  wholePage(v);
  v.ux = v.x1 / (v.box.xMax - v.box.xMin);
  v.uy = v.y1 / (v.box.yMax - v.box.yMin);
  return v;
}

ViewMapping viewMapping = defaultView();

PagePoint fromDevice(const ViewMapping& view, DevicePoint d, bool* outside) {
  if (outside) {
    const DeviceBox& b = view.box;
    *outside = d.x < b.xMin || d.x > b.xMax || d.y < b.yMin || d.y > b.yMax;
  }
  return {(d.x - view.box.xMin) * view.ux + view.x0, (d.y - view.box.yMin) * view.uy + view.y0};
}

PagePoint fromDevice(DevicePoint d, bool* outside) { return fromDevice(viewMapping, d, outside); }

ViewUnits viewUnits() {
  DrawingLock lock;
  return {viewMapping.ux, viewMapping.uy};
}

bool differByHalfDeviceUnit(PagePoint a, PagePoint b) {
  ViewUnits u = viewUnits();
  // The test is strict: at 0.01 page units per device unit, points 0.006 apart differ and points
  // 0.004 apart do not.
  return std::fabs(a.x - b.x) / u.ux > 0.5 || std::fabs(a.y - b.y) / u.uy > 0.5;
}

int selectDevice(int kind, int width, int height) {
  // The file page needs a box and a scale; with the 0 passed here filePage would divide by zero.
  return kind == DEVICE_FILE_PAGE ? 1 : selectKind(kind, width, height, {}, 0);
}

int selectDevice(int kind, const PointBox& page, int unitsPerPoint) {
  return kind == DEVICE_FILE_PAGE ? selectKind(kind, 0, 0, page, unitsPerPoint) : 1;
}

double flatteningUnit() {
  return viewMapping.curveUnit > 0 ? viewMapping.curveUnit : viewMapping.ux;
}

}  // namespace kurvo
