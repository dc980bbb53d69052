// A back end that logs every call, so that tests can state what a picture
// is made of.  Each call is kept as a record and can be read as a line of
// text ("segment 0 0 10 0 w=1 c=0 1>3 full", "fill-end c=4 rule=0" ...).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "graphics/backend/backend.h"

namespace kurvo {

class RecordingBackend final : public Backend {
 public:
  enum class Call {
    Segment,
    PathSegment,
    FillBegin,
    FillEnd,
    PolygonBegin,
    PolygonEnd,
    ClipBegin,
    ClipEnd,
    ClipReset,
    ClearView,
    Highlight,
    CurrentItem,
    HitGridAllocate,
    HitGridClear,
  };

  struct Record {
    Call call;
    SegmentRecord segment;              // Segment; start and end also for PathSegment and Highlight
    bool move = false;                  // PathSegment: starts a new subpath
    int colour = 0;                     // fills, polygons, highlights
    int rule = 0;                       // fill and clip ends
    DeviceBox box;                      // ClearView, HitGridAllocate
    const DisplayItem* item = nullptr;  // CurrentItem
    // Segment, PathSegment: whether the screen's hit grid records the piece.
    bool hit = false;
  };

  void drawSegment(const SegmentRecord& segment) override;
  void emitPathSegment(DevicePoint start, DevicePoint end) override;
  void beginFillGroup(int colour) override;
  void endFillGroup(int colour, FillRule rule) override;
  void beginFilledPolygon(int colour) override;
  void endFilledPolygon(int colour) override;
  void beginClipPath() override;
  void endClipPath(FillRule rule) override;
  void resetClip() override;
  void clearView(const DeviceBox& box) override;
  void highlightSegment(DevicePoint start, DevicePoint end, int colour) override;
  void setCurrentItem(const DisplayItem* item) override;
  bool allocateHitGrid(const DeviceBox& box) override;
  void clearHitGrid() override;

  // Makes the next hit grid allocation fail.
  void failNextHitGrid() { failHitGrid_ = true; }
  // Whether current-item calls are logged (they are noise in most tests).
  void logCurrentItems(bool on) { logItems_ = on; }
  // Keeps at most `limit` records (0: all): a full log starts again empty,
  // so that a long drawing can be recorded in bounded memory.
  void limitRecords(size_t limit) { limit_ = limit; }

  const std::vector<Record>& records() const { return records_; }
  void clear() { records_.clear(); }
  // The records as lines of text.
  std::vector<std::string> lines() const;
  // Only the records of one kind.
  std::vector<Record> recordsOf(Call call) const;

  static std::string describe(const Record& r);

 private:
  Record& add(Call call);
  std::vector<Record> records_;
  bool failHitGrid_ = false;
  bool logItems_ = false;
  size_t limit_ = 0;
};

}  // namespace kurvo
