#include "plotwindow/views.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "graphics/pages.h"
#include "graphics/painting.h"
#include "graphics/state.h"
#include "graphics/view.h"
#include "graphics/window_state.h"
#include "platform/window_services.h"
#include "plot/axes.h"
#include "script/runner.h"
#include "text/settings.h"

namespace kurvo {

ViewState viewState;

namespace {

constexpr const char* kNoPreviousView = "No previous view";

// The rings' sizes, for the menu states that the GUI thread reads without
// waiting for drawingMutex.
std::atomic<int> historyCount{0}, savedCount{0};

void noteRingSizes() {
  historyCount = viewState.viewHistory.size();
  savedCount = viewState.savedViews.size();
}

PageView currentCorners() {
  return {viewMapping.x0, viewMapping.y0, viewMapping.x1, viewMapping.y1};
}

// The zoom factors follow the change of the view's size.
void scaleZoomTo(const PageView& next) {
  PageView now = currentCorners();
  viewState.zoomX *= (now.x1 - now.x0) / (next.x1 - next.x0);
  viewState.zoomY *= (now.y1 - now.y0) / (next.y1 - next.y0);
}

// The decimals of the read-out from what 300 pixels span in user coordinates.
void readoutDigitsFromView() {
  PagePoint a = applyMatrix(inverseCtm, fromDevice({0, 0}));
  PagePoint b = applyMatrix(inverseCtm, fromDevice({300, 300}));
  windowState.readoutDigitsX = readoutDigitsFor(b.x - a.x);
  windowState.readoutDigitsY = readoutDigitsFor(b.y - a.y);
}

void reapplyClip() {
  resetDeviceClip();
  if (!currentState.clipPath.empty()) applyClipPath(currentState.clipPath);
}

// The outline erased where it was and drawn to the pointer.
void moveSecondCorner(DevicePoint pointer, BoxOutlines& drawn) {
  ZoomBox& zb = viewState.box;
  if (zb.shown) drawn.push_back({zb.corner1, zb.corner2});
  zb.corner2 = pointer;
  drawn.push_back({zb.corner1, zb.corner2});
  zb.shown = true;
}

// Made public and told, once the lock is given back.
void viewChangedNow() {
  publishReadout();
  windows::viewChanged();
}

// The client's height over its width, in pixels, as the base view takes it.
double clientShape() {
  const DeviceBox& box = viewMapping.box;
  return double(box.yMax - box.yMin + 1) / (box.xMax - box.xMin + 1);
}

// The corners of the unzoomed view of the window's shape.
PageView baseViewCorners() {
  return {0, 0, kPageWidth / viewState.baseZoom.x, kPageHeight / viewState.baseZoom.y};
}

}  // namespace

PageView viewInForce() {
  DrawingLock lock;
  return currentCorners();
}

void setView(const PageView& v) {
  {
    DrawingLock lock;
    clearView();
    selectDevice(DEVICE_SCREEN);
    viewMapping.x0 = v.x0;
    viewMapping.y0 = v.y0;
    viewMapping.x1 = v.x1;
    viewMapping.y1 = v.y1;
    viewMapping.ux = (v.x1 - v.x0) / (viewMapping.box.xMax - viewMapping.box.xMin);
    viewMapping.uy = (v.y1 - v.y0) / (viewMapping.box.yMax - viewMapping.box.yMin);
    readoutDigitsFromView();
    reapplyClip();
  }
  viewChangedNow();
}

void panView(double t, int direction) {
  if (settingValue(&Settings::pan_sense) != 0) direction ^= 1;
  {
    DrawingLock lock;
    clearView();
    ViewMapping kept = viewMapping;
    selectDevice(DEVICE_SCREEN);
    viewMapping.x0 = kept.x0, viewMapping.y0 = kept.y0;
    viewMapping.x1 = kept.x1, viewMapping.y1 = kept.y1;
    viewMapping.ux = kept.ux, viewMapping.uy = kept.uy;
    double& lo = direction < 2 ? viewMapping.x0 : viewMapping.y0;
    double& hi = direction < 2 ? viewMapping.x1 : viewMapping.y1;
    double by = direction % 2 == 0 ? -t : t;
    lo += by;
    hi += by;
    reapplyClip();
    setAllStates(STATE_TO_DRAW);
  }
  viewChangedNow();
}

void baseView(ZoomFactors zoom) {
  {
    DrawingLock lock;
    applyBaseView(zoom);
    if (viewState.wholePage && (zoom.x != 1.0 || zoom.y != 1.0)) applyWholePageView();
    viewState.zoomX = zoom.x;
    viewState.zoomY = zoom.y;
  }
  viewChangedNow();
}

void baseViewForShape(int width, int height) {
  ZoomFactors zoom;
  {
    DrawingLock lock;
    zoom = viewState.baseZoom = baseZoomForShape(width, height);
  }
  baseView(zoom);
  windows::scrollBarsChanged();
}

void resetViews() {
  DrawingLock lock;
  viewState.viewHistory.clear();
  viewState.savedViews.clear();
  viewState.viewHistory.insertAfterCurrent(wholePageView());
  noteRingSizes();
}

void resetViewsFully() {
  ZoomFactors zoom;
  {
    DrawingLock lock;
    zoom = viewState.baseZoom;
  }
  baseView(zoom);
  resetViews();
  removeMarkers();
  windows::scrollBarsChanged();
}

std::string undoZoom() {
  PageView back;
  {
    DrawingLock lock;
    ViewRing& history = viewState.viewHistory;
    if (history.size() < 2) return kNoPreviousView;
    history.removeCurrent();
    history.stepBack();
    noteRingSizes();
    back = history.current();
    // Back at the start, the window shows its unzoomed view again: the whole
    // page fills it only when it has the page's shape.
    if (history.size() == 1 && back == wholePageView()) back = baseViewCorners();
    scaleZoomTo(back);
  }
  setView(back);
  return {};
}

std::string boxZoom() {
  PageView box;
  {
    DrawingLock lock;
    ZoomBox& zb = viewState.box;
    if (!zb.shown) return "Define box first using left button of mouse";
    zb.shown = false;
    if (zb.corner1.x == zb.corner2.x || zb.corner1.y == zb.corner2.y) return "Illegal Range";
    // Ordered on the page, so that a device whose rows run downwards gives
    // the same box.
    PagePoint p = fromDevice(zb.corner1), q = fromDevice(zb.corner2);
    double ax = std::min(p.x, q.x), bx = std::max(p.x, q.x);
    double ay = std::min(p.y, q.y), by = std::max(p.y, q.y);
    double w = bx - ax, h = by - ay;
    // Widened about its centre to the window's proportion (the page's, for a
    // window of the page's shape), so that the view keeps x and y at one scale.
    double shape = clientShape();
    if (h / w >= shape) {
      double d = (h / shape - w) / 2.0;
      ax -= d, bx += d;
    } else {
      double d = (w * shape - h) / 2.0;
      ay -= d, by += d;
    }
    box = {ax, ay, bx, by};
    scaleZoomTo(box);
    viewState.viewHistory.insertAfterCurrent(box);
    noteRingSizes();
  }
  setView(box);
  return {};
}

void saveView() {
  DrawingLock lock;
  viewState.savedViews.insertAfterCurrent(currentCorners());
  noteRingSizes();
}

std::string restView() {
  PageView saved;
  {
    DrawingLock lock;
    if (viewState.savedViews.empty()) return kNoPreviousView;
    viewState.viewHistory.insertAfterCurrent(currentCorners());
    viewState.savedViews.stepBack();
    noteRingSizes();
    saved = viewState.savedViews.current();
    scaleZoomTo(saved);
  }
  setView(saved);
  return {};
}

std::string coordMatch() {
  std::unique_lock<std::recursive_mutex> engine(engineLock, std::try_to_lock);
  if (!engine.owns_lock()) return "script is running";
  bool on = !windowState.coordMatchToggle;
  windowState.coordMatchToggle = on;
  {
    DrawingLock lock;
    GraphicsState& s = currentState;
    if (!on) {
      s.ctm = viewState.savedUserCtm;
    } else {
      viewState.savedUserCtm = s.ctm;
      if (s.axesCoords) {
        s.ctm = windowState.cmatchCtm;
      } else {
        DisplayItem* frame = windowState.readoutAxes ? windowState.readoutAxes : s.currentAxes;
        if (!frame || !frame->axesPart()) return "No current axes";
        putDataMappingInFront(s.ctm, *frame->axesPart());
      }
    }
    updateInverse();
    readoutDigitsFromView();
  }
  publishReadout();
  return {};
}

std::string viewCommand(int command) {
  switch (command) {
    case CMD_UNDO_ZOOM:
      return undoZoom();
    case CMD_COORD_MATCH:
      return coordMatch();
    case CMD_RELATIVE_COORDS:
      windowState.relativeReadout = !windowState.relativeReadout;
      publishReadout();
      return {};
    case CMD_BOX_ZOOM:
      return boxZoom();
    case CMD_SAVE_VIEW:
      saveView();
      return {};
    case CMD_REST_VIEW:
      return restView();
    default:
      return {};
  }
}

void runViewCommand(int command) {
  std::string problem = viewCommand(command);
  if (!problem.empty()) windows::message(problem);
}

BoxOutlines boxPress(DevicePoint pointer) {
  DrawingLock lock;
  ZoomBox& zb = viewState.box;
  BoxOutlines erase;
  if (zb.shown) erase.push_back({zb.corner1, zb.corner2});
  zb = {};
  zb.corner1 = pointer;
  zb.dragging = true;
  return erase;
}

BoxOutlines boxMove(DevicePoint pointer) {
  DrawingLock lock;
  BoxOutlines drawn;
  if (viewState.box.dragging) moveSecondCorner(pointer, drawn);
  return drawn;
}

BoxOutlines boxRelease(DevicePoint pointer) {
  DrawingLock lock;
  ZoomBox& zb = viewState.box;
  BoxOutlines drawn;
  if (!zb.dragging) return drawn;
  if (pointer.x != zb.corner2.x || pointer.y != zb.corner2.y) moveSecondCorner(pointer, drawn);
  zb.dragging = false;
  return drawn;
}

void forgetBox() {
  DrawingLock lock;
  viewState.box.dragging = viewState.box.shown = false;
}

PlotMenuStates plotMenuStates() {
  PlotMenuStates m;
  m.undoZoomEnabled = historyCount >= 2;
  m.restViewEnabled = savedCount >= 1;
  // Checked when exactly one of the window's toggle and the script's cmatch
  // is on: the read-out then shows the axes' data coordinates.
  m.coordMatchChecked = windowState.coordMatchToggle != readoutSnapshot().axesCoords;
  m.relativeCoordsChecked = windowState.relativeReadout;
  return m;
}

void setUpPlotWindow() {
  runnerHooks.resetViews = resetViewsFully;
  resetViews();
}

}  // namespace kurvo
