// Filling a long path on an image scan line by scan line.
//
// Qt's raster engine takes time out of all proportion to fill an area of many thousand
// edges that cross each other often (the area under a noisy data recording).  Here every
// row keeps the edges that cross it, with their crossings moved on by their slope from row
// to row, sorted, and the spans inside the path painted.  Without smoothing a pixel is
// inside when its centre is; with it, four sample lines per row give each pixel the part
// of it that is inside (exactly along the row, in quarters across it).
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QRgb>

namespace kurvo {

// Paths of more elements than this are filled here.
inline constexpr int kScanlineFillElements = 1024;

// Whether fills of `path` on `image` are done here.
bool worthFillingByScanLines(const QPainterPath& path, const QImage& image);

// Fills `path` (moves and lines in the image's pixel coordinates; every figure closed) by
// its fill rule in the opaque `colour`.
void fillByScanLines(QImage& image, const QPainterPath& path, QRgb colour, bool smooth);

}  // namespace kurvo
