#include "graphics/other_device.h"

#include "graphics/pages.h"
#include "graphics/state.h"
#include "graphics/view.h"
#include "graphics/window_state.h"

namespace kurvo {

bool drawOnOtherDevice(const OtherDevice& device) {
  DrawingLock lock;
  // The screen's mapping is kept, not selected anew (which would make a new
  // hit grid and a new base view).
  const ViewMapping screenView = viewMapping;
  const PagePoint lowerLeft = windowState.deviceLowerLeft;
  const PagePoint upperRight = windowState.deviceUpperRight;
  bool ok = !device.begin || device.begin();
  if (ok)
    ok = (device.kind == DEVICE_FILE_PAGE
              ? selectDevice(device.kind, device.page, device.unitsPerPoint)
              : selectDevice(device.kind, device.width, device.height)) == 0;
  bool drawn = ok && device.outputMode != OUTPUT_SCREEN;
  if (ok) {
    currentState.outputMode = device.outputMode;
    setAllStates(STATE_TO_DRAW);
    setDrawingBackend(device.backend);
    // Drawing for another device leaves every node to be drawn again.
    drawPending();
    setDrawingBackend(nullptr);
    ok = !device.end || device.end();
  }
  currentState.outputMode = OUTPUT_SCREEN;
  viewMapping = screenView;
  windowState.deviceLowerLeft = lowerLeft;
  windowState.deviceUpperRight = upperRight;
  publishReadout();
  if (!drawn) setAllStates(STATE_TO_DRAW);
  windowState.clearMark = true;
  return ok;
}

}  // namespace kurvo
