// Points, the 2-D affine matrices of the imaging model and the engine's
// angle conventions.
#pragma once

namespace kurvo {

// The engine's value of pi and its multiples, as the drawing code has
// always used them (not the full-precision constant).
inline constexpr double PI_ENGINE = 3.14159;
inline constexpr double TWO_PI_ENGINE = 6.28318;
inline constexpr double HALF_PI_ENGINE = 1.570795;
inline constexpr double QUARTER_PI_ENGINE = 0.7853975;

inline double degreesToRadians(double degrees) { return degrees / 360 * 2 * PI_ENGINE; }
inline double radiansToDegrees(double radians) { return radians / (2 * PI_ENGINE) * 360; }

// A point in user or page coordinates (centimetres on the page).
struct PagePoint {
  double x = 0;
  double y = 0;
};

// A point in device units, before rounding.
struct DevicePoint {
  double x = 0;
  double y = 0;
};

// Six doubles in the PostScript convention: (x, y) maps to
// (a*x + c*y + tx, b*x + d*y + ty); new transforms go in front.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};

inline PagePoint applyMatrix(const Matrix& m, PagePoint p) {
  return {m.a * p.x + m.c * p.y + m.tx, m.b * p.x + m.d * p.y + m.ty};
}

// translate, scale and rotate in front of the matrix.  They serve both the
// CTM and the text matrix.
void translateMatrix(Matrix& m, double tx, double ty);
void scaleMatrix(Matrix& m, double sx, double sy);
void rotateMatrix(Matrix& m, double degrees);
// The inverse, or false (and `inverse` untouched) when the matrix is singular.
bool invertMatrix(const Matrix& m, Matrix& inverse);
// Whether the matrix turns axes (b or c non-zero).
inline bool isRotated(const Matrix& m) { return m.b != 0 || m.c != 0; }

// --- Text matrix operations ------------------------------------------------------

inline void setTextOrigin(Matrix& m, double x, double y) {
  m.tx = x;
  m.ty = y;
}
// The diagonal (w, -w); the translation stays.
inline void resetTextMatrix(Matrix& m, double w) {
  m.a = w;
  m.d = -w;
  m.b = 0;
  m.c = 0;
}
// Moves (x, y) by one text line in the direction of increasing glyph y.
inline void lineOffset(const Matrix& m, double fontAspect, double& x, double& y) {
  x += 2 * fontAspect * m.c;
  y += 2 * fontAspect * m.d;
}

// --- Clipping ----------------------------------------------------------------------

struct DoubleBox {
  double xMin, yMin, xMax, yMax;
};

// Cuts the segment a-b to the box (Cohen-Sutherland); false when no part of
// it lies inside.
bool clipSegmentToBox(DevicePoint& a, DevicePoint& b, const DoubleBox& box);

}  // namespace kurvo
