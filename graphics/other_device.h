// Drawing the displayed picture once on another device (the PostScript
// file, the page of a PDF or SVG file, a printer) while the screen keeps its view: its mapping, the
// page points of its device box and so its hit tests are the same afterwards, and the read-out
// mapping is published again, so that the window's title and zoom go on from where they were.  The
// screen is drawn again completely at its next redraw.
#pragma once

#include <functional>

#include "graphics/backend/backend.h"
#include "graphics/view.h"

namespace kurvo {

struct OtherDevice {
  int kind = 0;            // a DeviceKind for selectDevice
  uint8_t outputMode = 0;  // what the painting operators see while drawing
  int width = 0;           // the device's size, where the kind needs one
  int height = 0;
  PointBox page;  // the box of the file page (DEVICE_FILE_PAGE) and its units
  int unitsPerPoint = kFileUnitsPerPoint;
  Backend* backend = nullptr;
  // Run first and last under the drawing lock; false stops the drawing.
  std::function<bool()> begin;
  std::function<bool()> end;
};

// Takes drawingMutex for the whole drawing.  False when `begin`, selecting
// the device or `end` failed.
bool drawOnOtherDevice(const OtherDevice& device);

}  // namespace kurvo
