#include "platform/qt/wide_stroke.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/qt/image_pixels.h"
#include "platform/qt/sample_cover.h"
#include "platform/qt/straight_runs.h"
#include "platform/qt/stroke_pieces.h"

namespace kurvo {

namespace {

// How far a join's corner at its vertex moves to the inner side, in pixels: far less than
// any segment is long.
constexpr double kInside = 1.0 / 64;
// The most the samples' bits may take: a huge image is stroked by Qt's stroker instead.
constexpr int64_t kMostCoverBytes = int64_t{64} << 20;

QPointF unit(QPointF from, QPointF to) {
  QPointF d = to - from;
  return d / std::hypot(d.x(), d.y());
}

// The normal of a direction, a quarter turn from it.
QPointF normal(QPointF d) { return QPointF(-d.y(), d.x()); }

// Cuts a path's figures into pieces on a SampleCover.
class PieceStroke {
 public:
  PieceStroke(SampleCover& cover, const QPen& pen)
      : cover_(cover),
        half_(pen.widthF() / 2),
        cap_(pen.capStyle()),
        join_(pen.joinStyle()),
        mitreLimit_(pen.miterLimit()) {}

  // Points [first, end) of `points`, a figure, which may be rewritten in their place.
  // Points repeated one after the other count once.
  void figure(QPointF* first, QPointF* end) {
    QPointF* last = std::unique(first, end);
    size_t count = static_cast<size_t>(last - first);
    if (count < 2) return;
    count = collapseStraightRuns(first, count);
    points_ = first;
    if (points_[0] == points_[count - 1]) {
      ring(count - 1);
    } else {
      line(count);
    }
  }

 private:
  // An open figure: caps at both ends.
  void line(size_t count) {
    QPointF before;
    for (size_t k = 0; k + 1 < count; ++k) {
      QPointF d = unit(points_[k], points_[k + 1]);
      segment(points_[k], points_[k + 1], d);
      if (k > 0) join(points_[k], before, d);
      before = d;
    }
    cap(points_[0], unit(points_[1], points_[0]));
    cap(points_[count - 1], before);
  }

  // A closed figure of `count` points, its last point the first one's neighbour: joins
  // all round.
  void ring(size_t count) {
    QPointF before = unit(points_[count - 1], points_[0]);
    for (size_t k = 0; k < count; ++k) {
      QPointF next = points_[(k + 1) % count];
      QPointF d = unit(points_[k], next);
      segment(points_[k], next, d);
      join(points_[k], before, d);
      before = d;
    }
  }

  // The rectangle along the segment from a to b, in direction d.
  void segment(QPointF a, QPointF b, QPointF d) {
    QPointF side = normal(d) * half_;
    const QPointF corners[] = {a + side, b + side, b - side, a - side};
    cover_.polygon(corners, 4);
  }

  // The join at vertex v of the segments in directions d1 and d2.
  void join(QPointF v, QPointF d1, QPointF d2) {
    if (join_ == Qt::RoundJoin) {
      cover_.disc(v, half_);
      return;
    }
    double turn = d1.x() * d2.y() - d1.y() * d2.x();
    if (turn == 0) return;  // straight on, or straight back
    // The outer side of the turn, where the segments' rectangles leave a gap.
    double outer = turn > 0 ? -1 : 1;
    QPointF a = v + normal(d1) * (outer * half_), b = v + normal(d2) * (outer * half_);
    double along = QPointF::dotProduct(d1, d2);
    // A mitre is 1 / cos(turn / 2) widths long, cos(turn / 2) = sqrt((1 + along) / 2).
    bool mitre = join_ != Qt::BevelJoin && (1 + along) / 2 * mitreLimit_ * mitreLimit_ >= 1;
    // The vertex itself lies on the edges of both rectangles, where they may leave it out:
    // the join's corner there is moved a little to the inner side, inside both, so that
    // the join holds it.
    QPointF inner = v - (normal(d1) + normal(d2)) * (outer * kInside);
    if (mitre) {
      QPointF tip = v + (normal(d1) + normal(d2)) * (outer * half_ / (1 + along));
      const QPointF corners[] = {inner, a, tip, b};
      cover_.polygon(corners, 4);
    } else {
      const QPointF corners[] = {inner, a, b};
      cover_.polygon(corners, 3);
    }
  }

  // The cap at end point p of a figure whose outward direction is `out`.
  void cap(QPointF p, QPointF out) {
    if (cap_ == Qt::RoundCap) {
      cover_.disc(p, half_);
    } else if (cap_ == Qt::SquareCap) {
      QPointF side = normal(out) * half_, ahead = out * half_;
      const QPointF corners[] = {p + side, p + side + ahead, p - side + ahead, p - side};
      cover_.polygon(corners, 4);
    }
  }

  SampleCover& cover_;
  double half_;
  Qt::PenCapStyle cap_;
  Qt::PenJoinStyle join_;
  double mitreLimit_;
  const QPointF* points_ = nullptr;  // the figure being stroked
};

}  // namespace

namespace {

bool imageTakesOwnStrokes(const QImage& image, bool smooth) {
  return paintsPixelsDirectly(image) && SampleCover::bytesFor(image, smooth) <= kMostCoverBytes;
}

}  // namespace

bool worthStrokingOnImage(const PathFigures& path, const QImage& image, bool smooth) {
  return worthStrokingInPieces(path) && imageTakesOwnStrokes(image, smooth);
}

bool worthStrokingOnImage(const QPainterPath& path, const QImage& image, bool smooth) {
  return worthStrokingInPieces(path) && imageTakesOwnStrokes(image, smooth);
}

void strokeOnImage(QImage& image, PathFigures& path, const QPen& pen, QRgb colour, bool smooth) {
  SampleCover cover(image, colour, smooth);
  PieceStroke stroke(cover, pen);
  QPointF* points = path.points().data();
  for (size_t k = 0; k < path.figures().size(); ++k)
    stroke.figure(points + path.figureFirst(k), points + path.figureEnd(k));
  cover.paint();
}

void strokeOnImage(QImage& image, const QPainterPath& path, const QPen& pen, QRgb colour,
                   bool smooth) {
  PathFigures figures = PathFigures::fromPainterPath(path);
  strokeOnImage(image, figures, pen, colour, smooth);
}

}  // namespace kurvo
