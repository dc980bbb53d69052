// The SVG back end: turns what display items draw into the elements of an
// SVG 1.1 document's body, as the PostScript back end turns them into page
// text: strokes and fills as paths with the EPS file's greys, widths, caps,
// joins and fill rules, clips as clipPath elements, each intersecting clip
// a group inside the groups of the clips before it.
//
// Device coordinates are those of the file page (0.001 pt from the page's
// lower-left corner); the document's user unit is the point, y downwards.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "graphics/backend/backend.h"

namespace kurvo {

class SvgBackend final : public Backend {
 public:
  // `write` adds text to the document; false when writing failed.
  // `pageHeight`: the page's height in device units.
  SvgBackend(std::function<bool(std::string_view)> write, double pageHeight);

  // Ends what is still open (a stroke, the clip groups) and hands on the
  // rest of the text; false when some text could not be written.
  bool finish();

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
  void setCurrentItem(const DisplayItem*) override {}
  bool allocateHitGrid(const DeviceBox&) override { return true; }
  void clearHitGrid() override {}

 private:
  void put(std::string_view text);
  void putPoint(char command, DevicePoint p);
  // The path element under way gets its next piece; the first one opens it.
  void pathTo(DevicePoint start, DevicePoint end, bool newSubpath);
  // Ends the path element under way with `attributes`; nothing when no
  // piece was added.
  void endPath(const std::string& attributes);
  void endStroke();
  void closeClipGroups();

  std::function<bool(std::string_view)> write_;
  double pageHeight_;
  std::string buffer_;
  bool failed_ = false;

  bool pathOpen_ = false;    // a path element has its first piece
  bool strokeOpen_ = false;  // a stroke goes on at the last point
  std::string strokeAttributes_;
  int lastCap_ = CODE_BUTT;
  int lastJoin_ = CODE_MITER;
  int clipCount_ = 0;   // clipPath elements written
  int clipGroups_ = 0;  // clip groups open
};

// The SVG colour of the EPS file's grey of colour index 0-7.
std::string svgGrey(int colour);

}  // namespace kurvo
