#include "screen_backend/plot_image_observer.h"

namespace kurvo {

// The back image is read only while its painting is ended; the next call
// of the back end begins it again.
void PlotImageObserver::drawingProgress() {
  image_.space().endDrawing();
  image_.publishIfDue();
}

void PlotImageObserver::highlightChanged() {
  image_.space().endDrawing();
  image_.publish();
}

void PlotImageObserver::drawingEnded() {
  image_.space().endDrawing();
  image_.publish();
}

}  // namespace kurvo
