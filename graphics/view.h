// The mapping from page coordinates to the device, and the selection of the
// screen, printer and PostScript devices.
#pragma once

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
};

// The one view.  Read and written under drawingMutex.
extern ViewMapping viewMapping;

DevicePoint toDevice(PagePoint p);
// The page point of a device point; `outside` tells whether the device
// point lies outside the device box.
PagePoint fromDevice(DevicePoint d, bool* outside = nullptr);
// The same through a given mapping (a published one, for the read-out).
PagePoint fromDevice(const ViewMapping& view, DevicePoint d, bool* outside = nullptr);
// Nearest integer, halves toward zero (2.5 gives 2, -2.5 gives -2).
double roundHalfToZero(double v);

// The view window that segments are clipped against: (x0, y0)-(x1, y1).
DoubleBox viewWindow();

// ux and uy, read under drawingMutex: the half-device-unit rules of the
// path built-ins use them.
struct ViewUnits {
  double ux, uy;
};
ViewUnits viewUnits();
// Whether two points differ by more than half a device unit in x or in y.
bool differByHalfDeviceUnit(PagePoint a, PagePoint b);

enum DeviceKind : int { DEVICE_SCREEN = 0, DEVICE_PRINTER = 7, DEVICE_POSTSCRIPT = 8 };

// Selects the device and its view (the screen reads the client box, the
// printer takes its printable area in pixels).  Returns 0, or 1 when the
// screen's hit grid cannot be allocated.
int selectDevice(int kind, int width = 0, int height = 0);

// The view before any window exists: the base view of the default client
// of 800 by 1040 pixels.
ViewMapping defaultView();

}  // namespace kurvo
