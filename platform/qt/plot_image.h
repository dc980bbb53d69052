// The plot window's picture: a back image that the drawing thread paints through a
// presentation space, and a front image that the window shows.
//
// Only the holder of drawingMutex paints, resizes and publishes; it calls endDrawing on
// the space before it lets the mutex go.  publish() copies the rows painted since the last
// publish into the front image under a short image lock and then tells the listener, with
// no lock held.  The window reads the front image from any thread.
#pragma once

#include <QImage>
#include <QRect>
#include <chrono>
#include <functional>
#include <mutex>

#include "platform/qt/gpi_qt.h"

namespace kurvo {

class PlotImage {
 public:
  // Told the part of the front image that changed.  It must not block (the window posts
  // itself an update).
  using Listener = std::function<void(const QRect& changed)>;

  // How often a long drawing shows its progress.
  static constexpr std::chrono::milliseconds kPublishInterval{30};

  // Both images white, `width` by `height` pixels.
  PlotImage(int width, int height);
  PlotImage(const PlotImage&) = delete;
  PlotImage& operator=(const PlotImage&) = delete;

  int width() const { return back_.width(); }
  int height() const { return back_.height(); }

  // The space that paints the back image.
  QtPresentationSpace& space() { return space_; }
  // The back image as painted so far.  Copy it only while the space is not drawing.
  const QImage& backImage() const { return back_; }
  // What was painted since the last publish (image rows from the top).
  QRect damage() const { return damage_; }

  // New white images of the new size, all of it to be published; ends the space's
  // drawing.
  void resize(int width, int height);
  // Copies the damaged rows into the front image and tells the listener; false when
  // nothing was painted since the last publish.
  bool publish();
  // publish() when `interval` has passed since the last one, for progress while drawing.
  bool publishIfDue(std::chrono::milliseconds interval = kPublishInterval);

  void setListener(Listener listener);
  // A copy of the front image (cheap: it shares the pixels until the next publish).
  QImage frontImage() const;

 private:
  void copyRows(int first, int count);

  QImage back_;
  QRect damage_;
  QtPresentationSpace space_;
  std::chrono::steady_clock::time_point lastPublish_;

  mutable std::mutex imageLock_;  // guards front_ and listener_
  QImage front_;
  Listener listener_;
};

}  // namespace kurvo
