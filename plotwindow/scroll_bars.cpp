/*
 * Turns scroll actions into view pans and a view back into thumb and position, working in client
 * pixels counted from the page's lower or left edge. A scroll message takes a locked snapshot of
 * zoom and origin, gets a clamped step from it and pans by that step in page units. The bar's
 * state comes instead from the published view, without that lock.
 */
#include "plotwindow/scroll_bars.h"

#include "graphics/view.h"
#include "graphics/window_state.h"
#include "plotwindow/views.h"

namespace kurvo {

namespace {

// Pixels moved by a line and by a page of the bar.
constexpr int kLineStep = 10;
constexpr int kPageStep = 100;

double pageExtent(const PlotScrollAxis& axis) { return axis.vertical ? kPageHeight : kPageWidth; }

// A view as large as the page or larger has nothing to pan over.
bool canPan(const PlotScrollAxis& axis) { return axis.zoom > 1.0 && scrollRange(axis) > 0; }

PlotScrollAxis axisNow(bool vertical, int extent) {
  PlotScrollAxis axis;
  axis.vertical = vertical;
  axis.extent = extent;
  DrawingLock lock;
  axis.zoom = vertical ? viewState.zoomY : viewState.zoomX;
  axis.origin = vertical ? viewMapping.y0 : viewMapping.x0;
  return axis;
}

}  // namespace

int scrollRange(const PlotScrollAxis& axis) { return int(axis.extent * (1 - 1 / axis.zoom)); }

int scrollPosition(const PlotScrollAxis& axis) {
  int range = scrollRange(axis);
  // Returning here also keeps zoom 1 from dividing by zero below.
  if (axis.zoom <= 1.0 || range <= 0) return 0;
  // With extent 800, zoom 2 and origin 5 on the 20-wide page, this is 5 / 10 * 400 = 200.
  return int(axis.origin / (pageExtent(axis) * (1 - 1 / axis.zoom)) * range);
}

int scrollStep(const PlotScrollAxis& axis, ScrollAction action, int sliderPosition) {
  if (!canPan(axis)) return 0;
  int range = scrollRange(axis), at = scrollPosition(axis);
  // Up on a vertical bar moves the view up the page.
  int forward = axis.vertical ? -1 : 1;
  int step = 0;
  switch (action) {
    case ScrollAction::LINE_BACK:
      step = -forward * kLineStep;
      break;
    case ScrollAction::LINE_FORWARD:
      step = forward * kLineStep;
      break;
    case ScrollAction::PAGE_BACK:
      step = -forward * kPageStep;
      break;
    case ScrollAction::PAGE_FORWARD:
      step = forward * kPageStep;
      break;
    case ScrollAction::SLIDER_POSITION:
      // A vertical slider counts from the top but the position from the bottom: range 400, slider
      // 100 and position 200 give 100 upwards.
      step = axis.vertical ? range - sliderPosition - at : sliderPosition - at;
      break;
    default:
      return 0;
  }
  // Shortens a step that would leave the page: 100 from 350 in a range of 400 becomes 50.
  if (at + step < 0)
    step = -at;
  else if (at + step > range)
    step = range - at;
  return step;
}

ScrollBarState plotScrollBar(const PlotScrollAxis& axis) {
  ScrollBarState bar;
  if (axis.zoom > 1.0) {
    bar.thumb = int(axis.extent / axis.zoom);
    bar.rangeMax = axis.extent - bar.thumb;
    int at = scrollPosition(axis);
    bar.position = axis.vertical ? bar.rangeMax - at : at;
  } else {
    bar.thumb = bar.rangeMax = axis.extent;
    bar.position = axis.vertical ? axis.extent : 0;
  }
  return bar;
}

std::optional<int> scrollPlot(bool vertical, ScrollAction action, int sliderPosition, int extent) {
  // Asked before anything waits for the drawing.
  if (isDrawing()) return std::nullopt;
  PlotScrollAxis axis = axisNow(vertical, extent);
  int step = scrollStep(axis, action, sliderPosition);
  if (step == 0) return std::nullopt;
  int at = scrollPosition(axis) + step;
  // Pixels become page units here: 100 of 800 pixels across a 20-wide page move the view 2.5.
  panView(step * pageExtent(axis) / extent, vertical ? 3 : 1);
  return vertical ? scrollRange(axis) - at : at;
}

ScrollBarState plotScrollBarNow(bool vertical) {
  // The zoom factor of a direction is the page's extent over the view's.
  ViewMapping v = readoutSnapshot().view;
  PlotScrollAxis axis;
  axis.vertical = vertical;
  // The box's limits are both inside it, hence the added pixel.
  axis.extent = 1 + (vertical ? v.box.yMax - v.box.yMin : v.box.xMax - v.box.xMin);
  axis.zoom = vertical ? kPageHeight / (v.y1 - v.y0) : kPageWidth / (v.x1 - v.x0);
  axis.origin = vertical ? v.y0 : v.x0;
  return plotScrollBar(axis);
}

}  // namespace kurvo
