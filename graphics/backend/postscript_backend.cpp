#include "graphics/backend/postscript_backend.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "script/builtins.h"

namespace kurvo {

namespace {

const double greyLevels[8] = {0.0, 0.15, 0.6, 0.75, 0.25, 0.4, 0.85, 1.0};

// PostScript's default miter limit: a mitre reaches at most this many half
// line widths beyond the corner.
constexpr double kMiterLimit = 10.0;

// Writes v as C's "%g" does (six significant digits, the same bytes in
// every locale) at `at`; returns the end.
char* putNumber(char* at, char* end, double v) {
  return std::to_chars(at, end, v, std::chars_format::general, 6).ptr;
}

std::string number(double v) {
  char text[32];
  return std::string(text, putNumber(text, text + sizeof text, v));
}

// How far ink reaches beyond a segment's points.
double segmentReach(const SegmentRecord& s) {
  double half = s.width / 2;
  double reach = half;
  if (s.startCode == CODE_SQUARE || s.endCode == CODE_SQUARE) reach = half * std::sqrt(2.0);
  if (s.endCode == CODE_MITER) reach = std::max(reach, half * kMiterLimit);
  return reach;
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

void PostScriptBackend::widen(DevicePoint p) {
  box_.minX = std::min(box_.minX, p.x);
  box_.minY = std::min(box_.minY, p.y);
  box_.maxX = std::max(box_.maxX, p.x);
  box_.maxY = std::max(box_.maxY, p.y);
}

bool PostScriptBackend::putPoint(DevicePoint p, const char* op) {
  p = {heldCoordinate(p.x), heldCoordinate(p.y)};
  widen(p);
  if (!append_) return true;
  char line[96];
  char* end = line + sizeof line - 8;
  char* at = putNumber(line, end, p.x);
  *at++ = ' ';
  at = putNumber(at, end, p.y);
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
  anyFailed_ = anyFailed_ || failed_;
  failed_ = false;
  return put(formatInCLocale(64, "%g w %d j %d c 0 0 m", 1.0, 0, 0));
}

void PostScriptBackend::drawSegment(const SegmentRecord& segment) {
  if (segment.colour < 0) return;
  DevicePoint start = segment.start, end = drawnEnd(segment);
  reach_ = std::max(reach_, segmentReach(segment));
  // A join with no stroke open (the piece before it was cut away and ended
  // its stroke) starts one.
  if (isCap(segment.startCode) || !strokeOpen_) {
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
  }
  strokeOpen_ = !isCap(segment.endCode);
  putPoint(end, strokeOpen_ ? "l" : "l s");
}

void PostScriptBackend::emitPathSegment(DevicePoint start, DevicePoint end) {
  if (takeNewSubpath() && !putPoint(start, "m")) return;
  putPoint(end, "l");
}

void PostScriptBackend::beginFillGroup(int) {}

void PostScriptBackend::endFillGroup(int colour, FillRule rule) {
  if (setGrey(colour)) put(rule == FILL_EVEN_ODD ? "e n" : "f n");
}

void PostScriptBackend::beginFilledPolygon(int colour) { setGrey(colour); }

void PostScriptBackend::endFilledPolygon(int) { put("f n"); }

void PostScriptBackend::beginClipPath() {}

void PostScriptBackend::endClipPath(FillRule rule) { put(rule == FILL_EVEN_ODD ? "ce n" : "cl n"); }

void PostScriptBackend::resetClip() { put("ic"); }

void PostScriptBackend::setCurrentItem(const DisplayItem*) {
  // A failed append cuts short only the item it happened in.
  anyFailed_ = anyFailed_ || failed_;
  failed_ = false;
}

}  // namespace kurvo
