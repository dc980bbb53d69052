// The plot window's image as the drawing observer: what the screen back end
// painted on it is published to the front image that the window shows,
// while a long drawing goes on, after each half of a blink, and when the
// drawing ends.
#pragma once

#include "graphics/drawing_observer.h"
#include "platform/qt/plot_image.h"

namespace kurvo {

class PlotImageObserver : public DrawingObserver {
 public:
  explicit PlotImageObserver(PlotImage& image) : image_(image) {}
  void drawingProgress() override;
  void highlightChanged() override;
  void drawingEnded() override;

 private:
  PlotImage& image_;
};

}  // namespace kurvo
