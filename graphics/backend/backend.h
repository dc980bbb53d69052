// The back-end interface: what display items hand to a device when they
// draw.  The screen and PostScript devices implement it; batch runs draw
// through a back end that draws nothing, and tests through one that records.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "graphics/geometry.h"

namespace kurvo {

class DisplayItem;

// The device box: integer device coordinates, inclusive.
struct DeviceBox {
  int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

// Codes at the start and end of a segment: caps 0-2 end a polyline, joins
// 3-5 continue it into the next segment.
inline constexpr uint8_t CODE_BUTT = 0;
inline constexpr uint8_t CODE_ROUND = 1;
inline constexpr uint8_t CODE_SQUARE = 2;
inline constexpr uint8_t CODE_MITER = 3;
inline constexpr uint8_t CODE_ROUND_JOIN = 4;
inline constexpr uint8_t CODE_BEVEL = 5;

// Whether an end code is a cap (the line ends there) rather than a join.
constexpr bool isCap(uint8_t code) { return code < CODE_MITER; }

// One piece of a stroked line, in device units.
struct SegmentRecord {
  DevicePoint start;
  DevicePoint end;
  // The device length of the piece; negative when nobody has worked it out
  // yet (pieceLength does): most back ends never need it.
  double length = -1;
  double width = 0;   // line width in device units
  int8_t colour = 0;  // -1 draws nothing
  uint8_t startCode = 0;
  uint8_t endCode = 0;
  // 1: the whole piece; 0: only a stub two device units long from the start.
  bool full = true;
};

// The device length of a piece.
inline double pieceLength(const SegmentRecord& s) {
  return s.length >= 0 ? s.length : std::hypot(s.end.x - s.start.x, s.end.y - s.start.y);
}

// Where the drawn piece of a segment ends: at its end, or for a stub two
// device units from its start.
inline DevicePoint drawnEnd(const SegmentRecord& s) {
  if (s.full) return s.end;
  double length = pieceLength(s);
  if (length == 0) return s.end;
  return {s.start.x + (s.end.x - s.start.x) / length * 2.0,
          s.start.y + (s.end.y - s.start.y) / length * 2.0};
}

// Device coordinates are held to this, so that far-away path points still
// fit what a back end can write (screen integers, PostScript reals); nothing
// out there shows.
inline constexpr double kCoordinateLimit = 1 << 30;

inline double heldCoordinate(double v) {
  if (std::isnan(v)) return 0;
  return std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

// Fill rules of areas and clips.
enum FillRule : int { FILL_WINDING = 0, FILL_EVEN_ODD = 1 };

class Backend {
 public:
  virtual ~Backend() = default;

  // A piece of a stroked line.
  virtual void drawSegment(const SegmentRecord& segment) = 0;
  // Whether what is handed to it leaves no trace, so that pending items
  // need only be marked drawn.
  virtual bool drawsNothing() const { return false; }

  // Area paths (fill groups, filled glyphs, clip paths).  The next piece
  // after the new-subpath mark starts a new subpath with a move; the back
  // end takes the mark with takeNewSubpath().
  void markNewSubpath() { newSubpath_ = true; }
  virtual void emitPathSegment(DevicePoint start, DevicePoint end) = 0;

  // A fill group: the members' path pieces between begin and end, filled
  // with the colour (7 when erasing) by the rule.
  virtual void beginFillGroup(int colour) = 0;
  virtual void endFillGroup(int colour, FillRule rule) = 0;
  // A filled glyph or symbol: its edges between begin and end.
  virtual void beginFilledPolygon(int colour) = 0;
  virtual void endFilledPolygon(int colour) = 0;
  // A clip path: its pieces between begin and end, intersected with the
  // device clip by the rule.
  virtual void beginClipPath() = 0;
  virtual void endClipPath(FillRule rule) = 0;
  virtual void resetClip() = 0;

  // Paints the device box in the background colour.
  virtual void clearView(const DeviceBox& box) = 0;
  // A thin exclusive-or line (colour 8) already cut to the device box;
  // drawing it twice restores the picture.
  virtual void highlightSegment(DevicePoint start, DevicePoint end, int colour) = 0;
  // Highlights reach the whole device from liftClip until restoreClip puts
  // the clip back as it was; a device without highlights keeps its clip.
  virtual void liftClip() {}
  virtual void restoreClip() {}

  // The item that following pieces belong to (none: null), for the hit grid.
  virtual void setCurrentItem(const DisplayItem* item) = 0;
  // The hit grid for a device box; false when it cannot be allocated.
  virtual bool allocateHitGrid(const DeviceBox& box) = 0;
  virtual void clearHitGrid() = 0;

 protected:
  bool takeNewSubpath() {
    bool mark = newSubpath_;
    newSubpath_ = false;
    return mark;
  }

 private:
  bool newSubpath_ = false;
};

// The back end that draws nothing: batch runs without a window, and the
// `--png` run whose picture is drawn afresh once it has ended.
class NullBackend final : public Backend {
 public:
  void drawSegment(const SegmentRecord&) override {}
  bool drawsNothing() const override { return true; }
  void emitPathSegment(DevicePoint, DevicePoint) override { takeNewSubpath(); }
  void beginFillGroup(int) override {}
  void endFillGroup(int, FillRule) override {}
  void beginFilledPolygon(int) override {}
  void endFilledPolygon(int) override {}
  void beginClipPath() override {}
  void endClipPath(FillRule) override {}
  void resetClip() override {}
  void clearView(const DeviceBox&) override {}
  void highlightSegment(DevicePoint, DevicePoint, int) override {}
  void setCurrentItem(const DisplayItem*) override {}
  bool allocateHitGrid(const DeviceBox&) override { return true; }
  void clearHitGrid() override {}
};

// The screen device (the plot window's presentation space; the back end
// that draws nothing until a window exists) and the device items draw on
// (the screen, or the PostScript writer while it runs).  Both are changed
// and used only under drawingMutex.
Backend& screenBackend();
Backend& drawingBackend();
// Null selects the back end that draws nothing.
void setScreenBackend(Backend* backend);
// Null draws on the screen device again.
void setDrawingBackend(Backend* backend);

}  // namespace kurvo
