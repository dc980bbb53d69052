#include "graphics/backend/postscript_backend.h"

#include <algorithm>
#include <cmath>

#include "graphics/backend/number_text.h"
#include "script/builtins.h"

namespace kurvo {

namespace {

const double greyLevels[8] = {0.0, 0.15, 0.6, 0.75, 0.25, 0.4, 0.85, 1.0};

std::string number(double v) {
  char text[32];
  return std::string(text, putNumber(text, v));
}

std::optional<DevicePoint> unitDirection(DevicePoint from, DevicePoint to) {
  double dx = to.x - from.x, dy = to.y - from.y;
  double length = std::sqrt(dx * dx + dy * dy);  // the points are held: no overflow
  if (!(length > 0)) return std::nullopt;
  return DevicePoint{dx / length, dy / length};
}

}  // namespace

double greyLevel(int colour) {
  if (colour < 0 || colour > 7) return 0.0;
  return greyLevels[colour];
}

PostScriptBackend::PostScriptBackend(std::function<bool(std::string_view)> appendLine)
    : append_(std::move(appendLine)) {}

bool PostScriptBackend::put(std::string_view line) {
  if (!append_) return true;
  if (failed_) return false;
  if (!append_(line)) failed_ = true;
  return !failed_;
}

bool PostScriptBackend::putPoint(DevicePoint p, const char* op) {
  if (!append_) return true;
  char line[96];
  char* at = putNumber(line, p.x);
  *at++ = ' ';
  at = putNumber(at, p.y);
  *at++ = ' ';
  for (const char* o = op; *o;) *at++ = *o++;
  return put(std::string_view(line, size_t(at - line)));
}

bool PostScriptBackend::setGrey(int colour) {
  if (colour == lastGrey_) return true;
  lastGrey_ = colour;
  return put(number(greyLevel(colour)) + " g");
}

bool PostScriptBackend::resetState() {
  lastGrey_ = 0;
  lastCap_ = 0;
  lastJoin_ = 0;
  lastWidth_ = 1.0;
  strokeOpen_ = false;
  lastDirection_.reset();
  anyFailed_ = anyFailed_ || failed_;
  failed_ = false;
  return put(formatInCLocale(64, "%g w %d j %d c 0 0 m", 1.0, 0, 0));
}

void PostScriptBackend::addStrokeInk(DevicePoint start, DevicePoint end, bool opens, bool ends) {
  double half = std::fabs(lastWidth_) / 2;
  double farthest = half * std::sqrt(2.0);  // a square cap's corner
  std::optional<DevicePoint> direction = unitDirection(start, end);
  // Only the part of the piece near the clip in force can show; where it is
  // cut, its end adds no cap or join.
  DevicePoint from = start, to = end;
  bool shows = true;
  if (auto near = ink_.clipBox(farthest)) shows = clipSegmentToBox(from, to, *near);
  bool cutAtStart = from.x != start.x || from.y != start.y;
  bool cutAtEnd = to.x != end.x || to.y != end.y;
  ink_.beginShape();
  if (shows && !direction) {
    // A dot: a round or square cap around the point.
    ink_.addToShape(start, lastCap_ == CODE_SQUARE ? farthest : half);
  } else if (shows) {
    // The piece's own rectangle, then what its ends add: round caps and
    // round joins a disc, square caps half a width more along the line.
    DevicePoint along{direction->x * half, direction->y * half};
    DevicePoint across{-along.y, along.x};
    auto addEnd = [&](DevicePoint p, bool cut, bool cap, double outwards) {
      bool round =
          !cut && (cap ? lastCap_ == CODE_ROUND : lastJoin_ == CODE_ROUND_JOIN - CODE_MITER);
      double beyond = !cut && cap && lastCap_ == CODE_SQUARE ? outwards : 0;
      DevicePoint base{p.x + along.x * beyond, p.y + along.y * beyond};
      ink_.addToShape({base.x + across.x, base.y + across.y});
      ink_.addToShape({base.x - across.x, base.y - across.y});
      if (round) ink_.addToShape(p, half);
    };
    addEnd(from, cutAtStart, opens, -1);
    addEnd(to, cutAtEnd, ends, 1);
  }
  // Only mitre joins (PostScript's join 0) reach farther; a piece of no
  // length turns nothing.
  // A tip within the box already there adds nothing: the common case of a
  // long polyline's gentle turns.
  if (!opens && lastJoin_ == 0 && lastDirection_ && direction &&
      !mitreWithin(*lastDirection_, *direction, half, ink_.roomAround(start)))
    if (auto tip = mitreTip(start, *lastDirection_, *direction, half)) ink_.addToShape(*tip);
  ink_.endShape();
  if (direction) lastDirection_ = direction;
  if (ends) lastDirection_.reset();
}

void PostScriptBackend::drawSegment(const SegmentRecord& segment) {
  if (segment.colour < 0) return;
  DevicePoint start = segment.start, end = drawnEnd(segment);
  start = {heldCoordinate(start.x), heldCoordinate(start.y)};
  end = {heldCoordinate(end.x), heldCoordinate(end.y)};
  // A join with no stroke open (the piece before it was cut away and ended
  // its stroke) starts one.
  bool opens = isCap(segment.startCode) || !strokeOpen_;
  if (opens) {
    if (!setGrey(segment.colour)) return;
    if (isCap(segment.startCode) && segment.startCode != lastCap_) {
      lastCap_ = segment.startCode;
      if (!put(formatInCLocale(16, "%d c", lastCap_))) return;
    }
    if (segment.width != lastWidth_) {
      lastWidth_ = segment.width;
      if (!put(number(lastWidth_) + " w")) return;
    }
    if (!isCap(segment.endCode) && segment.endCode - CODE_MITER != lastJoin_) {
      lastJoin_ = segment.endCode - CODE_MITER;
      if (!put(formatInCLocale(16, "%d j", lastJoin_))) return;
    }
    if (!putPoint(start, "m")) return;
    strokeOpen_ = true;
    lastDirection_.reset();
  }
  strokeOpen_ = !isCap(segment.endCode);
  if (putPoint(end, strokeOpen_ ? "l" : "l s")) addStrokeInk(start, end, opens, !strokeOpen_);
}

void PostScriptBackend::emitPathSegment(DevicePoint start, DevicePoint end) {
  start = {heldCoordinate(start.x), heldCoordinate(start.y)};
  end = {heldCoordinate(end.x), heldCoordinate(end.y)};
  bool opens = takeNewSubpath();
  if (opens && !putPoint(start, "m")) return;
  if (!putPoint(end, "l")) return;
  // A clip path's pieces are no ink; an area's are.
  for (DevicePoint p : {start, end})
    if (emittingClip_)
      ink_.addToClip(p);
    else
      ink_.addToShape(p);
}

void PostScriptBackend::beginFillGroup(int) { ink_.beginShape(); }

void PostScriptBackend::endFillGroup(int colour, FillRule rule) {
  if (setGrey(colour) && put(rule == FILL_EVEN_ODD ? "e n" : "f n")) ink_.endShape();
}

void PostScriptBackend::beginFilledPolygon(int colour) {
  ink_.beginShape();
  setGrey(colour);
}

void PostScriptBackend::endFilledPolygon(int) {
  if (put("f n")) ink_.endShape();
}

void PostScriptBackend::beginClipPath() {
  emittingClip_ = true;
  ink_.beginClip();
}

void PostScriptBackend::endClipPath(FillRule rule) {
  emittingClip_ = false;
  if (put(rule == FILL_EVEN_ODD ? "ce n" : "cl n")) ink_.endClip();
}

void PostScriptBackend::resetClip() {
  if (put("ic")) ink_.resetClip();
}

void PostScriptBackend::setCurrentItem(const DisplayItem*) {
  // A failed append cuts short only the item it happened in.
  anyFailed_ = anyFailed_ || failed_;
  failed_ = false;
}

}  // namespace kurvo
