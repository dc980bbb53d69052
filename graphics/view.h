// The mapping from page coordinates to the device, and the selection of the
// screen, printer and PostScript devices.
#pragma once

#include <cmath>
#include <cstdint>

#include "graphics/backend/backend.h"
#include "graphics/geometry.h"

namespace kurvo {

// The page is 20 by 26 cm (portrait).
inline constexpr double kPageWidth = 20;
inline constexpr double kPageHeight = 26;

struct ViewMapping {
  DeviceBox box;
  double x0 = 0, y0 = 0;                     // page coordinates of the view's lower-left corner
  double x1 = kPageWidth, y1 = kPageHeight;  // and of its upper-right corner
  double ux = 1, uy = 1;                     // page units per device unit
  double curveUnit = 0;                      // the device unit curves are flattened to; 0: ux
};

// The one view.  Read and written under drawingMutex.
extern ViewMapping viewMapping;

// Inline: every point drawn goes through it.
inline DevicePoint toDevice(PagePoint p) {
  return {viewMapping.box.xMin + (p.x - viewMapping.x0) / viewMapping.ux,
          viewMapping.box.yMin + (p.y - viewMapping.y0) / viewMapping.uy};
}
// The page point of a device point; `outside` tells whether the device
// point lies outside the device box.
PagePoint fromDevice(DevicePoint d, bool* outside = nullptr);
// The same through a given mapping (a published one, for the read-out).
PagePoint fromDevice(const ViewMapping& view, DevicePoint d, bool* outside = nullptr);
// Nearest integer, halves toward zero (2.5 gives 2, -2.5 gives -2).  Inline:
// every point drawn on the screen goes through it.  v - trunc(v) is exact.
inline double roundHalfToZero(double v) {
  double r = std::trunc(v);
  double f = v - r;
  if (f > 0.5) return r + 1;
  if (f < -0.5) return r - 1;
  return r;
}

// The view window that segments are clipped against: (x0, y0)-(x1, y1).
inline DoubleBox viewWindow() {
  return {viewMapping.x0, viewMapping.y0, viewMapping.x1, viewMapping.y1};
}

// ux and uy, read under drawingMutex: the half-device-unit rules of the
// path built-ins use them.
struct ViewUnits {
  double ux, uy;
};
ViewUnits viewUnits();
// Whether two points differ by more than half a device unit in x or in y.
bool differByHalfDeviceUnit(PagePoint a, PagePoint b);

// Where the EPS file puts the page on its sheet: the page origin 21 pt right
// of and above the sheet's corner, 0.28346 pt per 0.1 mm.
inline constexpr double kSheetOriginPoints = 21;
inline constexpr double kPointsPerPsUnit = 0.28346;

// A box on the EPS file's sheet in whole points, as its "%%BoundingBox:"
// line gives it.
struct PointBox {
  int left = 0, bottom = 0, right = 0, top = 0;
  bool empty() const { return right <= left || top <= bottom; }
  friend bool operator==(const PointBox&, const PointBox&) = default;
};

// The page of a PDF or SVG file: the picture's box on the EPS sheet, at the
// EPS file's equal scales, in device units from the box's lower-left corner,
// by default 0.001 pt (the units must be no coarser than the EPS file's
// 0.1 mm, 0.28346 pt).
inline constexpr int kFileUnitsPerPoint = 1000;

enum DeviceKind : int {
  DEVICE_SCREEN = 0,
  DEVICE_PRINTER = 7,
  DEVICE_POSTSCRIPT = 8,
  DEVICE_FILE_PAGE = 9,
};

// Selects the device and its view (the screen reads the client box, the
// printer takes its printable area in pixels, the file page its box and its
// device units per point).  Returns 0, or 1 when the screen's hit grid cannot
// be allocated or the kind is unknown.
int selectDevice(int kind, int width = 0, int height = 0);
int selectDevice(int kind, const PointBox& page, int unitsPerPoint = kFileUnitsPerPoint);

// Page units of one device unit for flattening curves: ux, but the
// PostScript device's on the file page, so that PDF and SVG files get the
// EPS file's chords.
double flatteningUnit();

// The view before any window exists: the base view of the default client
// of 800 by 1040 pixels.
ViewMapping defaultView();

}  // namespace kurvo
