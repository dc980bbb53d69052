/*
 * Changes and inverts affine matrices and cuts segments to a box. A new transform is put in front
 * of the old matrix, so it acts on a point first. Clipping notes which sides each end lies beyond
 * and moves outside ends onto edges until the segment is inside or misses the box.
 */
#include "graphics/geometry.h"

#include <cmath>

namespace kurvo {

void translateMatrix(Matrix& m, double tx, double ty) {
  // The shift passes through the old matrix: after scaling by 2, a translation by 3 adds 6.
  m.tx += m.a * tx + m.c * ty;
  m.ty += m.b * tx + m.d * ty;
}

void scaleMatrix(Matrix& m, double sx, double sy) {
  m.a *= sx;
  m.b *= sx;
  m.c *= sy;
  m.d *= sy;
}

void rotateMatrix(Matrix& m, double degrees) {
  double radians = degreesToRadians(degrees);
  double cs = std::cos(radians);
  double sn = std::sin(radians);
  // The copy is needed because c and d use the old a and b.
  Matrix old = m;
  m.a = old.a * cs + old.c * sn;
  m.b = old.b * cs + old.d * sn;
  m.c = old.c * cs - old.a * sn;
  m.d = old.d * cs - old.b * sn;
}

bool invertMatrix(const Matrix& m, Matrix& inverse) {
  double det = m.a * m.d - m.b * m.c;
  // A determinant that overflowed or is NaN is refused like a zero one.
  if (det == 0 || !std::isfinite(det)) return false;
  inverse = Matrix{m.d / det,
                   -m.b / det,
                   -m.c / det,
                   m.a / det,
                   (m.c * m.ty - m.d * m.tx) / det,
                   (m.b * m.tx - m.a * m.ty) / det};
  return true;
}

namespace {

enum : int { LEFT = 1, BELOW = 2, RIGHT = 4, ABOVE = 8 };

// A point on an edge counts as inside, so an end moved there loses that bit.
int regionCode(DevicePoint p, const DoubleBox& box) {
  int code = 0;
  if (p.x < box.xMin) code |= LEFT;
  if (p.x > box.xMax) code |= RIGHT;
  if (p.y < box.yMin) code |= BELOW;
  if (p.y > box.yMax) code |= ABOVE;
  return code;
}

// Moves the outside end `p` of the segment p-q onto the box edge it lies beyond.
void moveOntoEdge(DevicePoint& p, DevicePoint q, int code, const DoubleBox& box) {
  double dx = q.x - p.x, dy = q.y - p.y;
  // The divisors are not zero, since the caller has ruled out both ends lying beyond the same
  // side. For a box from 0 to 10, the end (-10, 15) of a segment to (5, 0) moves to (-5, 10), and
  // in the next pass to (0, 5).
  if (code & ABOVE) {
    p = {p.x + dx * (box.yMax - p.y) / dy, box.yMax};
  } else if (code & BELOW) {
    p = {p.x + dx * (box.yMin - p.y) / dy, box.yMin};
  } else if (code & RIGHT) {
    p = {box.xMax, p.y + dy * (box.xMax - p.x) / dx};
  } else {
    p = {box.xMin, p.y + dy * (box.xMin - p.x) / dx};
  }
}

}  // namespace

bool clipSegmentToBox(DevicePoint& a, DevicePoint& b, const DoubleBox& box) {
  // A NaN would fail all comparisons in regionCode and pass as inside.
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
    return false;
  // Each pass puts one end on an edge; four passes settle every case.
  for (int pass = 0; pass < 8; ++pass) {
    int ca = regionCode(a, box), cb = regionCode(b, box);
    if ((ca | cb) == 0) return true;
    if (ca & cb) return false;
    if (ca)
      moveOntoEdge(a, b, ca, box);
    else
      moveOntoEdge(b, a, cb, box);
    // Ends so far apart that their difference overflows cannot be cut.
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
      return false;
  }
  return (regionCode(a, box) | regionCode(b, box)) == 0;
}

}  // namespace kurvo
