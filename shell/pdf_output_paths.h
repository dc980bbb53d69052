// The PDF page's paths without the points that lie on a straight run: a
// polyline of a million data points gives mostly vertical runs on the page
// grid, and every point left out is content that Qt need not write nor
// compress.
#pragma once

#include "platform/gpi.h"

namespace kurvo {

// Passes every call on to `target`, except that within a path bracket a
// line whose end lies on the straight continuation of the line before it
// (same direction, no turn back) extends that line, and a line that does not
// move is left out where the figure has lines that move.  The path encloses,
// strokes and clips what it did: only points where nothing turns are gone.
class StraightRunSpace final : public PresentationSpace {
 public:
  explicit StraightRunSpace(PresentationSpace& target) : target_(target) {}

  bool beginDrawing() override;
  void endDrawing() override;
  void loadColourTable(const ColourTable& table) override;
  void setLineAttrs(int colour, Mix mix) override;
  void setAreaAttrs(int colour, Mix mix) override;
  void setLineWidth(int width) override;
  void setGeometricLineWidth(int width) override;
  void setLineEnd(LineEnd end) override;
  void setLineJoin(LineJoin join) override;
  void beginPath() override;
  void endPath() override;
  void move(GpiPoint to) override;
  void line(GpiPoint to) override;
  void strokePath() override;
  void fillPath(GpiFillRule rule) override;
  void setClipPath(GpiFillRule rule) override;
  void resetClipPath() override;
  void suspendClipPath() override;
  void resumeClipPath() override;
  void box(GpiPoint corner) override;

 private:
  // Passes on the line held back, or a line that does not move when the
  // figure had only such lines (it draws a dot).
  void flush();

  PresentationSpace& target_;
  bool inPath_ = false;
  GpiPoint passed_;            // where the last call passed on left the figure
  GpiPoint held_;              // the end of the line held back
  bool holding_ = false;       // a line to held_ is waiting
  bool moved_ = false;         // the figure has a line passed on that moves
  bool standingLine_ = false;  // a line that did not move was left out
};

}  // namespace kurvo
