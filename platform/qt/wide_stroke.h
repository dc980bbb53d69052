// Stroking a long path on an image with a rasteriser of our own.
//
// Qt's stroker turns a long path into one outline, its joins into curves flattened again,
// before its rasteriser fills all of it: for a recording of a million points nearly all
// the time goes there.  Here the area a stroke covers is the union of simple convex
// pieces, each painted sample line by sample line: a rectangle along each segment, at
// each join a disc (round), a triangle (bevel) or the mitre's quadrilateral, and the caps
// at a figure's ends (a disc, or a square's half for a square cap).  A figure that ends
// where it starts is closed by a join there.
//
// Without smoothing a pixel is painted when its centre lies in a piece, a centre on the
// bottom or right edge of a piece counting and one on the top or left edge not, as in Qt's
// rasteriser, so that a level line covers exactly its width of rows.  With smoothing each
// pixel gets the share of its 4 by 4 samples that lie in the union.  Only overpainting in
// an opaque colour allows this: the pieces overlap.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QRgb>

#include "platform/qt/path_figures.h"

namespace kurvo {

// Whether strokes of `path` on `image` are done here: long paths on 32-bit images whose
// samples' bits (smooth: 16 to a pixel) take at most 64 MB.
bool worthStrokingOnImage(const PathFigures& path, const QImage& image, bool smooth);
bool worthStrokingOnImage(const QPainterPath& path, const QImage& image, bool smooth);

// Strokes `path` (moves and lines in the image's pixel coordinates) with the width, cap,
// join and mitre limit of `pen` in the opaque `colour`.  Figures whose points all coincide
// draw nothing here, as in Qt's stroker.  The points of `path` are worked on in their
// place: what is left of them afterwards is no longer the path.
void strokeOnImage(QImage& image, PathFigures& path, const QPen& pen, QRgb colour, bool smooth);
void strokeOnImage(QImage& image, const QPainterPath& path, const QPen& pen, QRgb colour,
                   bool smooth);

}  // namespace kurvo
