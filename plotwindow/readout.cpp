/*
 * Turns pointer positions into user coordinates for the window title and for text inserted in the
 * editor. Two points are shared under pointsLock: the reference point and the last readout. Each
 * pointer event takes a fresh mapping from readoutSnapshot() before that lock. A double click must
 * store its readout before it sends keys, because the editor's later call of coordinateText reads
 * the stored value.
 */
#include "plotwindow/readout.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "graphics/painting.h"
#include "graphics/view.h"
#include "graphics/window_state.h"
#include "plot/text.h"
#include "plotwindow/key_sequence.h"
#include "text/regex.h"

namespace kurvo {

namespace {

constexpr size_t kReadoutWidth = 29;
constexpr int kPlusSymbol = 6;
constexpr int kMarkerColour = 8;

std::mutex pointsLock;
ReadoutPoints points;

// Two numbers joined by a comma, as the window itself inserts them.
const char* const kCoordPattern =
    "[\\-+\\.]*[0-9]+\\.*[0-9eE+\\-]*,[\\-+\\.]*[0-9]+\\.*[0-9eE+\\-]*";

// Compiled once, on the first call; a pattern that fails to compile makes pairLengthAt return 0.
CompiledRegex coordPattern() {
  static CompiledRegex compiled = regexCompile(kCoordPattern);
  return compiled;
}

// The length of a coordinate pair starting at the cursor, or 0.
int pairLengthAt(const std::string& line, int cursorIndex) {
  if (cursorIndex < 0 || size_t(cursorIndex) >= line.size() || !coordPattern()) return 0;
  std::string text = line;
  LineRecord record{text.data(), nullptr, nullptr, 0, 0, 0, 0};
  std::string match;
  // In "(3.5,2)" with the cursor index at 1 the match is "3.5,2", so the length is 5.
  if (!regexMatchAt(text.data() + cursorIndex, coordPattern(), match, &record)) return 0;
  return int(match.size());
}

// Relative to the reference point with Relative Coords.
PagePoint readoutValue(PagePoint user, bool relative, PagePoint refPoint) {
  if (!relative) return user;
  return {user.x - refPoint.x, user.y - refPoint.y};
}

}  // namespace

std::string trimDigits(const std::string& number, int digits) {
  size_t point = number.find('.');
  if (point == std::string::npos) return number;
  size_t exponent = number.find_first_of("eE", point);
  size_t fractionEnd = exponent == std::string::npos ? number.size() : exponent;
  // Digits are cut, not rounded, and the exponent is kept: with two digits "2.71828" becomes
  // "2.71" and "1.23457e-05" becomes "1.23e-05". Negative counts act as 0, which leaves the point
  // in place.
  size_t keep = std::min(fractionEnd - point - 1, size_t(std::max(digits, 0)));
  std::string result = number.substr(0, point + 1 + keep);
  if (exponent != std::string::npos) result += number.substr(exponent);
  return result;
}

std::string readoutNumber(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return trimDigits(text, digits);
}

std::string readoutText(PagePoint value, bool relative, int digitsX, int digitsY) {
  std::string x = readoutNumber(value.x, digitsX), y = readoutNumber(value.y, digitsY);
  char text[160];
  std::snprintf(text, sizeof text, relative ? "dx %5s dy %5s" : "x %5s y %5s", x.c_str(),
                y.c_str());
  std::string result = text;
  // Pads or cuts to a fixed width: "1.5" and "2" fill 15 characters, so 14 blanks follow.
  result.resize(kReadoutWidth, ' ');
  return result;
}

std::string readoutTitle(const std::string& text) { return std::string(kPlotTitle) + "   " + text; }

ReadoutPoints readoutPoints() {
  std::lock_guard<std::mutex> hold(pointsLock);
  return points;
}

void setRefPoint(PagePoint user) {
  std::lock_guard<std::mutex> hold(pointsLock);
  points.refPoint = user;
}

PagePoint userPointAt(DevicePoint pointer) {
  ReadoutMapping m = readoutSnapshot();
  return applyMatrix(m.inverseCtm, fromDevice(m.view, pointer));
}

std::string pointerTitle(DevicePoint pointer) {
  ReadoutMapping m = readoutSnapshot();
  PagePoint user = applyMatrix(m.inverseCtm, fromDevice(m.view, pointer));
  PagePoint value;
  {
    std::lock_guard<std::mutex> hold(pointsLock);
    // One hold of the lock covers reading the reference and storing the result, so the two always
    // belong together.
    value = points.lastReadout = readoutValue(user, m.relativeReadout, points.refPoint);
  }
  return readoutTitle(readoutText(value, m.relativeReadout, m.digitsX, m.digitsY));
}

void doubleClickReadout(DevicePoint pointer) {
  ReadoutMapping m = readoutSnapshot();
  PagePoint user = applyMatrix(m.inverseCtm, fromDevice(m.view, pointer));
  {
    std::lock_guard<std::mutex> hold(pointsLock);
    // The readout is taken against the old reference before the click replaces it. In relative
    // mode, with the reference at (1,1), a click at (4,3) stores (3,2) and then moves the
    // reference to (4,3).
    points.lastReadout = readoutValue(user, m.relativeReadout, points.refPoint);
    points.refPoint = user;
  }
  // The editor reads &@ and then &P, which inserts coordinateText.
  KeySequence keys;
  keys.pushed.push_back(eventKey('P'));
  keys.queued = eventKey('@');
  sendToEditor(keys);
}

void markPointer(DevicePoint pointer) {
  // Held to the end of the function, since the marker is both painted and added to the shared
  // markerList.
  DrawingLock lock;
  PagePoint page = fromDevice(pointer);
  PolygonItem* plus = makeSymbol(kPlusSymbol, page.x, page.y);
  if (!plus) return;
  plus->transform(Matrix{});  // made on the page already
  UnclippedHighlights unclipped;
  plus->highlight(kMarkerColour);
  appendNode(windowState.markerList, plus, {});
}

void rightClickReference(DevicePoint pointer) { setRefPoint(userPointAt(pointer)); }

void rightClickAt(DevicePoint pointer, int32_t hitLine) {
  rightClickReference(pointer);
  // A negative line means nothing was hit; the reference point has moved all the same.
  if (hitLine >= 0) sendToEditor(goToLineKeys(hitLine));
}

std::string coordinateText(const std::string& line, int cursorIndex) {
  std::string text;
  // For "(3.5,2)" with the cursor index at 1 and a last readout of 4 and 6, the result is "d5
  // 4,6".
  if (int length = pairLengthAt(line, cursorIndex)) text = "d" + std::to_string(length) + " ";
  // Index 0 or one past the line's end counts as a blank to the left, so a comma is put in front.
  // In "(1,2" with the index at 4 the left character is "2", which gives ",4,6".
  char left = cursorIndex > 0 && size_t(cursorIndex) <= line.size() ? line[cursorIndex - 1] : ' ';
  if (left != '(' && left != ',') text += ",";
  ReadoutMapping m = readoutSnapshot();
  PagePoint value = readoutPoints().lastReadout;
  return text + readoutNumber(value.x, m.digitsX) + "," + readoutNumber(value.y, m.digitsY);
}

}  // namespace kurvo
