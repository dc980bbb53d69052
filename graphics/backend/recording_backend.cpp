/*
 * Turns each back-end call into a record appended to one log, in call order, and renders records
 * as text on request. The drawing methods go through add(), which stamps the kind of call, and
 * then fill in just the fields that kind uses; the rest keep their defaults. Nothing is painted,
 * and since drawsNothing() keeps its default of false, items are still asked to draw.
 */
#include "graphics/backend/recording_backend.h"

#include <cstdio>

#include "graphics/painting.h"

namespace kurvo {

// The reference holds only until the next add(), which may reallocate or empty the log, so callers
// fill the record in at once.
RecordingBackend::Record& RecordingBackend::add(Call call) {
  // The check comes before the append: with a limit of 3, the fourth call drops the three older
  // records and is stored alone.
  if (limit_ && records_.size() >= limit_) records_.clear();
  records_.push_back(Record{});
  records_.back().call = call;
  return records_.back();
}

void RecordingBackend::drawSegment(const SegmentRecord& segment) {
  Record& r = add(Call::Segment);
  r.segment = segment;
  r.hit = hitRecordingOn();
}

void RecordingBackend::emitPathSegment(DevicePoint start, DevicePoint end) {
  Record& r = add(Call::PathSegment);
  r.segment.start = start;
  r.segment.end = end;
  // Taking the mark also clears it, so only the first piece after markNewSubpath() is logged as a
  // move.
  r.move = takeNewSubpath();
  r.hit = hitRecordingOn();
}

void RecordingBackend::beginFillGroup(int colour) { add(Call::FillBegin).colour = colour; }

void RecordingBackend::endFillGroup(int colour, FillRule rule) {
  Record& r = add(Call::FillEnd);
  r.colour = colour;
  r.rule = rule;
}

void RecordingBackend::beginFilledPolygon(int colour) { add(Call::PolygonBegin).colour = colour; }

void RecordingBackend::endFilledPolygon(int colour) { add(Call::PolygonEnd).colour = colour; }

void RecordingBackend::beginClipPath() { add(Call::ClipBegin); }

void RecordingBackend::endClipPath(FillRule rule) { add(Call::ClipEnd).rule = rule; }

void RecordingBackend::resetClip() { add(Call::ClipReset); }

void RecordingBackend::clearView(const DeviceBox& box) { add(Call::ClearView).box = box; }

void RecordingBackend::highlightSegment(DevicePoint start, DevicePoint end, int colour) {
  Record& r = add(Call::Highlight);
  r.segment.start = start;
  r.segment.end = end;
  r.colour = colour;
}

void RecordingBackend::setCurrentItem(const DisplayItem* item) {
  // Only the pointer is kept, without ownership; describe() tests it for null and never follows
  // it.
  if (logItems_) add(Call::CurrentItem).item = item;
}

bool RecordingBackend::allocateHitGrid(const DeviceBox& box) {
  // The request is logged even when it is about to be refused.
  add(Call::HitGridAllocate).box = box;
  bool ok = !failHitGrid_;
  // The failure is used up here, so the allocation after it succeeds again.
  failHitGrid_ = false;
  return ok;
}

void RecordingBackend::clearHitGrid() { add(Call::HitGridClear); }

namespace {

std::string format(const char* f, auto... args) {
  // snprintf cuts longer text to 159 characters plus the terminator instead of overrunning the
  // buffer.
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, f, args...);
  return buffer;
}

std::string points(const SegmentRecord& s) {
  return format("%g %g %g %g", s.start.x, s.start.y, s.end.x, s.end.y);
}

}  // namespace

std::string RecordingBackend::describe(const Record& r) {
  switch (r.call) {
    case Call::Segment:
      // The temporary string from points() lives until the full expression ends, so its c_str()
      // stays valid throughout the format call.
      return format("segment %s w=%g c=%d %d>%d %s", points(r.segment).c_str(), r.segment.width,
                    r.segment.colour, r.segment.startCode, r.segment.endCode,
                    r.segment.full ? "full" : "stub");
    case Call::PathSegment:
      return format("path %s%s", r.move ? "move " : "", points(r.segment).c_str());
    case Call::FillBegin:
      return format("fill-begin c=%d", r.colour);
    case Call::FillEnd:
      return format("fill-end c=%d rule=%d", r.colour, r.rule);
    case Call::PolygonBegin:
      return format("polygon-begin c=%d", r.colour);
    case Call::PolygonEnd:
      return format("polygon-end c=%d", r.colour);
    case Call::ClipBegin:
      return "clip-begin";
    case Call::ClipEnd:
      return format("clip-end rule=%d", r.rule);
    case Call::ClipReset:
      return "clip-reset";
    case Call::ClearView:
      return format("clear %d %d %d %d", r.box.xMin, r.box.yMin, r.box.xMax, r.box.yMax);
    case Call::Highlight:
      return format("highlight %s c=%d", points(r.segment).c_str(), r.colour);
    case Call::CurrentItem:
      return format("item %s", r.item ? "set" : "none");
    case Call::HitGridAllocate:
      return format("hitgrid %d %d %d %d", r.box.xMin, r.box.yMin, r.box.xMax, r.box.yMax);
    case Call::HitGridClear:
      return "hitgrid-clear";
  }
  return "?";
}

std::vector<std::string> RecordingBackend::lines() const {
  std::vector<std::string> out;
  out.reserve(records_.size());
  for (const Record& r : records_) out.push_back(describe(r));
  return out;
}

// Returns copies in log order, which stay usable after clear() or a full log's restart.
std::vector<RecordingBackend::Record> RecordingBackend::recordsOf(Call call) const {
  std::vector<Record> out;
  for (const Record& r : records_)
    if (r.call == call) out.push_back(r);
  return out;
}

}  // namespace kurvo
