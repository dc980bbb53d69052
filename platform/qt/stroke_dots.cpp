/*
 * Builds one path with a shape centred on each point. A pen of width 6 at (10, 10) gives a square
 * from (7, 7) to (13, 13).
 */
#include "platform/qt/stroke_dots.h"

namespace kurvo {

QPainterPath dotsAt(const std::vector<QPointF>& points, const QPen& pen) {
  QPainterPath dots;
  if (pen.capStyle() == Qt::FlatCap || pen.widthF() <= 0) return dots;
  qreal half = pen.widthF() / 2;
  for (QPointF centre : points) {
    if (pen.capStyle() == Qt::RoundCap) {
      dots.addEllipse(centre, half, half);
    } else {
      dots.addRect(QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half));
    }
  }
  return dots;
}

}  // namespace kurvo
