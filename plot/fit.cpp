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
  TypeCode type = evalArgument(cell);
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

// The frame's transformed ranges, low to high.
struct FrameRanges {
  double xlo, xhi, ylo, yhi;
};

FrameRanges frameRanges(const AxesPart& a) {
  return {std::min(a.xlo, a.xhi), std::max(a.xlo, a.xhi), std::min(a.ylo, a.yhi),
          std::max(a.ylo, a.yhi)};
}

// Cuts an axis-parallel segment to the frame; false when nothing is left.
bool clipToFrame(const FrameRanges& f, PagePoint& from, PagePoint& to) {
  auto cut = [](double& a, double& b, double lo, double hi) {
    bool ascending = a <= b;
    double low = std::max(std::min(a, b), lo), high = std::min(std::max(a, b), hi);
    if (!(low <= high)) return false;
    a = ascending ? low : high;
    b = ascending ? high : low;
    return true;
  };
  if (from.x == to.x && !(f.xlo <= from.x && from.x <= f.xhi)) return false;
  if (from.y == to.y && !(f.ylo <= from.y && from.y <= f.yhi)) return false;
  return cut(from.x, to.x, f.xlo, f.xhi) && cut(from.y, to.y, f.ylo, f.yhi);
}

// One error bar in the frame's transformed coordinates: its ends, and
// whether each is a real end (with a cap) or where the bar leaves a
// logarithmic axis at the frame's low edge.
struct Bar {
  double from, to;
  bool capFrom = true, capTo = true;
};

// The bar from v - e to v + e along an axis of the given type; none when no
// part of it lies on the axis.
std::optional<Bar> barAlong(AxisType type, double v, double e, double low) {
  if (type != AXIS_LOG) return Bar{transformForAxis(type, v - e), transformForAxis(type, v + e)};
  // On a logarithmic axis the part at or below 0 runs down to the frame.
  double a = v - e, b = v + e;
  if (a <= 0 && b <= 0) return std::nullopt;
  Bar bar{a > 0 ? std::log10(a) : low, b > 0 ? std::log10(b) : low, a > 0, b > 0};
  if (std::max(bar.from, bar.to) < low) return std::nullopt;
  return bar;
}

class ErrorBarWriter {
 public:
  ErrorBarWriter(const AxesPart& frame, const GraphicsState& s)
      : frame_(frame), ranges_(frameRanges(frame)), clip_(s.axesClip), cap_(s.fontSize / 2) {}

  // A bar along x (direction 0) or y, standing at `across` on the other
  // axis; all in the frame's transformed coordinates.
  void add(int direction, double across, const Bar& bar) {
    bool horizontal = direction == 0;
    auto at = [&](double along) {
      return horizontal ? PagePoint{along, across} : PagePoint{across, along};
    };
    PagePoint from = toPageUnlessMatched(frame_, at(bar.from));
    PagePoint to = toPageUnlessMatched(frame_, at(bar.to));
    line(from, to);
    if (bar.capFrom) capAt(horizontal, from);
    if (bar.capTo) capAt(horizontal, to);
  }

 private:
  void capAt(bool horizontal, PagePoint end) {
    if (horizontal)
      line({end.x, end.y - cap_}, {end.x, end.y + cap_});
    else
      line({end.x - cap_, end.y}, {end.x + cap_, end.y});
  }
  // With axesclip on the bars are cut at the frame, as the data line is.
  void line(PagePoint from, PagePoint to) {
    if (clip_ && !clipToFrame(clipRanges(), from, to)) return;
    appendToPath(new LineItem(from, to), false);
  }
  FrameRanges clipRanges() const {
    if (currentState.axesCoords) return ranges_;
    return {std::min(frame_.left, frame_.right), std::max(frame_.left, frame_.right),
            std::min(frame_.bottom, frame_.top), std::max(frame_.bottom, frame_.top)};
  }

  const AxesPart& frame_;
  FrameRanges ranges_;
  bool clip_;
  double cap_;
};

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
  FrameRanges ranges = frameRanges(frame);
  ErrorBarWriter writer(frame, s);
  for (int64_t r = 0; r < data.rows; ++r) {
    double x = data.at(r, xcol) * s.xMult + s.xShift;
    double y = data.at(r, ycol) * s.yMult + s.yShift;
    if (!withinRanges(s, x, y)) continue;
    double e = data.at(r, ecol) * (direction == 0 ? s.xMult : s.yMult);
    std::optional<Bar> bar =
        direction == 0 ? barAlong(xt, x, e, ranges.xlo) : barAlong(yt, y, e, ranges.ylo);
    double across = direction == 0 ? transformForAxis(yt, y) : transformForAxis(xt, x);
    // A point below zero across a logarithmic axis has no place on the page.
    if (!bar || !std::isfinite(across + bar->from + bar->to)) continue;
    writer.add(direction, across, *bar);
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
