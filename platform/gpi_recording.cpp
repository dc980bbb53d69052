/*
 * Turns each drawing call into one line of text and keeps the lines in call order. The helpers
 * spell out points, enumerators and colours; each override builds its line from them and passes it
 * to record, which appends it to calls_. No path, current position or attribute is tracked, so a
 * call out of order or with a colour index outside the table is written down like any other.
 */
#include "platform/gpi_recording.h"

#include <cstdio>

namespace kurvo {

namespace {

const char* mixName(Mix mix) { return mix == Mix::Xor ? "xor" : "overpaint"; }

// A value added to GpiFillRule would read as "winding" here until it gets its own case.
const char* ruleName(GpiFillRule rule) {
  return rule == GpiFillRule::Alternate ? "alternate" : "winding";
}

// Indexed by the enumerations' values.
constexpr const char* kEndNames[] = {"flat", "round", "square"};
// LineJoin::Bevel has the value 2 and so picks "bevel"; an enumerator inserted in gpi.h needs its
// name at the same place here, as the index is not range-checked.
constexpr const char* kJoinNames[] = {"mitre", "round", "bevel"};

std::string withPoint(const char* call, GpiPoint p) {
  return std::string(call) + " " + std::to_string(p.x) + " " + std::to_string(p.y);
}

std::string withAttrs(const char* call, int colour, Mix mix) {
  return std::string(call) + " " + std::to_string(colour) + " " + mixName(mix);
}

// "#rrggbb" for each entry, separated by blanks.
std::string tableText(const ColourTable& table) {
  std::string text;
  for (const RgbColour& c : table) {
    // Room for a blank, "#", six hex digits and the terminating null: {0, 0, 255} gives "
    // #0000ff".
    char entry[9];
    std::snprintf(entry, sizeof entry, " #%02x%02x%02x", c.red, c.green, c.blue);
    text += entry;
  }
  return text;
}

}  // namespace

std::string RecordingPresentationSpace::text() const {
  std::string all;
  for (const std::string& call : calls_) all += call + "\n";
  return all;
}

// Succeeds every time, so a caller that checks the result goes on to draw.
bool RecordingPresentationSpace::beginDrawing() {
  record("beginDrawing");
  return true;
}

void RecordingPresentationSpace::endDrawing() { record("endDrawing"); }

void RecordingPresentationSpace::loadColourTable(const ColourTable& table) {
  // The name needs no blank after it because each entry of tableText starts with one.
  record("loadColourTable" + tableText(table));
}

void RecordingPresentationSpace::setLineAttrs(int colour, Mix mix) {
  record(withAttrs("setLineAttrs", colour, mix));
}

void RecordingPresentationSpace::setAreaAttrs(int colour, Mix mix) {
  record(withAttrs("setAreaAttrs", colour, mix));
}

void RecordingPresentationSpace::setLineWidth(int width) {
  record("setLineWidth " + std::to_string(width));
}

void RecordingPresentationSpace::setGeometricLineWidth(int width) {
  record("setGeometricLineWidth " + std::to_string(width));
}

void RecordingPresentationSpace::setLineEnd(LineEnd end) {
  record(std::string("setLineEnd ") + kEndNames[static_cast<int>(end)]);
}

void RecordingPresentationSpace::setLineJoin(LineJoin join) {
  record(std::string("setLineJoin ") + kJoinNames[static_cast<int>(join)]);
}

void RecordingPresentationSpace::beginPath() { record("beginPath"); }

void RecordingPresentationSpace::endPath() { record("endPath"); }

void RecordingPresentationSpace::move(GpiPoint to) { record(withPoint("move", to)); }

void RecordingPresentationSpace::line(GpiPoint to) { record(withPoint("line", to)); }

void RecordingPresentationSpace::strokePath() { record("strokePath"); }

void RecordingPresentationSpace::fillPath(GpiFillRule rule) {
  record(std::string("fillPath ") + ruleName(rule));
}

void RecordingPresentationSpace::setClipPath(GpiFillRule rule) {
  record(std::string("setClipPath ") + ruleName(rule));
}

void RecordingPresentationSpace::resetClipPath() { record("resetClipPath"); }

void RecordingPresentationSpace::suspendClipPath() { record("suspendClipPath"); }

void RecordingPresentationSpace::resumeClipPath() { record("resumeClipPath"); }

// Only the given corner is written; the opposite one is the current position, to be read from the
// earlier move or line entries.
void RecordingPresentationSpace::box(GpiPoint corner) { record(withPoint("box", corner)); }

}  // namespace kurvo
