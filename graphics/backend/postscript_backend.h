// The PostScript back end: turns what display items draw into lines of
// PostScript page-body text, using the one- and two-letter procedures of the
// EPS prolog.  Coordinates are device units of 0.1 mm.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "graphics/backend/backend.h"
#include "graphics/backend/ink_extent.h"

namespace kurvo {

class PostScriptBackend final : public Backend {
 public:
  // `appendLine` adds one line to the document; false when memory ran out.
  // Without it the back end only measures the ink.
  explicit PostScriptBackend(std::function<bool(std::string_view)> appendLine = {});

  // The writer state at the start of a page body, and its reset line
  // ("1 w 0 j 0 c 0 0 m") appended; false when the append failed.
  bool resetState();

  // The extent of the ink written, in device units: strokes with their caps
  // and the mitres of mitre joins, areas, each cut to the clip in force.
  const PsBoundingBox& boundingBox() const { return ink_.box(); }
  // Whether some item's lines could not all be appended.
  bool appendFailed() const { return anyFailed_ || failed_; }

  void drawSegment(const SegmentRecord& segment) override;
  void emitPathSegment(DevicePoint start, DevicePoint end) override;
  void beginFillGroup(int colour) override;
  void endFillGroup(int colour, FillRule rule) override;
  void beginFilledPolygon(int colour) override;
  void endFilledPolygon(int colour) override;
  void beginClipPath() override;
  void endClipPath(FillRule rule) override;
  void resetClip() override;
  void clearView(const DeviceBox&) override {}
  void highlightSegment(DevicePoint, DevicePoint, int) override {}
  void setCurrentItem(const DisplayItem* item) override;
  bool allocateHitGrid(const DeviceBox&) override { return true; }
  void clearHitGrid() override {}

 private:
  bool put(std::string_view line);
  bool putPoint(DevicePoint p, const char* op);
  bool setGrey(int colour);
  // The ink of a piece from start to end: its ends with their caps or
  // joins, and the mitre where it continues the open stroke.
  void addStrokeInk(DevicePoint start, DevicePoint end, bool opens, bool ends);

  std::function<bool(std::string_view)> append_;
  int lastGrey_ = 0;
  int lastCap_ = 0;
  int lastJoin_ = 0;
  double lastWidth_ = 1.0;
  bool strokeOpen_ = false;  // a stroke's path goes on at the last point
  bool emittingClip_ = false;
  InkExtent ink_;
  // The unit direction of the open stroke's last piece, for its next join.
  std::optional<DevicePoint> lastDirection_;
  bool failed_ = false;  // the current item's lines are cut short
  bool anyFailed_ = false;
};

// The grey of colour index 0-7 (0 black, 1 white).
double greyLevel(int colour);

}  // namespace kurvo
