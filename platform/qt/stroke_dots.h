// The ink of figures that have no length.
//
// A stroke gives a figure whose points all coincide (a dash of length zero, the usual way
// to draw round dots) a disc as wide as the line with round ends and a square with square
// ends, as PostScript does; with flat ends nothing.  Qt's stroker draws nothing for them.
#pragma once

#include <QPainterPath>
#include <QPen>
#include <vector>

namespace kurvo {

// The discs or squares that `pen` gives figures with no length at `points`, to be filled;
// empty when there are none.
QPainterPath dotsAt(const std::vector<QPointF>& points, const QPen& pen);

}  // namespace kurvo
