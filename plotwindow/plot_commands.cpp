/*
 * Sorts the plot window's menu commands by number into routes, and does the work behind Reset,
 * Redraw, Stop draw and the help topics. A caller asks plotCommandRoute first, acts on the route,
 * then asks focusesEditorAfter whether the editor gets the focus. resetPlot keeps the engine lock
 * to its end but the drawing lock only while it replaces the graphics state.
 */
#include "plotwindow/plot_commands.h"

#include <mutex>

#include "graphics/pages.h"
#include "graphics/painting.h"
#include "graphics/state.h"
#include "graphics/window_state.h"
#include "platform/window_services.h"
#include "plot/data_sets.h"
#include "plot/helpfile.h"
#include "plotwindow/readout.h"
#include "plotwindow/views.h"
#include "script/runner.h"

namespace kurvo {

namespace {

constexpr PlotMenuItem kPlotMenu[] = {
    {"Misc", 506, "~Redraw", CMD_REDRAW},
    {"Misc", 506, "~Stop draw", CMD_STOP_DRAW},
    {"Misc", 506, "R~eset", CMD_RESET},
    {"Misc", 506, "Coord ~Match", CMD_COORD_MATCH},
    {"Misc", 506, "Relative ~Coords", CMD_RELATIVE_COORDS},
    {"Zoom", 505, "~Box Zoom", CMD_BOX_ZOOM},
    {"Zoom", 505, "~Undo Zoom", CMD_UNDO_ZOOM},
    {"Zoom", 505, "~Save View", CMD_SAVE_VIEW},
    {"Zoom", 505, "~Rest View", CMD_REST_VIEW},
    {"Help", 507, "~Help", CMD_HELP},
    {"Help", 507, "~Product Info", CMD_PRODUCT_INFO},
};

}  // namespace

std::span<const PlotMenuItem> plotMenuItems() { return kPlotMenu; }

PlotCommandRoute plotCommandRoute(int command) {
  using R = PlotCommandRoute;
  // Keyword ids are group * 1000 + index, so 2003 is index 3 of group 2, well above the fixed menu
  // numbers.
  if (command >= 1000) return R::KEYWORD;
  // 318, 321 and 333 lie outside these numbers and reach the switch below.
  if (command == 311 || (command >= 323 && command <= 332)) return R::EDITOR_FRAME;
  switch (command) {
    case CMD_PRINT:
      return R::PRINT;
    case CMD_EPS_FILE:
      return R::EPS_FILE;
    case CMD_PRODUCT_INFO:
    case CMD_HELP:
      return R::HELP_TOPIC;
    case CMD_UNDO_ZOOM:
    case CMD_COORD_MATCH:
    case CMD_RELATIVE_COORDS:
    case CMD_BOX_ZOOM:
    case CMD_SAVE_VIEW:
    case CMD_REST_VIEW:
      return R::VIEW;
    case CMD_REDRAW:
      return R::REDRAW;
    case CMD_RESET:
      return R::RESET;
    case CMD_STOP_DRAW:
      return R::STOP_DRAW;
    default:
      return R::DEFAULT;
  }
}

const char* plotHelpTopic(int command) {
  return command == CMD_PRODUCT_INFO ? "product_info" : "general";
}

// Both ends count, so 610 gives true; a keyword id such as 1004 gives false.
bool focusesEditorAfter(int command) { return command >= 311 && command <= 610; }

void showHelpTopic(const std::string& name, bool reportMissing) {
  Message problem;
  int topic = lookupHelp(name.c_str(), problem);
  // A negative topic skips the read, so a failed lookup and a failed read both end in the null
  // test below.
  LineRecord* lines = topic >= 0 ? readHelpTopic(topic, problem) : nullptr;
  if (lines) {
    showHelpText(lines);
    freeLines(lines);
  } else if (reportMissing) {
    windows::message(problem);
  }
}

std::string resetPlot() {
  // Only tries the lock: waiting would hold up the calling thread until the script ends.
  std::unique_lock<std::recursive_mutex> engine(engineLock, std::try_to_lock);
  if (!engine.owns_lock()) return "script is running";
  ZoomFactors zoom;
  {
    // The redraw reads the state being replaced.
    DrawingLock lock;
    resetGraphics();
    clearView();
    requestFullReset();
    setAlwaysLoad(true);
    clearLists();
    // Copied while the lock is held, because baseView runs after its release.
    zoom = viewState.baseZoom;
  }
  baseView(zoom);
  windows::scrollBarsChanged();
  setRefPoint({0, 0});
  return {};
}

void redrawPlot() {
  removeMarkers();
  windows::viewChanged();
}

// Raises a flag and returns at once, without waiting for the drawing to end.
void stopDrawing() { windowState.stopRequest = true; }

}  // namespace kurvo
