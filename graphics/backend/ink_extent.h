// The extent of the ink a PostScript page body paints: every stroke and area
// widened by how far its ink reaches, and cut to the clip in force, so that
// the declared box holds what can be seen and nothing else.
#pragma once

#include <algorithm>
#include <optional>

#include "graphics/geometry.h"

namespace kurvo {

// Minimum and maximum x and y, in device units; empty until something is added.
struct PsBoundingBox {
  double minX = 1e308, minY = 1e308, maxX = -1e308, maxY = -1e308;
  bool empty() const { return minX > maxX || minY > maxY; }
  // Widens the box by the square of half side `reach` around p.
  void add(DevicePoint p, double reach = 0) {
    minX = std::min(minX, p.x - reach);
    minY = std::min(minY, p.y - reach);
    maxX = std::max(maxX, p.x + reach);
    maxY = std::max(maxY, p.y + reach);
  }
  void add(const PsBoundingBox& other) {
    if (other.empty()) return;
    add(DevicePoint{other.minX, other.minY});
    add(DevicePoint{other.maxX, other.maxY});
  }
  // Narrows the box to its overlap with `other` (empty when none).
  void intersect(const PsBoundingBox& other) {
    minX = std::max(minX, other.minX);
    minY = std::max(minY, other.minY);
    maxX = std::min(maxX, other.maxX);
    maxY = std::min(maxY, other.maxY);
  }
};

class InkExtent {
 public:
  const PsBoundingBox& box() const { return ink_; }

  // One shape (a stroked piece, a mitre, a filled area): its points, each
  // with the reach of its ink, between begin and end; end adds the shape's
  // box, cut to the clip in force.
  void beginShape() { shape_ = {}; }
  void addToShape(DevicePoint p, double reach = 0) { shape_.add(p, reach); }
  void endShape() {
    if (clip_) shape_.intersect(*clip_);
    ink_.add(shape_);
    shape_ = {};
  }

  // How far the box that the shape under construction adds to the ink
  // reaches beyond `p` on its nearest side (negative when p lies outside):
  // a point nearer to p than that adds nothing.
  double roomAround(DevicePoint p) const {
    PsBoundingBox b = shape_;
    // Cut to a clip, only the shape's own box holds for certain.
    if (!clip_) b.add(ink_);
    return std::min({p.x - b.minX, b.maxX - p.x, p.y - b.minY, b.maxY - p.y});
  }

  // A clip path's points between begin and end; the clip in force becomes
  // its overlap with the path's box.
  void beginClip() { clipPath_ = {}; }
  void addToClip(DevicePoint p) { clipPath_.add(p); }
  void endClip();
  // No clip in force.
  void resetClip() { clip_.reset(); }
  // The box of the clip in force grown by `margin` on every side; none when
  // no clip is in force.
  std::optional<DoubleBox> clipBox(double margin) const;

 private:
  PsBoundingBox ink_, shape_, clipPath_;
  std::optional<PsBoundingBox> clip_;
};

// How far the mitre at a join reaches beyond the joint `at`, where a line of
// half width `half` coming in along the unit direction `in` leaves along
// `out`: the mitre's tip, or none where the mitre limit (10) bevels the join
// or the line goes straight on.
std::optional<DevicePoint> mitreTip(DevicePoint at, DevicePoint in, DevicePoint out, double half);
// Whether that mitre's tip, if any, lies nearer to the joint than `room`
// for certain; found without the roots and quotients of mitreTip.
bool mitreWithin(DevicePoint in, DevicePoint out, double half, double room);

}  // namespace kurvo
