// Axes frames and the mapping between data and page coordinates.
#include "plot/axes.h"

#include <bit>
#include <cmath>
#include <memory>
#include <new>

#include "graphics/arguments.h"
#include "graphics/painting.h"
#include "graphics/state.h"
#include "graphics/view.h"
#include "graphics/window_state.h"
#include "plot/data_array.h"
#include "script/builtin_table.h"
#include "script/builtins.h"
#include "script/errors.h"

namespace kurvo {

// Codes other than AXIS_LOG and AXIS_INVERSE pass the value through unchanged. Zero is not caught
// here, where it would give an infinity on either of those axes; the tests sit in zeroOnNonLinear,
// columnRange and transformedValue.
double axisTransform(AxisType type, double v) {
  switch (type) {
    case AXIS_LOG:
      return std::log10(v);
    case AXIS_INVERSE:
      return 1 / v;
    default:
      return v;
  }
}

// Divides or multiplies by ten and counts the steps: 250 goes 25, 2.5 and gives 2, while 0.25 goes
// to 2.5 and gives -1.
int decadeExponent(double v) {
  double m = std::fabs(v);
  // 0, infinities and NaN would never leave the decade search.
  if (!(m > 0) || !std::isfinite(m)) raiseError(ERR_OUT_OF_RANGE);
  int e = 0;
  if (m >= 1) {
    while (m >= 10) {
      m /= 10;
      ++e;
    }
  } else {
    // The test includes 1, so 0.1 becomes 1, then 10, and ends at -2. Callers that round a range
    // down from an exact power below 1 therefore get the next finer decade.
    while (m <= 1) {
      m *= 10;
      --e;
    }
  }
  return e;
}

double decadeBelow(double v) { return std::pow(10.0, decadeExponent(v)); }

// X and Y must already have been through axisTransform, since the stored limits are on that scale
// too. The scales are data units per page unit, hence the division: with xlo 0, xscale 2 and left
// 4, X = 6 lands at 7.
PagePoint dataToPage(const AxesPart& a, double X, double Y) {
  return {(X - a.xlo) / a.xscale + a.left, (Y - a.ylo) / a.yscale + a.bottom};
}

// The result stays on the axis scale: on a logarithmic axis an x of 2 stands for the data value
// 100.
PagePoint pageToData(const AxesPart& a, double px, double py) {
  return {(px - a.left) * a.xscale + a.xlo, (py - a.bottom) * a.yscale + a.ylo};
}

// Takes raw data limits and stores them transformed. The axis type and the left and right edges
// must be set first, as both enter the result; a frame 12 wide running from 0 to 24 gets an xscale
// of 2.
void setXRange(AxesPart& a, double lo, double hi) {
  a.xlo = axisTransform(xAxisType(a.type), lo);
  a.xhi = axisTransform(xAxisType(a.type), hi);
  a.xscale = (a.xhi - a.xlo) / (a.right - a.left);
}

void setYRange(AxesPart& a, double lo, double hi) {
  a.ylo = axisTransform(yAxisType(a.type), lo);
  a.yhi = axisTransform(yAxisType(a.type), hi);
  a.yscale = (a.yhi - a.ylo) / (a.top - a.bottom);
}

// Returns limits in raw data units, ready for setXRange or setYRange, which apply the axis
// transform themselves.
Range columnRange(AxisType type, const double* data, int64_t rows, int cols, int col) {
  double lo = 1e307, hi = -1e307;
  bool zero = false;
  for (int64_t r = 0; r < rows; ++r) {
    double v = data[r * cols + col];
    if (std::isnan(v)) continue;  // a gap in the plot, as when the range is fixed
    if (!std::isfinite(v)) raiseError(ERR_OUT_OF_RANGE);
    if (v > hi) hi = v;
    if (v < lo) lo = v;
    if (v == 0) zero = true;
  }
  // The starting values are reversed, so a column with no rows or nothing but NaN fails here just
  // as one with a single distinct value does.
  if (!(hi > lo)) raiseError(ERR_OUT_OF_RANGE);
  if (type == AXIS_LINEAR) {
    // The step is the decade of the span: 3 to 47 spans 44, so the step is 10 and the range
    // becomes 0 to 50.
    double step = decadeBelow(hi - lo);
    return {std::floor(lo / step) * step, std::ceil(hi / step) * step};
  }
  if (type == AXIS_INVERSE) {
    // 1e-308 replaces 0 because its reciprocal is still finite, which decadeExponent insists on.
    if (lo == 0) lo = 1e-308;
    if (hi == 0) hi = 1e-308;
    // Rounding is done on the reciprocals, outwards, and then turned back. For 3 to 40, 1/3 goes
    // up to 0.4 and 1/40 down to 0.02, giving {50, 2.5}: lo is the larger data value here, so that
    // 1/v rises along the axis.
    double a = decadeBelow(1 / lo);
    double newHi = 1 / (std::ceil((1 / lo) / a) * a);
    double b = decadeBelow(1 / hi);
    double newLo = 1 / (std::floor((1 / hi) / b) * b);
    return {newLo, newHi};
  }
  // Logarithmic: the decade search has no end for 0.
  if (zero) raiseError(ERR_ZERO_DATA);
  // 3 to 47 gives 1 to 100. A maximum that is itself a power of ten gets one more decade: 100
  // gives 1000.
  return {decadeBelow(lo), decadeBelow(hi) * 10};
}

namespace {

// Takes the raw limits, before the transform turns a zero into an infinity that would spoil the
// scale.
bool zeroOnNonLinear(AxisType type, double lo, double hi) {
  return (type == AXIS_LOG || type == AXIS_INVERSE) && (lo == 0 || hi == 0);
}

// Adds in single precision and returns the bits of the sum, not its value. Float addition depends
// on order, so rearranging the terms can change the digest. The limits are the raw ones, not those
// stored in the frame.
uint32_t frameChecksum(const AxesPart& a, double xlo, double ylo, double xhi, double yhi) {
  float sum = float(a.left) + float(a.right) + float(a.bottom) + float(a.top) +
              float(int8_t(a.type)) + float(xlo) + float(xhi) + float(ylo) + float(yhi);
  return std::bit_cast<uint32_t>(sum);
}

// One edge pair of the frame: centred on the page, or from the origin.
void placeSpan(double length, double origin, double pageSize, double& low, double& high) {
  // A length of 12 on a page 20 wide gives 4 and 16 when centred; an origin of 3 gives 3 and 15.
  if (origin >= kNoOrigin) {
    low = (pageSize - length) / 2;
    high = pageSize - (pageSize - length) / 2;
  } else {
    low = origin;
    high = origin + length;
  }
}

std::unique_ptr<BoxItem>& lastDrawn() {
  static std::unique_ptr<BoxItem> box;
  return box;
}

}  // namespace

// Limits are checked before the frame is allocated, so a bad range leaves neither an item nor a
// changed path. The edges and the type are filled in before setXRange and setYRange, which read
// them.
AxesFrameItem* makeAxesFrame(double xlen, double ylen, double xlo, double ylo, double xhi,
                             double yhi, double x0, double y0) {
  GraphicsState& s = currentState;
  // On a rotated page width and height change places, so that centring uses the page as the user
  // sees it.
  double w = s.pageRot ? kPageHeight : kPageWidth;
  double h = s.pageRot ? kPageWidth : kPageHeight;
  AxesPart a;
  placeSpan(xlen, x0, w, a.left, a.right);
  placeSpan(ylen, y0, h, a.bottom, a.top);
  a.type = s.axesType;
  if (zeroOnNonLinear(xAxisType(a.type), xlo, xhi) || zeroOnNonLinear(yAxisType(a.type), ylo, yhi))
    raiseError(ERR_OUT_OF_RANGE);
  a.outerLeft = a.left;
  a.outerRight = a.right;
  a.outerBottom = a.bottom;
  a.outerTop = a.top;
  setXRange(a, xlo, xhi);
  setYRange(a, ylo, yhi);
  auto* frame = new (std::nothrow) AxesFrameItem({a.left, a.bottom}, {a.right, a.top});
  if (!frame) raiseError(ERR_OUT_OF_MEMORY);
  frame->axes = a;
  frame->digest = frameChecksum(a, xlo, ylo, xhi, yhi);
  appendToPath(frame, false, KIND_AXES);
  if (s.autoPaint) strokePath();
  s.currentAxes = frame;
  return frame;
}

AxesPart copyAxesFrame(const DisplayItem& frame) {
  // The cast serves axesPart(), whose result is only read and copied by value. The item must have
  // an axes part, as the pointer is dereferenced unchecked.
  return *const_cast<DisplayItem&>(frame).axesPart();
}

// The current item may be of another class, so the class is tested before the downcast; both that
// case and a null pointer raise the error.
AxesFrameItem& requireAxes() {
  DisplayItem* item = currentState.currentAxes;
  if (!item || item->itemClass() != ItemClass::AxesFrame) raiseError(ERR_NO_CURRENT_AXES);
  return *static_cast<AxesFrameItem*>(item);
}

const BoxItem* lastDrawnAxes() { return lastDrawn().get(); }
void forgetLastDrawnAxes() { lastDrawn().reset(); }

// Called by a frame once it has drawn its box.
void noteAxesDrawn(const AxesFrameItem& frame) {
  // The box is copied so that it does not depend on the frame's lifetime. When memory runs out the
  // previous copy stays in place and no error is raised.
  auto* copy = new (std::nothrow) BoxItem(frame.p0, frame.p1);
  if (!copy) return;
  copy->edges = frame.edges;
  lastDrawn().reset(copy);
}

namespace {

// Stores a plain pointer without taking ownership. The lock is held just for the assignment, as in
// the other places here that touch windowState.
void makeReadoutAxes(DisplayItem* frame) {
  DrawingLock lock;
  windowState.readoutAxes = frame;
}

// axes_box and abox: the optional origin follows only after a ",".
PagePoint optionalOrigin() {
  int delimiter = nextDelimiter();
  if (delimiter == ')') return {kNoOrigin, kNoOrigin};
  if (delimiter != ',') raiseError(ERR_PARENS_EXPECTED);
  double x0 = fetchDouble(ARG_MIDDLE);
  double y0 = fetchDouble(ARG_LAST);
  return {x0, y0};
}

ValueDescriptor* builtinAxesBox() {
  double xlen = fetchDouble(ARG_FIRST);
  double ylen = fetchDouble(ARG_MIDDLE);
  double xlo = fetchDouble(ARG_MIDDLE);
  double ylo = fetchDouble(ARG_MIDDLE);
  double xhi = fetchDouble(ARG_MIDDLE);
  double yhi = evalDouble();
  PagePoint origin = optionalOrigin();
  AxesFrameItem* frame = makeAxesFrame(xlen, ylen, xlo, ylo, xhi, yhi, origin.x, origin.y);
  // The range flags make plotdata keep these limits instead of choosing them from its columns.
  frame->axes.axesFlags |= BOX_FIXED | X_RANGE_FIXED | Y_RANGE_FIXED;
  makeReadoutAxes(frame);
  return noResult();
}

ValueDescriptor* builtinAbox() {
  double xlen = fetchDouble(ARG_FIRST);
  double ylen = evalDouble();
  PagePoint origin = optionalOrigin();
  // The range from 1 to the side length is provisional: the range flags stay unset, so plotdata
  // may still replace it with one taken from its data.
  AxesFrameItem* frame = makeAxesFrame(xlen, ylen, 1.0, 1.0, xlen, ylen, origin.x, origin.y);
  frame->axes.axesFlags |= BOX_FIXED;
  makeReadoutAxes(frame);
  return noResult();
}

struct Accumulated {
  // The ends start reversed so that the first range added replaces both.
  double xmin = 1e307, ymin = 1e307, xmax = -1e307, ymax = -1e307;
  void addX(Range r) {
    xmin = std::min(xmin, r.lo);
    xmax = std::max(xmax, r.hi);
  }
  void addY(Range r) {
    ymin = std::min(ymin, r.lo);
    ymax = std::max(ymax, r.hi);
  }
};

// Indices count from 0. The cell is converted in place, but it is the caller's copy, so the
// caller's own cell keeps its value.
int columnIndex(const DataArray& a, ValueCell cell, TypeCode type) {
  if (!isIntegral(type)) raiseError(ERR_TYPE_MISMATCH);
  convertValue(type, TYPE_INT, cell);
  checkColumn(a, cell.i);
  return cell.i;
}

double asDouble(ValueCell cell, TypeCode type) {
  if (!isArithmetic(type)) raiseError(ERR_TYPE_MISMATCH);
  convertValue(type, TYPE_DOUBLE, cell);
  return cell.d;
}

// The data form of ascale: arrays, each with optional column indices, the
// first already evaluated into `cell`.  Returns the delimiter read after
// the list (as nextDelimiter gives it).
int accumulateArrays(int which, ValueCell cell, Accumulated& acc) {
  const AxesPart& axes = requireAxes().axes;
  while (true) {
    DataArray a = dataArrayOf(cell.target);
    int xcol = 0, ycol = 1;
    TypeCode type = TYPE_NONE;
    int delimiter = nextDelimiter();
    if (delimiter == ',') {
      type = evalArgument(cell);
      if (isIntegral(type)) {
        (which == 5 ? ycol : xcol) = columnIndex(a, cell, type);
        if (which == 6) {
          expectDelimiter(',', ERR_PARAMETER);
          type = evalArgument(cell);
          ycol = columnIndex(a, cell, type);
        }
        // TYPE_NONE marks that the index has been used up and no value is waiting. Without it the
        // code below would take the index for a value that ends the list and read a second
        // delimiter.
        type = TYPE_NONE;
        delimiter = nextDelimiter();
        if (delimiter == ',') type = evalArgument(cell);
      }
    }
    if (which != 5) acc.addX(columnRange(xAxisType(axes.type), a.data, a.rows, a.cols, xcol));
    if (which != 4) acc.addY(columnRange(yAxisType(axes.type), a.data, a.rows, a.cols, ycol));
    if (type == TYPE_POINTER) continue;
    // Any other value ends the list.
    if (type != TYPE_NONE) delimiter = nextDelimiter();
    return delimiter;
  }
}

// The first argument selects the axes: 4 for x, 5 for y, 6 for both. With plain numbers, 6 takes
// xlo, ylo, xhi, yhi, the corner order of axes_box.
ValueDescriptor* builtinAscale() {
  AxesFrameItem& frame = requireAxes();
  int which = fetchInt(ARG_FIRST);
  if (which < 4 || which > 6) raiseError(ERR_OUT_OF_RANGE);
  Accumulated acc;
  ValueCell cell;
  TypeCode type = evalArgument(cell);
  int delimiter;
  if (type == TYPE_POINTER) {
    delimiter = accumulateArrays(which, cell, acc);
  } else {
    double first = asDouble(cell, type);
    expectDelimiter(',', ERR_PARAMETER);
    if (which == 6) {
      acc.xmin = first;
      acc.ymin = fetchDouble(ARG_MIDDLE);
      acc.xmax = fetchDouble(ARG_MIDDLE);
      acc.ymax = evalDouble();
    } else if (which == 4) {
      acc.xmin = first;
      acc.xmax = evalDouble();
    } else {
      acc.ymin = first;
      acc.ymax = evalDouble();
    }
    delimiter = nextDelimiter();
  }
  // The frame is changed only after the closing parenthesis has been seen, so an error in the
  // argument list leaves its ranges alone.
  if (delimiter != ')') raiseError(ERR_PARENS_EXPECTED);
  AxesPart& a = frame.axes;
  if (which != 5) {
    if (zeroOnNonLinear(xAxisType(a.type), acc.xmin, acc.xmax)) raiseError(ERR_OUT_OF_RANGE);
    setXRange(a, acc.xmin, acc.xmax);
    a.axesFlags |= X_RANGE_FIXED;
  }
  if (which != 4) {
    if (zeroOnNonLinear(yAxisType(a.type), acc.ymin, acc.ymax)) raiseError(ERR_OUT_OF_RANGE);
    setYRange(a, acc.ymin, acc.ymax);
    a.axesFlags |= Y_RANGE_FIXED;
  }
  return noResult();
}

void cmatchOn(const AxesPart& a) {
  GraphicsState& s = currentState;
  {
    DrawingLock lock;
    windowState.readoutDigitsX = readoutDigitsFor(a.xhi - a.xlo);
    windowState.readoutDigitsY = readoutDigitsFor(a.yhi - a.ylo);
    // The CTM must be saved before the mapping goes in, because cmatchOff restores this copy.
    windowState.cmatchCtm = s.ctm;
  }
  putDataMappingInFront(s.ctm, a);
  // The mapping scales by 1/xscale and 1/yscale; the text matrix gets the opposite factors to
  // offset that for text.
  scaleMatrix(s.textMatrix, a.xscale, a.yscale);
  s.axesCoords = 1;
  updateInverse();
}

void cmatchOff(const AxesPart& a) {
  GraphicsState& s = currentState;
  {
    DrawingLock lock;
    // The saved CTM is put back whole, so changes made to the CTM while matching was on are
    // dropped. The text matrix is divided instead, which keeps changes made to it in the meantime.
    s.ctm = windowState.cmatchCtm;
  }
  s.axesCoords = 0;
  updateInverse();
  s.textMatrix.a /= a.xscale;
  s.textMatrix.b /= a.xscale;
  s.textMatrix.c /= a.yscale;
  s.textMatrix.d /= a.yscale;
}

ValueDescriptor* builtinCmatch() {
  readOpeningParenthesis();
  int on = 1;
  if (!acceptDelimiter(')')) {
    on = evalInt() != 0;
    expectDelimiter(')', ERR_PARENS_EXPECTED);
  }
  const AxesPart& a = requireAxes().axes;
  // Acts only on a change of mode. A second cmatch(1) would otherwise save a CTM that already
  // holds the mapping and then apply the mapping twice.
  if (on && !currentState.axesCoords)
    cmatchOn(a);
  else if (!on && currentState.axesCoords)
    cmatchOff(a);
  return noResult();
}

}  // namespace

// Each call goes in front of the one before, so a point meets them in reverse: subtract the lower
// limits, divide by the scales, add the frame corner. That is the arithmetic of dataToPage, and
// another order of calls would give another mapping.
void putDataMappingInFront(Matrix& ctm, const AxesPart& a) {
  translateMatrix(ctm, a.left, a.bottom);
  scaleMatrix(ctm, 1 / a.xscale, 1 / a.yscale);
  translateMatrix(ctm, -a.xlo, -a.ylo);
}

void registerAxesBuiltins() {
  setBuiltinFunction("axes_box", builtinAxesBox);
  setBuiltinFunction("abox", builtinAbox);
  setBuiltinFunction("ascale", builtinAscale);
  setBuiltinFunction("cmatch", builtinCmatch);
}

}  // namespace kurvo
