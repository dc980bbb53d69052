// Axes frames: the mapping between data and page coordinates for linear,
// logarithmic and inverse axes, the automatic choice of a range from a data
// column, and the frame built-ins axes_box, abox, ascale and cmatch.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/geometry.h"
#include "graphics/items.h"

namespace kurvo {

enum AxisType : uint8_t { AXIS_LINEAR = 1, AXIS_LOG = 2, AXIS_INVERSE = 4 };

// Bits of AxesPart::axesFlags.
inline constexpr int32_t BOX_FIXED = 1 << 0;
inline constexpr int32_t X_RANGE_FIXED = 1 << 1;
inline constexpr int32_t Y_RANGE_FIXED = 1 << 2;
inline int32_t tickSideBit(int side) { return 1 << (5 + side); }
inline int32_t tickLabelSideBit(int side) { return 1 << (9 + side); }
inline int32_t labelSideBit(int side) { return 1 << (13 + side); }

// Sides of a frame.
enum Side : int { SIDE_BOTTOM = 0, SIDE_LEFT = 1, SIDE_TOP = 2, SIDE_RIGHT = 3 };
inline bool isXSide(int side) { return side == SIDE_BOTTOM || side == SIDE_TOP; }

// The value that stands for an absent frame origin.
inline constexpr double kNoOrigin = 1.7e308;

inline AxisType xAxisType(uint8_t code) { return AxisType(code & 0x0f); }
inline AxisType yAxisType(uint8_t code) { return AxisType(code >> 4); }
inline AxisType sideAxisType(const AxesPart& a, int side) {
  return isXSide(side) ? xAxisType(a.type) : yAxisType(a.type);
}

// v, log10(v) or 1/v.
double axisTransform(AxisType type, double v);
// The decade of |v|: 0 for 1..9.99, 1 for 10.., -1 for 0.11..1 (an exact
// power of ten below 1 counts one lower).  Error 41 for 0, infinities and
// NaN, which have no decade.
int decadeExponent(double v);
double decadeBelow(double v);

PagePoint dataToPage(const AxesPart& a, double X, double Y);
PagePoint pageToData(const AxesPart& a, double px, double py);
void setXRange(AxesPart& a, double lo, double hi);
void setYRange(AxesPart& a, double lo, double hi);

// The rounded range of column `col` of a rows x cols array for an axis of
// `type` (error 41 for fewer than two distinct values or values that are
// not finite, 52 for 0 on a logarithmic axis).
struct Range {
  double lo, hi;
};
Range columnRange(AxisType type, const double* data, int64_t rows, int cols, int col);

// A new frame with the state's axestype, appended to the current path and
// made the current axes (stroked at once when autoPaint is set).
AxesFrameItem* makeAxesFrame(double xlen, double ylen, double xlo, double ylo, double xhi,
                             double yhi, double x0, double y0);
// The axes part of `frame` for an item derived from it.
AxesPart copyAxesFrame(const DisplayItem& frame);

// The current axes (error 48 when there are none).
AxesFrameItem& requireAxes();

// The box part (bounding box and edges) of the frame drawn last; none
// before the first.
const BoxItem* lastDrawnAxes();
void forgetLastDrawnAxes();
// Keeps a copy of the box part of a frame that has drawn itself.
void noteAxesDrawn(const AxesFrameItem& frame);

// Puts the mapping from the frame's data coordinates to the page in front of
// the matrix (it is applied first), so that user coordinates become the
// frame's data coordinates.
void putDataMappingInFront(Matrix& ctm, const AxesPart& a);

void registerAxesBuiltins();

}  // namespace kurvo
