// The part of the plot window's state that the graphics engine reads and
// writes: the drawing mutex, the stop request, the clear mark, the client
// box, the read-out fields and the persistent highlights.  The plot window
// drives it; before a window exists (tests, batch runs) it describes a
// default client of 800 by 1040 pixels.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

#include "graphics/display_list.h"
#include "graphics/geometry.h"
#include "graphics/view.h"

namespace kurvo {

// A drawing request that waits this long gives up when its caller may skip
// the drawing; requests that must draw keep waiting.
inline constexpr std::chrono::milliseconds kDrawingTimeout{5000};

// Recursive: its owner may request it again and releases it as often.  The
// owner is kept apart so that any thread can ask, without locking, whether
// some thread holds it.
class DrawingMutex {
 public:
  void lock();
  // False when the lock was not had within `timeout`; the caller then skips
  // what it wanted to draw and must not unlock.
  bool tryLockFor(std::chrono::milliseconds timeout);
  void unlock();
  // Waits up to `timeout` until no other thread holds the mutex, without
  // taking it; false when it is still held then.
  bool awaitRelease(std::chrono::milliseconds timeout);
  bool isOwned() const { return owner_.load() != std::thread::id(); }
  bool heldByThisThread() const { return owner_.load() == std::this_thread::get_id(); }

 private:
  void noteOwner();
  std::recursive_timed_mutex mutex_;
  std::atomic<std::thread::id> owner_{};
  int depth_ = 0;        // changed only by the owner
  bool ending_ = false;  // the observer is being told the drawing ends
};

// The client area as the window last reported it: left, bottom, width and
// height in pixels (a negative height: rows run downwards).
struct ClientBox {
  int32_t left = 0, bottom = 0, width = 800, height = 1040;
};

// The read-out mapping the window's title uses, published after a run and
// after every view change.
struct ReadoutMapping {
  Matrix inverseCtm;
  ViewMapping view;
  int32_t digitsX = 2, digitsY = 2;
  // What Coord Match works from: the script left cmatch on, and there is a
  // frame whose data coordinates it can read out in.
  bool axesCoords = false;
  bool hasAxes = false;
  bool relativeReadout = false;
  bool coordMatchToggle = false;
};

struct WindowState {
  DrawingMutex drawingMutex;
  std::atomic<bool> stopRequest{false};
  // The window is cleared before the next drawing.
  std::atomic<bool> clearMark{false};
  // Under drawingMutex:
  ClientBox clientBox;
  PagePoint deviceLowerLeft, deviceUpperRight;  // page points of the device box corners
  DisplayItem* readoutAxes = nullptr;           // the frame of the coordinate read-out
  int32_t readoutDigitsX = 2, readoutDigitsY = 2;
  Matrix cmatchCtm;        // the CTM that cmatch replaced
  DisplayList markerList;  // persistent highlights
  // The call line of code in main, noted when a page is flushed, so that
  // the window reads no script state.
  int mainLine = 0;
  // Counts every change or full redraw of the displayed picture.
  uint64_t pictureGeneration = 0;
  // The toggles that reset clears.
  std::atomic<bool> relativeReadout{false};
  std::atomic<bool> coordMatchToggle{false};
  // Guards `published`.
  std::mutex viewLock;
  ReadoutMapping published;
};

extern WindowState windowState;

// Scoped ownership of drawingMutex that waits as long as it takes.
class DrawingLock {
 public:
  DrawingLock() { windowState.drawingMutex.lock(); }
  ~DrawingLock() { windowState.drawingMutex.unlock(); }
  DrawingLock(const DrawingLock&) = delete;
  DrawingLock& operator=(const DrawingLock&) = delete;
};

// Scoped ownership that gives up after kDrawingTimeout; owns() tells.
class TimedDrawingLock {
 public:
  TimedDrawingLock() : owns_(windowState.drawingMutex.tryLockFor(kDrawingTimeout)) {}
  ~TimedDrawingLock() {
    if (owns_) windowState.drawingMutex.unlock();
  }
  TimedDrawingLock(const TimedDrawingLock&) = delete;
  TimedDrawingLock& operator=(const TimedDrawingLock&) = delete;
  bool owns() const { return owns_; }

 private:
  bool owns_;
};

// Whether any thread is drawing (holds drawingMutex); lock-free.
bool isDrawing();
// Whether the drawing in progress, if any, ends within kDrawingTimeout (a
// redraw after a resize does; printing a long picture may not).
bool drawingEndsSoon();

void clearWindowToggles();
// Paints the screen's device box in the background colour and frees the
// persistent highlights (which the clearing removed).
void clearView();
// Draws every persistent highlight once more (which removes it) and frees them.
void removeMarkers();
// Copies the inverse CTM, the view, the digits and the toggles for the
// read-out, under the view lock.
void publishReadout();
ReadoutMapping readoutSnapshot();

// The decimals the read-out shows for coordinates across `extent`: four
// significant digits, at least 2 and at most 15 decimals; 2 for an extent
// of 0 or one that is not a number.
int32_t readoutDigitsFor(double extent);

}  // namespace kurvo
