// The unzoomed view, which follows the shape of the window: equal scales in
// x and y, the page's origin at the lower left, the window filled.  A window
// wider than the page's proportion shows the page's full width and its lower
// part; a taller one the full height and the left part.
#pragma once

namespace kurvo {

// The page's proportion, height over width.
inline constexpr double kPageShape = 1.3;

struct ZoomFactors {
  double x = 1.0, y = 1.0;
};

// The zoom factors of the unzoomed view for a client of `width` by `height`
// pixels; 1 and 1 for exactly the page's shape, whatever the shape before.
ZoomFactors baseZoomForShape(int width, int height);

// Makes the view that of the zoom factors on the selected device box, sets
// the read-out digits from it (under drawingMutex) and publishes the read-out
// mapping.
void applyBaseView(ZoomFactors zoom);

// The whole page, centred, at equal scales on the selected device box: an
// image of another shape than the page's has white margins on two sides.
void applyWholePageView();

}  // namespace kurvo
