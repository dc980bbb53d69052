#include "plotwindow/picture_box.h"

#include <algorithm>

#include "graphics/other_device.h"
#include "graphics/state.h"

namespace kurvo {

namespace {

constexpr double kMargin = 20;  // points around the ink
// The part of the sheet the box is held to.
constexpr double kSheetLow = 20, kSheetRight = 590, kSheetTop = 770;

}  // namespace

PointBox sheetBoundingBox(const PsBoundingBox& ink) {
  if (ink.empty()) return kEmptyPictureBox;
  auto toPoints = [](double units) { return kPointsPerPsUnit * units + kSheetOriginPoints; };
  // Both ends are held to the sheet, so that ink beyond one edge never gives
  // a box whose left lies right of its right; ink only off the sheet is an
  // empty picture.
  double left = std::clamp(toPoints(ink.minX) - kMargin, kSheetLow, kSheetRight);
  double bottom = std::clamp(toPoints(ink.minY) - kMargin, kSheetLow, kSheetTop);
  double right = std::clamp(toPoints(ink.maxX) + kMargin, kSheetLow, kSheetRight);
  double top = std::clamp(toPoints(ink.maxY) + kMargin, kSheetLow, kSheetTop);
  PointBox points{int(left), int(bottom), int(right), int(top)};
  return points.empty() ? kEmptyPictureBox : points;
}

PointBox pictureBoundingBox() {
  PostScriptBackend ps;
  OtherDevice device;
  device.kind = DEVICE_POSTSCRIPT;
  device.outputMode = OUTPUT_POSTSCRIPT;
  device.backend = &ps;
  drawOnOtherDevice(device);
  return sheetBoundingBox(ps.boundingBox());
}

}  // namespace kurvo
