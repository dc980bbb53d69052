// A presentation space that draws nothing and writes down every call, one text line
// each, for tests of the back ends: "move 10 20", "setAreaAttrs 4 overpaint",
// "fillPath alternate" ...
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/gpi.h"

namespace kurvo {

class RecordingPresentationSpace : public PresentationSpace {
 public:
  const std::vector<std::string>& calls() const { return calls_; }
  // The calls so far, each followed by a newline.
  std::string text() const;
  void clear() { calls_.clear(); }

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
  void record(std::string call) { calls_.push_back(std::move(call)); }

  std::vector<std::string> calls_;
};

}  // namespace kurvo
