/*
 * Turns segments, paths, areas and clips into calls on a presentation space and, where hits are
 * wanted, records their geometry in the hit grid under the current item. Wide segments gather in
 * one open path, which is stroked at an end cap or when other drawing needs the space, so methods
 * that start something else call closeOpenPolyline first. Areas and clip paths run as a begin,
 * emitPathSegment for the pieces, then an end. Whether their outline is collected for the grid is
 * decided at the begin and holds until the end.
 */
#include "screen_backend/screen_backend.h"

#include <algorithm>
#include <cmath>

#include "graphics/painting.h"
#include "graphics/state.h"
#include "graphics/view.h"

namespace kurvo {

namespace {

// roundHalfToZero of a held coordinate, worked out in whole numbers (a held coordinate
// fits them): every point drawn goes through it, and the comparisons then add up instead
// of branching, which the fractions of a long recording's points would guess wrong half
// the time.
int32_t roundedCoordinate(double v) {
  const double held = heldCoordinate(v);
  // The cast cuts toward zero, so an exact half adds nothing: 2.5 gives 2, 2.7 gives 2 + 1 = 3,
  // and -2.7 gives -2 - 1 = -3.
  const auto whole = int32_t(held);
  const double fraction = held - whole;  // exact
  return whole + int32_t(fraction > 0.5) - int32_t(fraction < -0.5);
}

GpiPoint rounded(DevicePoint p) { return {roundedCoordinate(p.x), roundedCoordinate(p.y)}; }

GpiPoint truncated(DevicePoint p) {
  return {int32_t(std::trunc(heldCoordinate(p.x))), int32_t(std::trunc(heldCoordinate(p.y)))};
}

// Join codes fall to the default too: a polyline whose first piece was cut away starts at a join
// and gets a flat end.
LineEnd lineEnd(uint8_t code) {
  switch (code) {
    case CODE_ROUND:
      return LineEnd::Round;
    case CODE_SQUARE:
      return LineEnd::Square;
    default:
      return LineEnd::Flat;
  }
}

LineJoin lineJoin(uint8_t code) {
  switch (code) {
    case CODE_ROUND_JOIN:
      return LineJoin::Round;
    case CODE_BEVEL:
      return LineJoin::Bevel;
    default:
      return LineJoin::Mitre;
  }
}

GpiFillRule gpiRule(FillRule rule) {
  return rule == FILL_EVEN_ODD ? GpiFillRule::Alternate : GpiFillRule::Winding;
}

}  // namespace

ScreenBackend::ScreenBackend(PresentationSpace& space, const ColourTable& colours)
    : space_(&space), colours_(colours) {
  space_->loadColourTable(colours_);
}

// An open polyline is forgotten, not stroked: its path was begun on the old space, and ending it
// on the new one would match no beginPath there.
void ScreenBackend::setPresentationSpace(PresentationSpace& space) {
  space_ = &space;
  polylineOpen_ = false;
  space_->loadColourTable(colours_);
}

// A negative colour draws nothing and leaves any open polyline open. The rounded width makes the
// choice: 1.5 becomes 1 and is thin, 1.6 becomes 2 and is wide. The start is worked out first,
// because roundedEnd overwrites the end that roundedStart compares with.
void ScreenBackend::drawSegment(const SegmentRecord& segment) {
  if (segment.colour < 0) return;
  int width = int(roundHalfToZero(segment.width));
  GpiPoint start = roundedStart(segment.start);
  if (width > 1) {
    drawWideSegment(segment, start, roundedEnd(drawnEnd(segment)), width);
  } else {
    drawThinSegment(segment, start, roundedEnd(segment.end));
  }
}

// A segment mostly starts where the last one ended.
GpiPoint ScreenBackend::roundedStart(DevicePoint p) const {
  return p.x == lastEnd_.x && p.y == lastEnd_.y ? lastEndRounded_ : rounded(p);
}

// Keeps the unrounded end beside its rounding for roundedStart. lastEnd_ begins as NaN, which
// equals nothing, so the first start is rounded afresh.
GpiPoint ScreenBackend::roundedEnd(DevicePoint p) {
  lastEnd_ = p;
  lastEndRounded_ = rounded(p);
  return lastEndRounded_;
}

void ScreenBackend::drawWideSegment(const SegmentRecord& segment, GpiPoint start, GpiPoint end,
                                    int width) {
  if (segment.full && recordsHits()) recordQuadrilateral(segment);
  // A join with no polyline open (its first piece was cut away) starts one.
  if (isCap(segment.startCode) || !polylineOpen_) openPolyline(segment, start, width);
  space_->line(end);
  if (isCap(segment.endCode)) {
    space_->endPath();
    space_->strokePath();
    polylineOpen_ = false;
  }
}

void ScreenBackend::openPolyline(const SegmentRecord& segment, GpiPoint start, int width) {
  closeOpenPolyline();
  space_->setGeometricLineWidth(width);
  space_->setAreaAttrs(segment.colour, Mix::Overpaint);
  space_->setLineEnd(lineEnd(segment.startCode));
  // The join comes from the first piece's end code and serves the whole path; later pieces only
  // add lines.
  if (!isCap(segment.endCode)) space_->setLineJoin(lineJoin(segment.endCode));
  space_->beginPath();
  space_->move(start);
  polylineOpen_ = true;
}

void ScreenBackend::closeOpenPolyline() {
  if (!polylineOpen_) return;
  space_->endPath();
  space_->strokePath();
  polylineOpen_ = false;
}

// The outline of the area a wide piece covers: the piece shifted by half the
// width to either side.
void ScreenBackend::recordQuadrilateral(const SegmentRecord& segment) {
  double length = pieceLength(segment);
  // A piece without length has no direction to shift along, and the division below would fail.
  if (length == 0) return;
  // The piece's direction turned a quarter and scaled to half the width: from (0, 0) to (10, 0) at
  // width 4, half is 0.2 and the shift (0, 2). The corners run (0, 2), (10, 2), (10, -2), (0, -2),
  // which makes 0-1 and 2-3 the long sides the grid expects.
  double half = segment.width / 2 / length;
  double nx = -(segment.end.y - segment.start.y) * half;
  double ny = (segment.end.x - segment.start.x) * half;
  DevicePoint s = segment.start, e = segment.end;
  GpiPoint corners[4] = {rounded({s.x + nx, s.y + ny}), rounded({e.x + nx, e.y + ny}),
                         rounded({e.x - nx, e.y - ny}), rounded({s.x - nx, s.y - ny})};
  // Up to two pixels wide, the long sides' cells hold all of it.
  grid_.recordQuadrilateral(corners, current_, segment.width > 2);
}

void ScreenBackend::drawThinSegment(const SegmentRecord& segment, GpiPoint start, GpiPoint end) {
  closeOpenPolyline();
  space_->setLineAttrs(segment.colour, Mix::Overpaint);
  // A piece that is not full still strokes the open polyline and sets the line attributes, but
  // draws and records nothing.
  if (!segment.full) return;
  space_->move(start);
  space_->line(end);
  if (recordsHits()) grid_.recordLine(start, end, current_);
}

void ScreenBackend::emitPathSegment(DevicePoint start, DevicePoint end) {
  // Taken once and kept, since both the space and the outline need the same answer.
  bool newSubpath = takeNewSubpath();
  GpiPoint from = rounded(start), to = rounded(end);
  if (newSubpath) space_->move(from);
  space_->line(to);
  if (outlineWanted_) addToOutline(newSubpath, from, to);
  if (recordsHits()) grid_.recordLine(truncated(start), truncated(end), current_);
}

bool ScreenBackend::recordsHits() const { return hitsWanted_ && hitRecordingOn(); }

// A clip path counts for the hit grid when it clips the screen (not a printer's page).
bool ScreenBackend::clipsScreen() const {
  return hitsWanted_ && currentState.outputMode == OUTPUT_SCREEN;
}

// Clears the edges even when none are wanted, so those of an earlier area cannot reach the next
// one.
void ScreenBackend::beginOutline(bool wanted) {
  outlineWanted_ = wanted;
  outline_.clear();
}

// A piece goes on from the current point, as the presentation space draws it.
void ScreenBackend::addToOutline(bool newSubpath, GpiPoint start, GpiPoint end) {
  if (newSubpath || outline_.empty()) {
    closedOutline();
    outlineStart_ = outlinePoint_ = start;
  }
  // The edge starts at the last end rather than at `start`, so the outline has no gap if the two
  // differ.
  outline_.push_back({outlinePoint_, end, current_});
  outlinePoint_ = end;
}

std::span<const HitGrid::Edge> ScreenBackend::closedOutline() {
  // Two pieces (0,0)-(8,0) and (8,0)-(8,8) gain the edge (8,8)-(0,0). Moving the point back to the
  // start afterwards keeps a second call from adding it again. The span returned holds only until
  // outline_ next changes.
  if (!outline_.empty() && !(outlinePoint_ == outlineStart_))
    outline_.push_back({outlinePoint_, outlineStart_, current_});
  outlinePoint_ = outlineStart_;
  return outline_;
}

void ScreenBackend::beginArea(int colour) {
  closeOpenPolyline();
  space_->setAreaAttrs(colour, Mix::Overpaint);
  space_->beginPath();
  beginOutline(recordsHits());
}

void ScreenBackend::endArea(GpiFillRule rule) {
  space_->endPath();
  space_->fillPath(rule);
  // The pieces' own cells were recorded as they were emitted; this adds the cells inside.
  if (outlineWanted_) grid_.recordArea(closedOutline(), rule == GpiFillRule::Alternate);
  outlineWanted_ = false;
}

void ScreenBackend::beginFillGroup(int colour) { beginArea(colour); }

void ScreenBackend::endFillGroup(int, FillRule rule) { endArea(gpiRule(rule)); }

void ScreenBackend::beginFilledPolygon(int colour) { beginArea(colour); }

void ScreenBackend::endFilledPolygon(int) { endArea(GpiFillRule::Alternate); }

void ScreenBackend::beginClipPath() {
  closeOpenPolyline();
  space_->beginPath();
  beginOutline(clipsScreen());
}

void ScreenBackend::endClipPath(FillRule rule) {
  space_->endPath();
  space_->setClipPath(gpiRule(rule));
  if (outlineWanted_) grid_.clipTo(closedOutline(), rule == FILL_EVEN_ODD);
  outlineWanted_ = false;
}

// The polyline is stroked first, while the clip it was drawn under still holds. Lifting a clip on
// a printer's page leaves the grid's limit alone.
void ScreenBackend::resetClip() {
  closeOpenPolyline();
  space_->resetClipPath();
  if (clipsScreen()) grid_.resetClip();
}

void ScreenBackend::clearView(const DeviceBox& box) {
  closeOpenPolyline();
  space_->setAreaAttrs(7, Mix::Overpaint);
  space_->move({box.xMin, box.yMin});
  space_->box({box.xMax, box.yMax});
}

// Exclusive-or undoes itself: the same segment drawn again in the same colour brings the old
// pixels back. Nothing is recorded in the grid.
void ScreenBackend::highlightSegment(DevicePoint start, DevicePoint end, int colour) {
  closeOpenPolyline();
  space_->setLineAttrs(colour, Mix::Xor);
  space_->setLineWidth(0);
  space_->move(rounded(start));
  space_->line(rounded(end));
}

// Suspends the clip path only on the space; the grid keeps its limit.
void ScreenBackend::liftClip() {
  closeOpenPolyline();
  space_->suspendClipPath();
}

void ScreenBackend::restoreClip() { space_->resumeClipPath(); }

}  // namespace kurvo
