/*
 * Holds the window's shared state and the lock that guards drawing. The owner may take the mutex
 * again, and its outermost release tells the observer that a drawing has ended. The read-out gets
 * its data by a separate route: publishReadout collects it under the drawing lock and stores it
 * under viewLock, so readoutSnapshot needs only the second lock.
 */
#include "graphics/window_state.h"

#include <algorithm>
#include <cmath>

#include "graphics/drawing_observer.h"
#include "graphics/items.h"
#include "graphics/painting.h"
#include "graphics/state.h"

namespace kurvo {

WindowState windowState;

int32_t readoutDigitsFor(double extent) {
  double magnitude = std::fabs(extent);
  // The negated test also catches NaN.
  if (!(magnitude > 0) || !std::isfinite(magnitude)) return 2;
  // An extent of 0.05 gives 4 - (-1) = 5 digits; 250 gives 1, which is raised to 2.
  double digits = 4 - std::ceil(std::log10(magnitude));
  return int32_t(std::clamp(digits, 2.0, 15.0));
}

void DrawingMutex::noteOwner() {
  if (depth_++ == 0) owner_ = std::this_thread::get_id();
}

void DrawingMutex::lock() {
  mutex_.lock();
  noteOwner();
}

bool DrawingMutex::tryLockFor(std::chrono::milliseconds timeout) {
  if (!mutex_.try_lock_for(timeout)) return false;
  noteOwner();
  return true;
}

bool DrawingMutex::awaitRelease(std::chrono::milliseconds timeout) {
  if (!isOwned() || heldByThisThread()) return true;
  // The lock is taken only to wait and is given back at once, without passing through unlock, so
  // the observer is not called.
  if (!mutex_.try_lock_for(timeout)) return false;
  mutex_.unlock();
  return true;
}

void DrawingMutex::unlock() {
  if (depth_ == 1 && !ending_) {
    // The observer shows the drawing while the mutex is still held.
    if (DrawingObserver* observer = drawingObserver()) {
      ending_ = true;
      observer->drawingEnded();
      ending_ = false;
    }
  }
  // Cleared while the mutex is still held; later it could wipe the id of the next owner.
  if (--depth_ == 0) owner_ = std::thread::id();
  mutex_.unlock();
}

namespace {

DrawingObserver* installedObserver = nullptr;

}  // namespace

void setDrawingObserver(DrawingObserver* observer) {
  // Releasing this lock, when it is the outermost, already calls the new observer.
  DrawingLock lock;
  installedObserver = observer;
}

DrawingObserver* drawingObserver() { return installedObserver; }

bool isDrawing() { return windowState.drawingMutex.isOwned(); }

bool drawingEndsSoon() { return windowState.drawingMutex.awaitRelease(kDrawingTimeout); }

void clearWindowToggles() {
  windowState.relativeReadout = false;
  windowState.coordMatchToggle = false;
}

void removeMarkers() {
  DrawingLock lock;
  DisplayList& markers = windowState.markerList;
  UnclippedHighlights unclipped;
  // The items have to exist for this, so it runs before the list is freed. clearView does without
  // it because it clears the whole device box.
  for (DisplayNode* n = markers.first(); n; n = markers.after(n)) n->item->highlight(8);
  freeDisplayList(markers);
}

void clearView() {
  DrawingLock lock;
  ++windowState.pictureGeneration;
  freeDisplayList(windowState.markerList);
  screenBackend().clearView(viewMapping.box);
}

void publishReadout() {
  ReadoutMapping m;
  {
    DrawingLock lock;
    m.inverseCtm = inverseCtm;
    m.view = viewMapping;
    m.digitsX = windowState.readoutDigitsX;
    m.digitsY = windowState.readoutDigitsY;
    m.axesCoords = currentState.axesCoords != 0;
    m.hasAxes = windowState.readoutAxes || currentState.currentAxes;
  }
  m.relativeReadout = windowState.relativeReadout;
  m.coordMatchToggle = windowState.coordMatchToggle;
  std::lock_guard<std::mutex> guard(windowState.viewLock);
  windowState.published = m;
}

ReadoutMapping readoutSnapshot() {
  std::lock_guard<std::mutex> guard(windowState.viewLock);
  return windowState.published;
}

}  // namespace kurvo
