// The figures of a path bracket as plain points: moves and lines are all a
// presentation space's paths hold, and a stroke of a million points is then
// handed to the rasteriser as it was built, without a QPainterPath of its own.
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <cstddef>
#include <vector>

namespace kurvo {

class PathFigures {
 public:
  struct Figure {
    size_t first;  // its move's point
    bool closed;
  };

  // As QPainterPath's calls: a move right after a move takes its place, a line
  // to where the path stands adds nothing, a close adds the line back to the
  // figure's start unless it is there.
  void moveTo(QPointF p);
  void lineTo(QPointF p) {
    if (points_.empty()) moveTo(QPointF(0, 0));
    if (p == points_.back()) return;
    points_.push_back(p);
  }
  void closeFigure();
  void clear();
  void swap(PathFigures& other) noexcept;

  bool empty() const { return points_.empty(); }
  // The points of every figure, one after the other (what a QPainterPath of
  // the same calls holds as its elements).
  std::vector<QPointF>& points() { return points_; }
  const std::vector<QPointF>& points() const { return points_; }
  const std::vector<Figure>& figures() const { return figures_; }
  // The points of figure k: [figureFirst(k), figureEnd(k)).
  size_t figureFirst(size_t k) const { return figures_[k].first; }
  size_t figureEnd(size_t k) const;

  QRectF controlPointRect() const;
  QPainterPath toPainterPath() const;
  static PathFigures fromPainterPath(const QPainterPath& path);

 private:
  std::vector<QPointF> points_;
  std::vector<Figure> figures_;
};

}  // namespace kurvo
