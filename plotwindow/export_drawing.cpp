#include "plotwindow/export_drawing.h"

#include <algorithm>

#include "graphics/pages.h"
#include "graphics/state.h"
#include "graphics/window_state.h"

namespace kurvo {

namespace {

constexpr double kMargin = 20;    // points around the ink
constexpr double kSheetLow = 20;  // the sheet's extent the box is held to
constexpr double kSheetRight = 590, kSheetTop = 770;

}  // namespace

void drawForExport(Backend& backend, const std::function<void()>& selectFileDevice) {
  DrawingLock lock;
  ViewMapping screenView = viewMapping;
  PagePoint lowerLeft = windowState.deviceLowerLeft, upperRight = windowState.deviceUpperRight;
  selectFileDevice();
  currentState.outputMode = OUTPUT_POSTSCRIPT;
  setAllStates(STATE_TO_DRAW);
  setDrawingBackend(&backend);
  drawPending();
  setDrawingBackend(nullptr);
  currentState.outputMode = OUTPUT_SCREEN;
  viewMapping = screenView;
  windowState.deviceLowerLeft = lowerLeft;
  windowState.deviceUpperRight = upperRight;
  setAllStates(STATE_TO_DRAW);
  windowState.clearMark = true;
}

PointBox sheetBoundingBox(const PsBoundingBox& box, double reach) {
  if (box.empty()) return {};
  auto toPoints = [](double units) { return kPointsPerPsUnit * units + kSheetOriginPoints; };
  // Both ends are held to the sheet, so that ink beyond one edge never gives
  // a box whose left lies right of its right; ink only off the sheet is an
  // empty picture.
  double left = std::clamp(toPoints(box.minX - reach) - kMargin, kSheetLow, kSheetRight);
  double bottom = std::clamp(toPoints(box.minY - reach) - kMargin, kSheetLow, kSheetTop);
  double right = std::clamp(toPoints(box.maxX + reach) + kMargin, kSheetLow, kSheetRight);
  double top = std::clamp(toPoints(box.maxY + reach) + kMargin, kSheetLow, kSheetTop);
  PointBox points{int(left), int(bottom), int(right), int(top)};
  return points.empty() ? PointBox{} : points;
}

PointBox pictureBoundingBox() {
  PostScriptBackend ps;
  drawForExport(ps, [] { selectDevice(DEVICE_POSTSCRIPT); });
  return sheetBoundingBox(ps.boundingBox(), ps.strokeReach());
}

}  // namespace kurvo
