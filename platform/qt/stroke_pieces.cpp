#include "platform/qt/stroke_pieces.h"

#include <algorithm>
#include <cmath>

namespace kurvo {

namespace {

// How far the piece before a cut runs on along the next segment, in pixels.
constexpr qreal kRunOn = 1.0;

QPointF unit(QPointF from, QPointF to) {
  QPointF d = to - from;
  return d / std::hypot(d.x(), d.y());
}

class PieceStroker {
 public:
  PieceStroker(QPainter& painter, const QPen& pen, const QPainterPath& path)
      : painter_(painter), pen_(pen), flat_(pen), path_(path) {
    flat_.setCapStyle(Qt::FlatCap);
  }

  void figure(int first, int last) {
    int from = nextMove(first, last, +1);
    if (last - first <= kStrokePieceSegments || from == last) {
      addToBatch(first, last);
    } else {
      cutFigure(first, last);
    }
  }

  // Strokes what is left of the short figures and fills the caps.
  void finish() {
    strokeBatch();
    if (!caps_.isEmpty()) painter_.fillPath(caps_, pen_.brush());
  }

 private:
  QPointF at(int i) const { return path_.elementAt(i); }

  // The first point from i on (step +1) or back (step -1) that differs from point i,
  // or the far end when there is none.
  int nextMove(int i, int end, int step) const {
    int j = i;
    while (j != end && at(j) == at(i)) j += step;
    return j;
  }

  void addToBatch(int first, int last) {
    if (batchSegments_ + (last - first) > kStrokePieceSegments) strokeBatch();
    batch_.moveTo(at(first));
    for (int i = first + 1; i <= last; ++i) batch_.lineTo(at(i));
    batchSegments_ += last - first;
  }

  void strokeBatch() {
    if (batch_.isEmpty()) return;
    painter_.strokePath(batch_, pen_);
    batch_.clear();
    batchSegments_ = 0;
  }

  // A cut at vertex i is good when a segment of some length follows it and the piece
  // from it to the figure's end would not end where it starts (that would close it).
  int nextCut(int from, int last) const {
    int cut = from + kStrokePieceSegments;
    while (cut < last && (at(cut) == at(cut + 1) || at(cut) == at(last))) ++cut;
    return cut;
  }

  void cutFigure(int first, int last) {
    bool closed = at(first) == at(last);
    int start = first;
    for (int cut = nextCut(start, last); cut + kStrokePieceSegments / 2 < last;
         cut = nextCut(start, last)) {
      strokePiece(start, cut, cut + 1);
      start = cut;
    }
    if (closed) {
      // The last piece runs on into the first segment, taking the closing join.
      strokePiece(start, last, nextMove(first, last, +1));
    } else {
      strokePiece(start, last, -1);
      addCap(at(first), unit(at(nextMove(first, last, +1)), at(first)));
      addCap(at(last), unit(at(nextMove(last, first, -1)), at(last)));
    }
  }

  // Points first to last, then a short way towards point `toward` (none when -1).
  void strokePiece(int first, int last, int toward) {
    QPainterPath piece;
    piece.moveTo(at(first));
    for (int i = first + 1; i <= last; ++i) piece.lineTo(at(i));
    if (toward >= 0) {
      QPointF d = at(toward) - at(last);
      qreal length = std::hypot(d.x(), d.y());
      piece.lineTo(at(last) + d * (std::min(kRunOn, length / 2) / length));
    }
    painter_.strokePath(piece, flat_);
  }

  // The pen's cap at end point p of a figure whose outward direction is `out`.
  void addCap(QPointF p, QPointF out) {
    qreal h = pen_.widthF() / 2;
    QPointF side(-out.y() * h, out.x() * h);
    switch (pen_.capStyle()) {
      case Qt::SquareCap: {
        QPointF ahead = out * h;
        caps_.moveTo(p + side);
        caps_.lineTo(p + side + ahead);
        caps_.lineTo(p - side + ahead);
        caps_.lineTo(p - side);
        caps_.closeSubpath();
        break;
      }
      case Qt::RoundCap: {
        // Angles count anticlockwise on the screen, where y grows downwards.
        qreal angle = std::atan2(-out.y(), out.x()) * 180 / M_PI;
        caps_.moveTo(p);
        caps_.arcTo(QRectF(p.x() - h, p.y() - h, 2 * h, 2 * h), angle - 90, 180);
        caps_.closeSubpath();
        break;
      }
      default:
        break;
    }
  }

  QPainter& painter_;
  QPen pen_;
  QPen flat_;
  const QPainterPath& path_;
  QPainterPath batch_;  // short figures, stroked together with the pen
  int batchSegments_ = 0;
  QPainterPath caps_;
};

}  // namespace

bool worthStrokingInPieces(const QPainterPath& path) {
  return path.elementCount() > kStrokePieceSegments + 1;
}

void strokeInPieces(QPainter& painter, const QPainterPath& path, const QPen& pen) {
  PieceStroker stroker(painter, pen, path);
  int count = path.elementCount();
  int first = 0;
  for (int i = 1; i <= count; ++i) {
    if (i == count || path.elementAt(i).isMoveTo()) {
      stroker.figure(first, i - 1);
      first = i;
    }
  }
  stroker.finish();
}

}  // namespace kurvo
