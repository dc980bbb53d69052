// The figures of a path bracket as plain points: moves and lines are all a
// presentation space's paths hold, and a stroke of a million points is then
// handed to the rasteriser as it was built, without a QPainterPath of its own.
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace kurvo {

// Points in one block that grows by realloc: a block of a million points then moves its
// pages along instead of copying them into new ones.
class PointBuffer {
 public:
  PointBuffer() = default;
  ~PointBuffer() { std::free(data_); }
  PointBuffer(const PointBuffer&) = delete;
  PointBuffer& operator=(const PointBuffer&) = delete;
  PointBuffer(PointBuffer&& other) noexcept { swap(other); }
  PointBuffer& operator=(PointBuffer&& other) noexcept {
    swap(other);
    return *this;
  }

  void push_back(QPointF p) {
    if (size_ == capacity_) grow();
    data_[size_++] = p;
  }
  void reserve(size_t count);
  void clear() { size_ = 0; }
  void swap(PointBuffer& other) noexcept;

  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  QPointF* data() { return data_; }
  const QPointF* data() const { return data_; }
  QPointF& operator[](size_t i) { return data_[i]; }
  const QPointF& operator[](size_t i) const { return data_[i]; }
  QPointF& back() { return data_[size_ - 1]; }
  const QPointF* begin() const { return data_; }
  const QPointF* end() const { return data_ + size_; }

 private:
  void grow() { reserve(capacity_ < 64 ? 64 : capacity_ * 2); }

  QPointF* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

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
  PointBuffer& points() { return points_; }
  const PointBuffer& points() const { return points_; }
  const std::vector<Figure>& figures() const { return figures_; }
  // The points of figure k: [figureFirst(k), figureEnd(k)).
  size_t figureFirst(size_t k) const { return figures_[k].first; }
  size_t figureEnd(size_t k) const;

  QRectF controlPointRect() const;
  QPainterPath toPainterPath() const;
  static PathFigures fromPainterPath(const QPainterPath& path);

 private:
  PointBuffer points_;
  std::vector<Figure> figures_;
};

}  // namespace kurvo
