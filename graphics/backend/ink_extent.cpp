#include "graphics/backend/ink_extent.h"

#include <algorithm>
#include <cmath>

namespace kurvo {

namespace {

// PostScript's default mitre limit: a mitre longer than this many line
// widths is bevelled.
constexpr double kMitreLimit = 10.0;
// More than the roundings of a tip's coordinates (which are held to 2^30
// device units) can move it.
constexpr double kRoundingRoom = 1e-3;

}  // namespace

void InkExtent::endClip() {
  if (clip_)
    clip_->intersect(clipPath_);
  else
    clip_ = clipPath_;
}

std::optional<DoubleBox> InkExtent::clipBox(double margin) const {
  if (!clip_) return std::nullopt;
  return DoubleBox{clip_->minX - margin, clip_->minY - margin, clip_->maxX + margin,
                   clip_->maxY + margin};
}

std::optional<DevicePoint> mitreTip(DevicePoint at, DevicePoint in, DevicePoint out, double half) {
  // sin of half the angle between the two lines.
  double cosine = in.x * out.x + in.y * out.y;
  double sinHalf = std::sqrt(std::max(0.0, (1 + cosine) / 2));
  if (sinHalf * kMitreLimit < 1) return std::nullopt;  // bevelled
  double bx = in.x - out.x, by = in.y - out.y;
  double length = std::sqrt(bx * bx + by * by);
  if (!(length > 1e-12)) return std::nullopt;  // straight on
  double reach = half / sinHalf;
  return DevicePoint{at.x + bx / length * reach, at.y + by / length * reach};
}

bool mitreWithin(DevicePoint in, DevicePoint out, double half, double room) {
  // mitreTip's tip lies half / sqrt(s) from the joint, s = (1 + cos) / 2:
  // compared squared, with a margin for the roundings of both ways.
  double cosine = in.x * out.x + in.y * out.y;
  double s = std::max(0.0, (1 + cosine) / 2);
  double r = room - kRoundingRoom;
  return r > 0 && half * half * (1 + 1e-6) < r * r * s;
}

}  // namespace kurvo
