/*
 * Keeps a path as one run of points plus, for each figure, the index of its first point, so a
 * figure ends where the next begins or the points run out. Moves and lines append to that run, and
 * two converters carry it to and from a QPainterPath. Clearing keeps the point block for reuse.
 */
#include "platform/qt/path_figures.h"

#include <algorithm>
#include <new>
#include <type_traits>
#include <utility>

namespace kurvo {

// realloc moves points as raw bytes and free() runs no destructors, so the point type must allow
// both.
static_assert(std::is_trivially_copyable_v<QPointF> && std::is_trivially_destructible_v<QPointF>);

void PointBuffer::reserve(size_t count) {
  if (count <= capacity_) return;
  void* grown = std::realloc(data_, count * sizeof(QPointF));
  // A failed realloc leaves the old block in data_, so the buffer is unchanged after the throw.
  if (!grown) throw std::bad_alloc();
  data_ = static_cast<QPointF*>(grown);
  capacity_ = count;
}

void PointBuffer::swap(PointBuffer& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
}

void PathFigures::moveTo(QPointF p) {
  if (!figures_.empty() && figures_.back().first + 1 == points_.size()) {
    points_.back() = p;
    // Closing a lone point adds no line but sets the flag, so it is reset for the new start.
    figures_.back().closed = false;
    return;
  }
  figures_.push_back({points_.size(), false});
  points_.push_back(p);
}

void PathFigures::closeFigure() {
  if (figures_.empty()) return;
  // The start is passed by value, so it survives the block moving as it grows.
  lineTo(points_[figures_.back().first]);
  figures_.back().closed = true;
}

void PathFigures::clear() {
  points_.clear();
  figures_.clear();
}

void PathFigures::swap(PathFigures& other) noexcept {
  points_.swap(other.points_);
  figures_.swap(other.figures_);
}

size_t PathFigures::figureEnd(size_t k) const {
  return k + 1 < figures_.size() ? figures_[k + 1].first : points_.size();
}

QRectF PathFigures::controlPointRect() const {
  if (points_.empty()) return QRectF();
  qreal left = points_[0].x(), right = left, top = points_[0].y(), bottom = top;
  for (QPointF p : points_) {
    left = std::min(left, p.x());
    right = std::max(right, p.x());
    top = std::min(top, p.y());
    bottom = std::max(bottom, p.y());
  }
  return QRectF(left, top, right - left, bottom - top);
}

QPainterPath PathFigures::toPainterPath() const {
  QPainterPath path;
  path.reserve(static_cast<int>(points_.size()));
  for (size_t k = 0; k < figures_.size(); ++k) {
    size_t first = figureFirst(k), end = figureEnd(k);
    path.moveTo(points_[first]);
    for (size_t i = first + 1; i < end; ++i) path.lineTo(points_[i]);
    if (figures_[k].closed) path.closeSubpath();
  }
  return path;
}

// Elements carry no close mark, so every figure comes back with closed false.
PathFigures PathFigures::fromPainterPath(const QPainterPath& path) {
  PathFigures figures;
  figures.points_.reserve(static_cast<size_t>(path.elementCount()));
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element& e = path.elementAt(i);
    if (e.isMoveTo()) {
      figures.figures_.push_back({figures.points_.size(), false});
    } else if (figures.points_.empty()) {
      figures.figures_.push_back({0, false});
    }
    figures.points_.push_back(e);
  }
  return figures;
}

}  // namespace kurvo
