/*
 * Connects the image, the screen back end and the observer to the global drawing hooks, and
 * redraws through them. install comes first and uninstall last; between them resize renews the
 * image and drawAll repaints it.
 */
#include "plotwindow/qt/plot_display.h"

#include "graphics/drawing_observer.h"
#include "graphics/pages.h"
#include "graphics/view.h"
#include "graphics/window_state.h"
#include "plotwindow/views.h"

namespace kurvo {

// screen_ and observer_ are built on image_, so image_ must stay declared before them.
PlotDisplay::PlotDisplay(int width, int height)
    : image_(width, height), screen_(image_.space()), observer_(image_) {}

void PlotDisplay::install() {
  DrawingLock lock;
  setScreenBackend(&screen_);
  setDrawingObserver(&observer_);
}

void PlotDisplay::uninstall() {
  DrawingLock lock;
  // Both hooks point at members of this object and must be cleared before it is freed.
  setDrawingObserver(nullptr);
  setScreenBackend(nullptr);
  image_.space().endDrawing();
  windowState.clientBox = ClientBox{};
  viewMapping = defaultView();
}

bool PlotDisplay::resize(int width, int height) {
  bool ok;
  {
    DrawingLock lock;
    image_.resize(width, height);
    windowState.clientBox = ClientBox{0, 0, width, height};
    ok = selectDevice(DEVICE_SCREEN) == 0;
    clearView();
  }
  // Tells the windows of the view and the scroll bars, with no lock held.
  baseViewForShape(width, height);
  return ok;
}

void PlotDisplay::drawAll() {
  DrawingLock lock;
  clearView();
  setAllStates(STATE_TO_DRAW);
  drawPending();
}

}  // namespace kurvo
