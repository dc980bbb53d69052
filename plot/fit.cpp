#include "plot/fit.h"

#include <algorithm>
#include <cmath>

#include "graphics/arguments.h"
#include "graphics/painting.h"
#include "graphics/state.h"
#include "plot/axes.h"
#include "script/builtin_table.h"
#include "script/builtins.h"
#include "script/errors.h"
#include "script/expressions.h"
#include "script/lexer.h"

namespace kurvo {

double transformForAxis(AxisType type, double v) {
  if ((type == AXIS_LOG || type == AXIS_INVERSE) && v == 0) raiseError(ERR_OUT_OF_RANGE);
  return axisTransform(type, v);
}

namespace {

bool withinRanges(const GraphicsState& s, double x, double y) {
  return s.xRange[0] <= x && x <= s.xRange[1] && s.yRange[0] <= y && y <= s.yRange[1];
}

}  // namespace

LineFit fitLeastSquares(const AxesPart& frame, const DataArray& data, int xcol, int ycol) {
  const GraphicsState& s = currentState;
  double n = 0, sx = 0, sy = 0, sxy = 0, sxx = 0;
  for (int64_t r = 0; r < data.rows; ++r) {
    double x = data.at(r, xcol) * s.xMult + s.xShift;
    double y = data.at(r, ycol) * s.yMult + s.yShift;
    if (!withinRanges(s, x, y)) continue;
    x = transformForAxis(xAxisType(frame.type), x);
    y = transformForAxis(yAxisType(frame.type), y);
    n += 1;
    sx += x;
    sy += y;
    sxy += x * y;
    sxx += x * x;
  }
  double m = n * sxx - sx * sx;
  return {(sxx * sy - sx * sxy) / m, (n * sxy - sx * sy) / m};
}

namespace {

// Where the line meets the edge X = x of the frame, moved along the line
// onto the bottom or top edge when it passes below or above.
std::optional<PagePoint> fitEnd(const LineFit& fit, double x, double ylo, double yhi) {
  double y = fit.intercept + fit.slope * x;
  if (ylo <= y && y <= yhi) return PagePoint{x, y};
  if (fit.slope == 0 || !std::isfinite(y)) return std::nullopt;
  double edge = y < ylo ? ylo : yhi;
  return PagePoint{(edge - fit.intercept) / fit.slope, edge};
}

}  // namespace

std::optional<Segment> clipFitToFrame(const AxesPart& a, const LineFit& fit) {
  if (!std::isfinite(fit.intercept) || !std::isfinite(fit.slope)) return std::nullopt;
  double ylo = std::min(a.ylo, a.yhi), yhi = std::max(a.ylo, a.yhi);
  double xlo = std::min(a.xlo, a.xhi), xhi = std::max(a.xlo, a.xhi);
  auto from = fitEnd(fit, a.xlo, ylo, yhi), to = fitEnd(fit, a.xhi, ylo, yhi);
  if (!from || !to) return std::nullopt;
  // A line that passes beside the frame meets the edges' lines outside it.
  for (PagePoint p : {*from, *to})
    if (p.x < xlo || p.x > xhi) return std::nullopt;
  return Segment{*from, *to};
}

namespace {

void paintIfAuto() {
  if (currentState.autoPaint) strokePath();
}

// A result argument of fitline: a pointer (error 20) to a double (error 7).
ValueDescriptor* fetchResultTarget() {
  ValueCell cell;
  TypeCode type = evalExpression(cell);
  if (type != TYPE_POINTER || !cell.target) raiseError(ERR_TYPE_MISMATCH);
  if (cell.target->type != TYPE_DOUBLE) raiseError(ERR_PARAMETER);
  return cell.target;
}

void storeResult(ValueDescriptor* target, double v) {
  ValueCell cell{};
  cell.d = v;
  storeElement(target, cell, TYPE_DOUBLE, 0);
}

PagePoint toPageUnlessMatched(const AxesPart& a, PagePoint p) {
  return currentState.axesCoords ? p : dataToPage(a, p.x, p.y);
}

ValueDescriptor* builtinFitline() {
  DataArray data = dataArrayOf(fetchPointer(ARG_FIRST));
  int xcol = fetchInt(ARG_MIDDLE);
  int ycol = fetchInt(ARG_MIDDLE);
  checkColumn(data, xcol);
  checkColumn(data, ycol);
  ValueDescriptor* a = fetchResultTarget();
  expectDelimiter(',', ERR_PARAMETER);
  ValueDescriptor* b = fetchResultTarget();
  expectDelimiter(')', ERR_PARENS_EXPECTED);
  const AxesPart& frame = requireAxes().axes;
  LineFit fit = fitLeastSquares(frame, data, xcol, ycol);
  storeResult(a, fit.intercept);
  storeResult(b, fit.slope);
  if (auto segment = clipFitToFrame(frame, fit)) {
    appendToPath(new LineItem(toPageUnlessMatched(frame, segment->from),
                              toPageUnlessMatched(frame, segment->to)),
                 false);
    paintIfAuto();
  }
  return noResult();
}

void appendLine(PagePoint from, PagePoint to) { appendToPath(new LineItem(from, to), false); }

ValueDescriptor* builtinErrorbars() {
  int direction = fetchInt(ARG_FIRST);
  DataArray data = dataArrayOf(fetchPointer(ARG_MIDDLE));
  int xcol = fetchInt(ARG_MIDDLE);
  int ycol = fetchInt(ARG_MIDDLE);
  int ecol = fetchInt(ARG_LAST);
  if (direction != 0 && direction != 1) raiseError(ERR_OUT_OF_RANGE);
  for (int col : {xcol, ycol, ecol}) checkColumn(data, col);
  const AxesPart& frame = requireAxes().axes;
  const GraphicsState& s = currentState;
  AxisType xt = xAxisType(frame.type), yt = yAxisType(frame.type);
  double cap = s.fontSize / 2;
  for (int64_t r = 0; r < data.rows; ++r) {
    double x = data.at(r, xcol) * s.xMult + s.xShift;
    double y = data.at(r, ycol) * s.yMult + s.yShift;
    if (!withinRanges(s, x, y)) continue;
    double e = data.at(r, ecol) * (direction == 0 ? s.xMult : s.yMult);
    PagePoint p1 = direction == 0 ? PagePoint{x - e, y} : PagePoint{x, y - e};
    PagePoint p2 = direction == 0 ? PagePoint{x + e, y} : PagePoint{x, y + e};
    p1 = {transformForAxis(xt, p1.x), transformForAxis(yt, p1.y)};
    p2 = {transformForAxis(xt, p2.x), transformForAxis(yt, p2.y)};
    // An end below zero on a logarithmic axis has no place on the page.
    if (!std::isfinite(p1.x + p1.y + p2.x + p2.y)) continue;
    p1 = toPageUnlessMatched(frame, p1);
    p2 = toPageUnlessMatched(frame, p2);
    appendLine(p1, p2);
    for (PagePoint end : {p1, p2}) {
      if (direction == 0)
        appendLine({end.x, end.y - cap}, {end.x, end.y + cap});
      else
        appendLine({end.x - cap, end.y}, {end.x + cap, end.y});
    }
  }
  paintIfAuto();
  return noResult();
}

}  // namespace

void registerFitBuiltins() {
  setBuiltinFunction("fitline", builtinFitline);
  setBuiltinFunction("errorbars", builtinErrorbars);
}

}  // namespace kurvo
