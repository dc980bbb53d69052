// Scroll-bar actions as the windows receive them, and the plot window's
// scrolling: the pixel range a zoomed view can pan over, the step of each
// action, and the bars' thumbs and positions.
#pragma once

#include <optional>

namespace kurvo {

// "Back" is left on a horizontal bar and up on a vertical one.
enum class ScrollAction {
  LINE_BACK,
  LINE_FORWARD,
  PAGE_BACK,
  PAGE_FORWARD,
  SLIDER_TRACK,     // the slider is being dragged
  SLIDER_POSITION,  // the slider was let go
  OTHER,
};

struct ScrollBarState {
  int thumb = 0;
  int rangeMin = 0, rangeMax = 0;
  int position = 0;
  bool operator==(const ScrollBarState&) const = default;
};

// One bar of the plot window: `extent` pixels of client, the zoom factor of
// its direction, and the page coordinate of the client's lower (left) edge.
struct PlotScrollAxis {
  bool vertical = false;
  int extent = 0;
  double zoom = 1;
  double origin = 0;
};

// The pixels the view can pan over (R) and where it stands in them (P).
int scrollRange(const PlotScrollAxis& axis);
int scrollPosition(const PlotScrollAxis& axis);

// The step of an action in pixels, clamped to the range; 0 when it does
// nothing (tracking, an unknown action, no range to pan over).
int scrollStep(const PlotScrollAxis& axis, ScrollAction action, int sliderPosition);

ScrollBarState plotScrollBar(const PlotScrollAxis& axis);

// The window's scroll message: ignored while a picture is drawn; otherwise
// pans by the step and returns the bar's new position, or nothing when the
// view stayed.  It takes drawingMutex: the window calls it from its worker
// thread, never from the GUI thread.
std::optional<int> scrollPlot(bool vertical, ScrollAction action, int sliderPosition, int extent);
// A bar as the published view gives it; any thread, the GUI thread too.
ScrollBarState plotScrollBarNow(bool vertical);

}  // namespace kurvo
