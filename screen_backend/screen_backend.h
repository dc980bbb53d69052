// The screen back end: draws what display items hand to a device on a
// presentation space (the plot window's image, --png's image, or a printer's
// page while printing), and keeps the hit grid of the last screen drawing.
//
// Everything here runs under drawingMutex.
#pragma once

#include <cmath>
#include <span>
#include <vector>

#include "graphics/backend/backend.h"
#include "platform/gpi.h"
#include "screen_backend/hit_grid.h"

namespace kurvo {

class ScreenBackend final : public Backend {
 public:
  // Draws on `space`, which must outlive the back end or be replaced first,
  // with the colours of `colours` (the screen's, or the EPS file's greys for
  // a PDF file).
  explicit ScreenBackend(PresentationSpace& space, const ColourTable& colours = kLogicalColours);

  // Another space to draw on (printing swaps a printer's in and back); its
  // colour table is loaded.
  void setPresentationSpace(PresentationSpace& space);
  PresentationSpace& presentationSpace() { return *space_; }

  // Keeps no hit grid: for a picture that is not clicked on (a file).
  void keepNoHitGrid() {
    hitsWanted_ = false;
    grid_ = HitGrid();
  }
  const HitGrid& hitGrid() const { return grid_; }
  HitGrid& hitGrid() { return grid_; }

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
  void liftClip() override;
  void restoreClip() override;
  void setCurrentItem(const DisplayItem* item) override { current_ = item; }
  bool allocateHitGrid(const DeviceBox& box) override {
    return !hitsWanted_ || grid_.allocate(box);
  }
  void clearHitGrid() override { grid_.clear(); }

 private:
  // Device points of a segment's ends, the last end kept for the next start.
  GpiPoint roundedStart(DevicePoint p) const;
  GpiPoint roundedEnd(DevicePoint p);
  void drawWideSegment(const SegmentRecord& segment, GpiPoint start, GpiPoint end, int width);
  void drawThinSegment(const SegmentRecord& segment, GpiPoint start, GpiPoint end);
  void recordQuadrilateral(const SegmentRecord& segment);
  void openPolyline(const SegmentRecord& segment, GpiPoint start, int width);
  // Strokes a wide polyline that was left open, before anything else draws.
  void closeOpenPolyline();
  void beginArea(int colour);
  void endArea(GpiFillRule rule);
  bool recordsHits() const;
  bool clipsScreen() const;
  // The outline of the area or clip path being emitted, kept for the hit grid
  // as the presentation space draws it (each subpath closed).
  void beginOutline(bool wanted);
  void addToOutline(bool newSubpath, GpiPoint start, GpiPoint end);
  // The outline so far, its last subpath closed; empty when none was wanted.
  std::span<const HitGrid::Edge> closedOutline();

  PresentationSpace* space_;
  ColourTable colours_;
  HitGrid grid_;
  const DisplayItem* current_ = nullptr;
  bool polylineOpen_ = false;
  bool hitsWanted_ = true;
  DevicePoint lastEnd_{NAN, NAN};
  GpiPoint lastEndRounded_;
  bool outlineWanted_ = false;
  std::vector<HitGrid::Edge> outline_;
  GpiPoint outlineStart_, outlinePoint_;
};

}  // namespace kurvo
