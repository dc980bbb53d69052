// What the plot window shows, as the worker thread keeps it: the image the
// screen back end paints (published to a front image that the GUI thread
// draws), the back end with its hit grid, and the drawing observer that
// publishes.  Everything here but making and freeing runs on the worker,
// under drawingMutex.
#pragma once

#include <functional>

#include "platform/qt/plot_image.h"
#include "screen_backend/plot_image_observer.h"
#include "screen_backend/screen_backend.h"

namespace kurvo {

class PlotDisplay {
 public:
  PlotDisplay(int width, int height);
  PlotDisplay(const PlotDisplay&) = delete;
  PlotDisplay& operator=(const PlotDisplay&) = delete;

  PlotImage& image() { return image_; }
  ScreenBackend& screen() { return screen_; }

  // Becomes the screen and the drawing observer.
  void install();
  // The screen is the device that draws nothing again.
  void uninstall();

  // The client is now `width` by `height` device pixels: a new image, the
  // device selected anew, the unzoomed view of its shape.  Returns false when
  // the hit grid could not be had.
  bool resize(int width, int height);
  // Clears the image and draws the whole picture again.
  void drawAll();

 private:
  PlotImage image_;
  ScreenBackend screen_;
  PlotImageObserver observer_;
};

}  // namespace kurvo
