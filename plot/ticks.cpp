// Tick values, tick sets and tick labels.
#include "plot/ticks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>

#include "graphics/arguments.h"
#include "graphics/backend/backend.h"
#include "graphics/painting.h"
#include "graphics/state.h"
#include "graphics/view.h"
#include "plot/axes.h"
#include "plot/text.h"
#include "script/builtin_table.h"
#include "script/builtins.h"
#include "script/errors.h"

namespace kurvo {

namespace {

// The lowest and highest point of a set of page points.
struct Extent {
  PagePoint low{1e308, 1e308}, high{-1e308, -1e308};
  void add(PagePoint p) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  }
};

// The strip one tick length deep along the side.
void tickStrip(const AxesPart& a, int side, double length, PagePoint& p0, PagePoint& p1) {
  Extent e;
  switch (side) {
    case SIDE_BOTTOM:
      e.add({a.left, a.bottom});
      e.add({a.right, a.bottom + length});
      break;
    case SIDE_TOP:
      e.add({a.left, a.top});
      e.add({a.right, a.top - length});
      break;
    case SIDE_LEFT:
      e.add({a.left, a.bottom});
      e.add({a.left + length, a.top});
      break;
    default:
      e.add({a.right, a.bottom});
      e.add({a.right - length, a.top});
      break;
  }
  p0 = e.low;
  p1 = e.high;
}

}  // namespace

TickMarksItem::TickMarksItem(const AxesPart& axes, double length, int side,
                             std::vector<LineItem> ticks)
    : DisplayItem(ItemClass::TickMarks),
      axes(axes),
      tickLength(length),
      ticks(std::move(ticks)),
      side(side) {
  tickStrip(axes, side, currentState.tickLength, p0, p1);
  float sum = float(this->ticks.size()) + float(side) + float(length);
  for (const LineItem& t : this->ticks) sum += float(isXSide(side) ? t.p0.x : t.p0.y);
  digest = std::bit_cast<uint32_t>(sum);
}

void TickMarksItem::draw() {
  if (outcode(p0, p1) == 4) return;
  for (LineItem tick : ticks) {
    tick.colour = colour;
    tick.width = width;
    tick.style = 0;
    tick.startCode = tick.endCode = CODE_BUTT;
    drawLineItem(tick);
  }
}

void TickMarksItem::transform(const Matrix& ctm) {
  Extent e;
  for (PagePoint corner : {p0, p1, PagePoint{p0.x, p1.y}, PagePoint{p1.x, p0.y}})
    e.add(applyMatrix(ctm, corner));
  p0 = e.low;
  p1 = e.high;
  for (LineItem& t : ticks) t.transform(ctm);
}

