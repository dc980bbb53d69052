/*
 * Pairs a back image, painted through the space, with a front image for readers. Painting grows
 * the damage rectangle; publishing empties it, copies those rows across under the lock and then
 * calls the listener.
 */
#include "platform/qt/plot_image.h"

#include <cstring>
#include <utility>

namespace kurvo {

namespace {

QImage whiteImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

}  // namespace

PlotImage::PlotImage(int width, int height)
    : back_(whiteImage(width, height)),
      space_(back_, &damage_),
      lastPublish_(std::chrono::steady_clock::now()),
      front_(whiteImage(width, height)) {}

void PlotImage::resize(int width, int height) {
  // The painter must let go of the old back image before it is replaced.
  space_.endDrawing();
  back_ = whiteImage(width, height);
  // Marks everything damaged, so the next publish reports the new size although both images are
  // already white.
  damage_ = back_.rect();
  std::lock_guard lock(imageLock_);
  front_ = whiteImage(width, height);
}

bool PlotImage::publish() {
  QRect changed = damage_.intersected(back_.rect());
  damage_ = QRect();
  if (changed.isEmpty()) return false;
  // Whole rows are copied, so damage in columns 10 to 20 is reported across the full width.
  changed = QRect(0, changed.top(), back_.width(), changed.height());
  Listener listener;
  {
    std::lock_guard lock(imageLock_);
    copyRows(changed.top(), changed.height());
    // Calling a copy after unlocking lets the listener use frontImage() without deadlock.
    listener = listener_;
  }
  lastPublish_ = std::chrono::steady_clock::now();
  if (listener) listener(changed);
  return true;
}

bool PlotImage::publishIfDue(std::chrono::milliseconds interval) {
  if (std::chrono::steady_clock::now() - lastPublish_ < interval) return false;
  return publish();
}

void PlotImage::setListener(Listener listener) {
  std::lock_guard lock(imageLock_);
  listener_ = std::move(listener);
}

QImage PlotImage::frontImage() const {
  std::lock_guard lock(imageLock_);
  return front_;
}

// Called with imageLock_ held.  Writing into the front image's rows first gives it pixels
// of its own when a reader still holds a copy.
void PlotImage::copyRows(int first, int count) {
  const auto rowBytes = static_cast<size_t>(back_.bytesPerLine());
  for (int y = first; y < first + count; ++y) {
    std::memcpy(front_.scanLine(y), back_.constScanLine(y), rowBytes);
  }
}

}  // namespace kurvo
