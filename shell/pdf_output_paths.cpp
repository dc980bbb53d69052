/*
 * Thins out the lines of a path on their way to another presentation space. Inside a path bracket
 * line() holds back the latest end point and moves it along while the direction stays the same; a
 * turn passes it on. The calls that end a figure or use the path flush first, so the target gets
 * the held line before them.
 */
#include "shell/pdf_output_paths.h"

#include <cstdint>

namespace kurvo {

namespace {

// Whether b -> c goes on from a -> b in the same direction (a != b, b != c).
bool continuesStraight(GpiPoint a, GpiPoint b, GpiPoint c) {
  // Parallel when the cross products agree, forward when the dot product is positive. From (0,0)
  // over (0,5), going on to (0,9) gives 20 and is straight; going back to (0,2) gives -15 and is a
  // turn. The 64-bit type keeps the products from overflowing int.
  int64_t ux = int64_t{b.x} - a.x, uy = int64_t{b.y} - a.y;
  int64_t vx = int64_t{c.x} - b.x, vy = int64_t{c.y} - b.y;
  return ux * vy == uy * vx && ux * vx + uy * vy > 0;
}

}  // namespace

void StraightRunSpace::flush() {
  if (holding_) {
    target_.line(held_);
    passed_ = held_;
    moved_ = true;
  } else if (standingLine_ && !moved_) {
    target_.line(passed_);
  }
  holding_ = standingLine_ = false;
}

bool StraightRunSpace::beginDrawing() { return target_.beginDrawing(); }

void StraightRunSpace::endDrawing() {
  flush();
  inPath_ = false;
  target_.endDrawing();
}

void StraightRunSpace::loadColourTable(const ColourTable& table) { target_.loadColourTable(table); }

void StraightRunSpace::setLineAttrs(int colour, Mix mix) { target_.setLineAttrs(colour, mix); }

void StraightRunSpace::setAreaAttrs(int colour, Mix mix) { target_.setAreaAttrs(colour, mix); }

void StraightRunSpace::setLineWidth(int width) { target_.setLineWidth(width); }

void StraightRunSpace::setGeometricLineWidth(int width) { target_.setGeometricLineWidth(width); }

void StraightRunSpace::setLineEnd(LineEnd end) { target_.setLineEnd(end); }

void StraightRunSpace::setLineJoin(LineJoin join) { target_.setLineJoin(join); }

void StraightRunSpace::beginPath() {
  flush();
  inPath_ = true;
  moved_ = false;
  target_.beginPath();
}

void StraightRunSpace::endPath() {
  flush();
  inPath_ = false;
  target_.endPath();
}

void StraightRunSpace::move(GpiPoint to) {
  flush();
  passed_ = to;
  moved_ = false;
  target_.move(to);
}

void StraightRunSpace::line(GpiPoint to) {
  // Outside a path nothing is held back, but the position is still noted as the start for a path
  // that follows.
  if (!inPath_) {
    passed_ = to;
    target_.line(to);
    return;
  }
  if (!holding_) {
    if (to == passed_) {
      standingLine_ = true;
    } else {
      held_ = to;
      holding_ = true;
      standingLine_ = false;
    }
    return;
  }
  // Dropping a repeated point also keeps the condition b != c of continuesStraight.
  if (to == held_) return;
  // Move to (0,0), then lines to (0,3), (0,7) and (4,7): the third line turns, so the target gets
  // one line to (0,7), and (4,7) is now held.
  if (!continuesStraight(passed_, held_, to)) {
    target_.line(held_);
    passed_ = held_;
    moved_ = true;
  }
  held_ = to;
}

void StraightRunSpace::strokePath() {
  flush();
  target_.strokePath();
}

void StraightRunSpace::fillPath(GpiFillRule rule) {
  flush();
  target_.fillPath(rule);
}

void StraightRunSpace::setClipPath(GpiFillRule rule) {
  flush();
  target_.setClipPath(rule);
}

void StraightRunSpace::resetClipPath() {
  flush();
  target_.resetClipPath();
}

void StraightRunSpace::suspendClipPath() {
  flush();
  target_.suspendClipPath();
}

void StraightRunSpace::resumeClipPath() {
  flush();
  target_.resumeClipPath();
}

void StraightRunSpace::box(GpiPoint corner) {
  flush();
  moved_ = false;
  target_.box(corner);
}

}  // namespace kurvo
