// Who shows what the drawing device painted (the plot window's image): told
// while drawPending draws, after each half of a highlight's blink, and when
// the outermost holder lets drawingMutex go.  Every call comes from the
// holder of drawingMutex and must not block.
#pragma once

#include <chrono>

namespace kurvo {

class DrawingObserver {
 public:
  virtual ~DrawingObserver() = default;
  // About every kProgressInterval while a long drawing goes on.
  virtual void drawingProgress() {}
  // A highlight was drawn or taken away.
  virtual void highlightChanged() {}
  // The drawing ends: drawingMutex is about to be let go.
  virtual void drawingEnded() {}
};

inline constexpr std::chrono::milliseconds kProgressInterval{30};

// Installs the observer (null: none); takes drawingMutex.
void setDrawingObserver(DrawingObserver* observer);
// The installed observer or null (under drawingMutex).
DrawingObserver* drawingObserver();

}  // namespace kurvo
