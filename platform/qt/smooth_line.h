// Thin lines with smooth edges written straight into an image.
//
// Along the line's longer axis every column (or row) of the image between the end
// points' pixels is covered once, shared between the two pixels across it that lie
// nearest to the line in proportion to how near they lie: a level or upright line through
// pixel centres covers its own pixels wholly and nothing beside them.  The painter's call
// per line would cost more than its few pixels.
#pragma once

#include <QImage>
#include <QRgb>
#include <cstdint>

namespace kurvo {

// Blends the line from pixel (x0, y0) to pixel (x1, y1) (columns and rows of the image,
// either far outside it) into the image in the opaque `colour`; only its part inside
// the image is walked.
void drawSmoothLine(QImage& image, int64_t x0, int64_t y0, int64_t x1, int64_t y1, QRgb colour);

}  // namespace kurvo