DisplayItem* TickMarksItem::clone() const {
  try {
    return new TickMarksItem(*this);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void TickMarksItem::emitPath() const {
  for (const LineItem& t : ticks) t.emitPath();
}

void TickMarksItem::highlight(int colour) const {
  for (const LineItem& t : ticks) t.highlight(colour);
}

namespace {

// How near, in steps, a tick must come to an end of the axis to count.
constexpr double kEndTolerance = 1e-3;

struct OrderedRange {
  double lo, hi;
};

OrderedRange sideRange(const AxesPart& a, int side) {
  double lo = isXSide(side) ? a.xlo : a.ylo, hi = isXSide(side) ? a.xhi : a.yhi;
  if (lo > hi) std::swap(lo, hi);
  // Nothing below would end for these.
  if (!std::isfinite(lo) || !std::isfinite(hi)) raiseError(ERR_OUT_OF_RANGE);
  return {lo, hi};
}

// Ticks at multiples of the step (from the low end with a given step), up
// to the high end.  The values are computed, not accumulated, and the ends
// are met within a small part of the step, so that the last tick of 0.1..0.3
// is not lost to rounding.
std::vector<double> linearTicks(OrderedRange r, const double* givenStep) {
  double step, origin = 0, first = 0;
  if (givenStep) {
    step = *givenStep;
    origin = r.lo;
  } else {
    double d = decadeBelow(r.hi - r.lo);
    step = roundHalfToZero((r.hi - r.lo) / d / 10.0) * d;
    if (step == 0) {
      d /= 4.0;
      step = roundHalfToZero((r.hi - r.lo) / d) * d / 10.0;
    }
    // The first multiple of the step at or above the low end.
    first = std::ceil(r.lo / step - kEndTolerance);
  }
  double last = r.hi + kEndTolerance * std::fabs(step);
  std::vector<double> values;
  for (int k = 0; k < kMaxTicks; ++k) {
    double v = origin + (first + k) * step;
    if (!(v <= last)) break;
    values.push_back(v);
  }
  return values;
}

void keepIfWithin(std::vector<double>& values, double v, double rmin, double rmax) {
  if (values.size() < size_t(kMaxTicks) && rmin <= v && v <= rmax) values.push_back(v);
}

std::vector<double> logTicks(OrderedRange r, const double* givenStep) {
  double rmin = std::pow(10.0, r.lo), rmax = std::pow(10.0, r.hi);
  std::vector<double> values;
  if (givenStep) {
    // Steps that do not move t at its magnitude end with the guard.
    double t = std::floor(r.lo);
    for (int guard = 0; t < std::ceil(r.hi) && values.size() < size_t(kMaxTicks) && guard < 10000;
         ++guard) {
      double v = std::pow(10.0, t);
      if (rmin <= v && v <= rmax) {
        values.push_back(v);
        t += *givenStep;
      } else {
        t += 1;
      }
    }
    return values;
  }
  double decades = std::ceil(r.hi - r.lo), e0 = std::floor(r.lo);
  auto decade = [&](double e, std::initializer_list<int> mantissas) {
    for (int m : mantissas) keepIfWithin(values, m * std::pow(10.0, e), rmin, rmax);
  };
  if (decades == 1) {
    decade(e0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  } else if (decades == 2) {
    decade(e0 + 1, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    decade(e0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  } else if (decades == 3 || decades == 4) {
    for (double e = e0; e < e0 + decades; ++e) decade(e, {1, 2, 5});
  } else {
    double end = std::ceil(r.hi);
    for (double e = e0; e < end && values.size() < size_t(kMaxTicks); ++e)
      keepIfWithin(values, std::pow(10.0, e), rmin, rmax);
  }
  return values;
}

}  // namespace

std::vector<double> chooseTicks(int side, const double* step) {
  const AxesPart& a = requireAxes().axes;
  OrderedRange r = sideRange(a, side);
  switch (sideAxisType(a, side)) {
    case AXIS_LINEAR:
      return linearTicks(r, step);
    case AXIS_INVERSE: {
      std::vector<double> values = linearTicks(r, step);
      for (double& v : values) v = 1 / v;
      return values;
    }
    case AXIS_LOG:
      return logTicks(r, step);
  }
  return {};
}

namespace {

double transformedTick(AxisType type, double v) {
  if (type == AXIS_LOG && v < 0) raiseError(ERR_NEGATIVE_DATA);
  if ((type == AXIS_LOG || type == AXIS_INVERSE) && v == 0) raiseError(ERR_ZERO_DATA);
  return axisTransform(type, v);
}

LineItem tickLine(const AxesPart& a, int side, double position, double length) {
  switch (side) {
    case SIDE_BOTTOM:
      return LineItem({position, a.bottom}, {position, a.bottom + length});
    case SIDE_LEFT:
      return LineItem({a.left, position}, {a.left + length, position});
    case SIDE_TOP:
      return LineItem({position, a.top}, {position, a.top - length});
    default:
      return LineItem({a.right, position}, {a.right - length, position});
  }
}

}  // namespace

TickMarksItem* makeTickSet(const AxesPart& frame, double length, int side,
                           const std::vector<double>& values) {
  AxisType type = sideAxisType(frame, side);
  std::vector<LineItem> ticks;
  ticks.reserve(values.size());
  for (double v : values) {
    double t = transformedTick(type, v);
    double position = isXSide(side) ? dataToPage(frame, t, 0).x : dataToPage(frame, 0, t).y;
    ticks.push_back(tickLine(frame, side, position, length));
  }
  auto* item = new (std::nothrow) TickMarksItem(frame, length, side, std::move(ticks));
  if (!item) raiseError(ERR_OUT_OF_MEMORY);
  return item;
}

void addTickSide(int side, const std::vector<double>& values) {
  AxesFrameItem& frame = requireAxes();
  appendToPath(makeTickSet(frame.axes, currentState.tickLength, side, values), false);
  frame.tickLists[side] = values;
  frame.axes.axesFlags |= tickSideBit(side);
}

std::string formatTickValue(double v) { return formatInCLocale(64, "%g", v); }

namespace {

bool hasTickList(const AxesFrameItem& frame, int side) {
  return frame.axes.axesFlags & tickSideBit(side);
}

int labelEvery(size_t n) {
  if (n <= 4) return 1;
  if (n <= 7) return 2;
  if (n == 8 || n == 9 || n == 12 || n == 13) return 4;
  if (n == 10 || n == 11) return 5;
  return int(n / 4 + 1);
}

}  // namespace

namespace {

// How far a label reaches along its side's axis on the page.
double labelReach(const std::string& text, int side);

// The decade labels of a logarithmic side: the powers of ten on the axis,
// thinned to every second, fifth, tenth ... decade until neighbours stand
// clear of each other.  With fewer than two powers of ten the axis' ends are
// labelled as well.
std::vector<double> logLabelValues(const AxesPart& a, int side) {
  OrderedRange r = sideRange(a, side);
  double rmin = std::pow(10.0, r.lo), rmax = std::pow(10.0, r.hi);
  std::vector<double> decades;
  // A power of ten at an end counts, however the logarithm rounded.
  for (double e = std::floor(r.lo); e <= std::ceil(r.hi); ++e)
    keepIfWithin(decades, std::pow(10.0, e), rmin * (1 - 1e-12), rmax * (1 + 1e-12));
  if (decades.size() < 2) {
    std::vector<double> values{rmin};
    for (double v : decades)
      if (v != rmin && v != rmax) values.push_back(v);
    values.push_back(rmax);
    return values;
  }
  double reach = 0;
  for (double v : decades) reach = std::max(reach, labelReach(formatTickValue(v), side));
  double scale = std::fabs(isXSide(side) ? a.xscale : a.yscale);  // decades per cm
  double gap = reach * 1.25;                                      // a label and some space
  static const int kEvery[] = {1, 2, 5, 10, 20, 50, 100};
  int every = kEvery[0];
  for (int c : kEvery) {
    every = c;
    if (c / scale >= gap) break;
  }
  std::vector<double> values;
  for (double v : decades) {
    long e = std::lround(std::log10(v));
    if (e % every == 0) values.push_back(v);
  }
  return values;
}

}  // namespace

void autoTickLabels(int side) {
  AxesFrameItem& frame = requireAxes();
  if (!hasTickList(frame, side)) raiseError(ERR_NO_TICKMARKS);
  const AxesPart& a = frame.axes;
  std::vector<double> values;
  if (sideAxisType(a, side) == AXIS_LOG) {
    values = logLabelValues(a, side);
  } else {
    const std::vector<double>& ticks = frame.tickLists[side];
    size_t c = size_t(labelEvery(ticks.size()));
    for (size_t i = 0; i < ticks.size(); i += c) values.push_back(ticks[i]);
  }
  std::vector<std::string> texts;
  for (double v : values) texts.push_back(formatTickValue(v));
  placeTickLabels(side, values, texts);
}

namespace {

// Where a label's glyphs lie around its text origin on the page: the box of
// its advance (0..w) by the height of a line of glyphs, turned by the text
// matrix.  Labels are placed so that this box stands outside the frame where
// an upright label's would, whatever the font direction.
struct LabelBox {
  double x0, x1, y0, y1;  // the turned box, relative to the origin
  double half;            // half the height of an upright label
  double line;            // one text line
  double outer;           // how far the outer box reaches beyond an upright label
};

LabelBox labelBox(const GraphicsState& s, TextSize t) {
  const Matrix& m = s.textMatrix;
  double q = s.fontAspect / 2;  // glyphs reach about this far above and below the origin
  double xs[] = {-q * m.c, q * m.c, t.w * m.a - q * m.c, t.w * m.a + q * m.c};
  double ys[] = {-q * m.d, q * m.d, t.w * m.b - q * m.d, t.w * m.b + q * m.d};
  double size = std::hypot(m.c, m.d);  // the length of a glyph unit across the line
  return {*std::min_element(xs, xs + 4),
          *std::max_element(xs, xs + 4),
          *std::min_element(ys, ys + 4),
          *std::max_element(ys, ys + 4),
          q * size,
          2 * s.fontAspect * size,
          t.h * size / 2 * s.fontAspect - q * size};
}

double labelReach(const std::string& text, int side) {
  LabelBox box = labelBox(currentState, measureString(text));
  return isXSide(side) ? box.x1 - box.x0 : box.y1 - box.y0;
}

}  // namespace

void placeTickLabels(int side, const std::vector<double>& values,
                     const std::vector<std::string>& texts) {
  AxesFrameItem& frame = requireAxes();
  AxesPart& a = frame.axes;
  const GraphicsState& s = currentState;
  double margin = s.tickLMarg, size = s.fontSize, wmax = 0;
  AxisType type = sideAxisType(a, side);
  for (size_t i = values.size(); i-- > 0;) {
    LabelBox box = labelBox(s, measureString(texts[i]));
    if ((type == AXIS_LOG || type == AXIS_INVERSE) && values[i] == 0) raiseError(ERR_OUT_OF_RANGE);
    double v = axisTransform(type, values[i]);
    PagePoint p = isXSide(side) ? dataToPage(a, v, 0) : dataToPage(a, 0, v);
    double centredX = p.x - (box.x0 + box.x1) / 2, centredY = p.y - (box.y0 + box.y1) / 2;
    switch (side) {
      case SIDE_BOTTOM: {
        // The top of the box where an upright label's top is.
        double y = a.bottom - box.line - margin - (box.y1 - box.half);
        drawString(texts[i], centredX, y);
        a.outerBottom = y + box.y0 - box.outer;
        break;
      }
      case SIDE_TOP: {
        double y = a.top + box.line + margin + (-box.half - box.y0);
        drawString(texts[i], centredX, y);
        a.outerTop = y + box.y1 + box.outer;
        break;
      }
      case SIDE_LEFT:
        drawString(texts[i], a.left - size - margin - box.x1, centredY);
        wmax = std::max(wmax, box.x1 - box.x0);
        a.outerLeft = a.left - wmax - size - margin;
        break;
      default:
        drawString(texts[i], a.right + size + margin - box.x0, centredY);
        wmax = std::max(wmax, box.x1 - box.x0);
        a.outerRight = a.right + wmax + size + margin;
        break;
    }
  }
}

namespace {

void paintIfAuto() {
  if (currentState.autoPaint) strokePath();
}

int fetchSide(int highest) {
  ValueCell cell;
  TypeCode type = evalArgument(cell);
  if (!isIntegral(type)) raiseError(ERR_TYPE_MISMATCH);
  convertValue(type, TYPE_INT, cell);
  if (cell.i < 0 || cell.i > highest) raiseError(ERR_OUT_OF_RANGE);
  return cell.i;
}

// The values after the side, up to ")".
std::vector<double> readTickValues() {
  std::vector<double> values;
  while (true) {
    double v = evalDouble();
    if (values.size() + 1 >= size_t(kMaxTicks)) raiseError(ERR_OUT_OF_RESOURCE);
    values.push_back(v);
    int delimiter = nextDelimiter();
    if (delimiter == ')') return values;
    if (delimiter != ',') raiseError(ERR_PARAMETER);
  }
}

void automaticTicks(int side) { addTickSide(side, chooseTicks(side)); }

ValueDescriptor* builtinTickmarks() {
  requireAxes();
  readOpeningParenthesis();
  if (acceptDelimiter(')')) {
    for (int side : {SIDE_BOTTOM, SIDE_TOP, SIDE_LEFT, SIDE_RIGHT}) automaticTicks(side);
    paintIfAuto();
    return noResult();
  }
  int code = fetchSide(5);
  int side = code >= 4 ? code - 4 : code;
  std::vector<double> values;
  if (moreArguments()) {
    values = readTickValues();
    if (values.size() == 1) values = chooseTicks(side, &values[0]);
  } else {
    values = chooseTicks(side);
  }
  addTickSide(side, values);
  if (code >= 4) addTickSide(side + 2, values);
  paintIfAuto();
  return noResult();
}

// The labelled form of ticklabel: values, each optionally followed by its
// text, up to ")".
void readLabels(std::vector<double>& values, std::vector<std::string>& texts) {
  values.push_back(evalDouble());
  bool pending = true;  // the latest value has no text yet
  auto count = [&] {
    if (values.size() + 1 >= size_t(kMaxTicks)) raiseError(ERR_OUT_OF_RESOURCE);
  };
  while (true) {
    int delimiter = nextDelimiter();
    if (delimiter == ')') break;
    if (delimiter != ',') raiseError(ERR_PARAMETER);
    ValueCell cell;
    TypeCode type = evalArgument(cell);
    if (type == TYPE_POINTER) {
      if (!cell.target || cell.target->type != TYPE_CHAR) raiseError(ERR_QUOTE_EXPECTED);
      if (pending)
        texts.push_back(scriptText(cell.target));
      else
        texts.back() = scriptText(cell.target);
      pending = false;
      continue;
    }
    if (!isArithmetic(type)) raiseError(ERR_TYPE_MISMATCH);
    convertValue(type, TYPE_DOUBLE, cell);
    if (pending) texts.push_back(formatTickValue(values.back()));
    count();
    values.push_back(cell.d);
    pending = true;
  }
  if (pending) texts.push_back(formatTickValue(values.back()));
}

void labelSide(AxesFrameItem& frame, int side) {
  autoTickLabels(side);
  frame.axes.axesFlags |= tickLabelSideBit(side);
}

ValueDescriptor* builtinTicklabel() {
  AxesFrameItem& frame = requireAxes();
  readOpeningParenthesis();
  if (acceptDelimiter(')')) {
    bool bottom = hasTickList(frame, SIDE_BOTTOM), left = hasTickList(frame, SIDE_LEFT);
    if (!bottom && !left) raiseError(ERR_NO_TICKMARKS);
    if (bottom) labelSide(frame, SIDE_BOTTOM);
    if (left) labelSide(frame, SIDE_LEFT);
    paintIfAuto();
    return noResult();
  }
  int side = fetchSide(3);
  int delimiter = nextDelimiter();
  if (delimiter == ')') {
    labelSide(frame, side);
  } else {
    if (delimiter != ',') raiseError(ERR_COMMA_EXPECTED);
    std::vector<double> values;
    std::vector<std::string> texts;
    readLabels(values, texts);
    placeTickLabels(side, values, texts);
    frame.axes.axesFlags |= tickLabelSideBit(side);
  }
  paintIfAuto();
  return noResult();
}

}  // namespace

void registerTickBuiltins() {
  setBuiltinFunction("tickmarks", builtinTickmarks);
  setBuiltinFunction("ticklabel", builtinTicklabel);
}

}  // namespace kurvo
