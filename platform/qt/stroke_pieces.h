// Stroking a long path on an image in pieces.
//
// Qt's raster engine fills a stroke's outline scan line by scan line, and a path of many
// thousand segments that crosses itself often (a noisy data recording) puts thousands of
// edges on every scan line: the time grows with their square.  Pieces of a bounded number
// of segments keep that number small, so the time grows with the path's length.
//
// The pieces cover what one stroke covers.  A figure is cut at a vertex: the piece before
// the cut runs on a little way along the next segment, so that it holds the join at that
// vertex, and the piece after starts at the vertex; both have flat ends there.  The
// figure's own ends get their caps, and a closed figure its closing join, as one stroke
// gives them.  Only overpainting allows this: the pieces overlap a little.
#pragma once

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "platform/qt/path_figures.h"

namespace kurvo {

// Figures of more segments than this are cut.
inline constexpr int kStrokePieceSegments = 256;

// Whether stroking `path` in pieces differs from stroking it at once.
bool worthStrokingInPieces(const QPainterPath& path);
inline bool worthStrokingInPieces(const PathFigures& path) {
  return path.points().size() > kStrokePieceSegments + 1;
}

// Strokes `path` with `pen` on `painter`, piece by piece.  The path holds only moves and
// lines.
void strokeInPieces(QPainter& painter, const QPainterPath& path, const QPen& pen);

}  // namespace kurvo
