/*
 * Collects SVG text in a buffer and hands it to the writer in large pieces. Strokes, fills and
 * clips all add their points through pathTo, which opens a path element at the first piece;
 * endPath closes it with the attributes. Only one path element can be under way at a time, so the
 * begin methods end an open stroke first. finish must come last: it closes what is open and writes
 * the rest of the buffer.
 */
#include "graphics/backend/svg_backend.h"

#include <charconv>
#include <cmath>

#include "graphics/backend/postscript_backend.h"
#include "graphics/view.h"

namespace kurvo {

namespace {

// Text is handed on in pieces of about this size.
constexpr size_t kWriteChunk = 1 << 16;

// SVG has no thinnest line, as PostScript's width 0 is: a line at most one
// device unit wide gets the width of one CSS pixel.
constexpr double kHairlinePoints = 0.75;

const char* const capNames[] = {"butt", "round", "square"};
const char* const joinNames[] = {"miter", "round", "bevel"};

// Points with three decimals (the device unit), trailing zeros dropped.
void appendPoints(std::string& text, double units) {
  // 12340.4 units are rounded to 12340 and become 12.34 points, which is printed as 12.340 and
  // shortened to 12.34.
  double points = std::round(heldCoordinate(units)) / kFileUnitsPerPoint;
  if (points == 0) points = 0;  // no "-0"
  char digits[40];
  char* end =
      std::to_chars(digits, digits + sizeof digits, points, std::chars_format::fixed, 3).ptr;
  while (end[-1] == '0') --end;
  // The point stops the loop above, so 100.000 loses its decimals but keeps the zeros of 100.
  if (end[-1] == '.') --end;
  text.append(digits, end);
}

std::string number(double v, int precision) {
  char digits[40];
  return std::string(
      digits,
      std::to_chars(digits, digits + sizeof digits, v, std::chars_format::general, precision).ptr);
}

}  // namespace

std::string svgGrey(int colour) {
  // A grey level of 0.5 gives rgb(50%,50%,50%).
  std::string percent = number(greyLevel(colour) * 100, 6) + "%";
  return "rgb(" + percent + "," + percent + "," + percent + ")";
}

SvgBackend::SvgBackend(std::function<bool(std::string_view)> write, double pageHeight)
    : write_(std::move(write)), pageHeight_(pageHeight) {}

void SvgBackend::put(std::string_view text) {
  buffer_.append(text);
  if (buffer_.size() < kWriteChunk) return;
  // After one failure no further write is tried, but the buffer is still emptied so that it does
  // not grow; finish reports the failure.
  if (!failed_ && !write_(buffer_)) failed_ = true;
  buffer_.clear();
}

bool SvgBackend::finish() {
  endStroke();
  closeClipGroups();
  if (!failed_ && !buffer_.empty() && !write_(buffer_)) failed_ = true;
  buffer_.clear();
  return !failed_;
}

void SvgBackend::putPoint(char command, DevicePoint p) {
  std::string text(1, command);
  appendPoints(text, p.x);
  text += ' ';
  // Turns the page over: with a page height of 842000, a y of 800000 becomes 42.
  appendPoints(text, pageHeight_ - p.y);
  put(text);
}

void SvgBackend::pathTo(DevicePoint start, DevicePoint end, bool newSubpath) {
  if (!pathOpen_) {
    put("<path d=\"");
    pathOpen_ = true;
    newSubpath = true;  // path data starts with a move
  }
  // A piece that goes on writes only its end, so its start must be the last point written.
  if (newSubpath) putPoint('M', start);
  putPoint('L', end);
}

void SvgBackend::endPath(const std::string& attributes) {
  if (!pathOpen_) return;
  pathOpen_ = false;
  put("\"" + attributes + "/>\n");
}

void SvgBackend::endStroke() {
  if (!strokeOpen_) return;
  strokeOpen_ = false;
  endPath(strokeAttributes_);
}

void SvgBackend::drawSegment(const SegmentRecord& segment) {
  if (segment.colour < 0) return;
  DevicePoint start = segment.start, end = drawnEnd(segment);
  // As in the PostScript file: a stroke takes its cap from its first piece
  // and its join from the first piece's end; both stay until changed.
  bool opens = isCap(segment.startCode) || !strokeOpen_;
  if (opens) {
    // Must come before the attributes are rebuilt, since the old stroke is closed with the old
    // ones.
    endStroke();
    if (isCap(segment.startCode)) lastCap_ = segment.startCode;
    if (!isCap(segment.endCode)) lastJoin_ = segment.endCode;
    // Width 500 becomes 0.5, while 0 and 1 both become 0.75.
    double width = segment.width > 1 ? segment.width / kFileUnitsPerPoint : kHairlinePoints;
    strokeAttributes_ = " fill=\"none\" stroke=\"" + svgGrey(segment.colour) +
                        "\" stroke-width=\"" + number(width, 6) + "\"";
    // Butt caps and miter joins are SVG's initial values, so they are left out.
    if (lastCap_ != CODE_BUTT)
      strokeAttributes_ += std::string(" stroke-linecap=\"") + capNames[lastCap_] + "\"";
    if (lastJoin_ != CODE_MITER)
      strokeAttributes_ +=
          std::string(" stroke-linejoin=\"") + joinNames[lastJoin_ - CODE_MITER] + "\"";
  }
  pathTo(start, end, opens);
  // An end code that is a join keeps the element open for the next segment; a cap closes it at
  // once.
  strokeOpen_ = !isCap(segment.endCode);
  if (!strokeOpen_) endPath(strokeAttributes_);
}

void SvgBackend::emitPathSegment(DevicePoint start, DevicePoint end) {
  pathTo(start, end, takeNewSubpath());
}

void SvgBackend::beginFillGroup(int) { endStroke(); }

void SvgBackend::endFillGroup(int colour, FillRule rule) {
  endPath(" fill=\"" + svgGrey(colour) + "\"" +
          (rule == FILL_EVEN_ODD ? " fill-rule=\"evenodd\"" : ""));
}

void SvgBackend::beginFilledPolygon(int) { endStroke(); }

void SvgBackend::endFilledPolygon(int colour) { endPath(" fill=\"" + svgGrey(colour) + "\""); }

void SvgBackend::beginClipPath() {
  endStroke();
  // endClipPath refers to this same number, so the count must not change in between.
  put("<clipPath id=\"clip" + std::to_string(++clipCount_) + "\">");
}

void SvgBackend::endClipPath(FillRule rule) {
  // Without any piece the clipPath stays empty, which in SVG hides everything in the group.
  endPath(rule == FILL_EVEN_ODD ? " clip-rule=\"evenodd\"" : "");
  put("</clipPath>\n<g clip-path=\"url(#clip" + std::to_string(clipCount_) + ")\">\n");
  ++clipGroups_;
}

void SvgBackend::resetClip() {
  endStroke();
  closeClipGroups();
}

void SvgBackend::closeClipGroups() {
  // clipCount_ is not reset, so clips set later get ids not yet used in the document.
  for (; clipGroups_ > 0; --clipGroups_) put("</g>\n");
}

}  // namespace kurvo
