/*
 * Builds, draws and appends plots of one array column against another. plotdata and drawdata parse
 * an array and two column indices, makeDataPlot turns every row into a point, and the item goes
 * onto the current path. The item carries its own copies of the axes mapping, the clip path and
 * the state its symbols need, so later changes to these do not alter it. plotdata also creates a
 * frame when none is current, settles its ranges and adds ticks, while drawdata requires a frame
 * and uses it as it stands. Drawing may clip to the box of the frame drawn last, so the frame has
 * to be drawn before the plot.
 */
#include "plot/data_plot.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>

#include "graphics/arguments.h"
#include "graphics/backend/backend.h"
#include "graphics/options.h"
#include "graphics/painting.h"
#include "graphics/state.h"
#include "graphics/window_state.h"
#include "plot/axes.h"
#include "plot/text.h"
#include "plot/ticks.h"
#include "script/builtin_table.h"
#include "script/builtins.h"
#include "script/errors.h"

namespace kurvo {

namespace {

// These two symbols follow the direction of the curve: drawSymbols turns them, and symbolMatrix
// leaves the font direction out for them.
constexpr int kArrowOutline = 5;
constexpr int kArrowFilled = 14;

bool isArrow(int symbol) { return symbol == kArrowOutline || symbol == kArrowFilled; }

// `first` followed by `then`, in the PostScript convention.
Matrix concatenate(const Matrix& first, const Matrix& then) {
  return {first.a * then.a + first.b * then.c,
          first.a * then.b + first.b * then.d,
          first.c * then.a + first.d * then.c,
          first.c * then.b + first.d * then.d,
          first.tx * then.a + first.ty * then.c + then.tx,
          first.tx * then.b + first.ty * then.d + then.ty};
}

}  // namespace

DataPlotItem::DataPlotItem() : DisplayItem(ItemClass::DataPlot) {}

void DataPlotItem::updateBounds() {
  PagePoint low{1e308, 1e308}, high{-1e308, -1e308};
  float sum = float(xcol) + float(ycol) + float(cols) + float(rows) + float(symbol) +
              float(plotType) + float(axesClip) + float(state.fontSize);
  for (size_t i = 0; i < points.size(); ++i) {
    PagePoint p = points[i];
    // std::min and std::max keep their first argument when the second is NaN, so a gap in the data
    // does not disturb the bounds. Swapping the arguments would let NaN through.
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    sum += float(p.x) + float(p.y) + float(inside[i]);
  }
  p0 = low;
  p1 = high;
  digest = std::bit_cast<uint32_t>(sum);
}

// The bounds are computed again here rather than by updateBounds, which would also replace the
// digest. The clip list moves along with the points.
void DataPlotItem::transform(const Matrix& ctm) {
  for (PagePoint& p : points) p = applyMatrix(ctm, p);
  for (DisplayNode* n = clip.first(); n; n = clip.after(n)) n->item->transform(ctm);
  PagePoint low{1e308, 1e308}, high{-1e308, -1e308};
  for (PagePoint p : points) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  }
  p0 = low;
  p1 = high;
}

DisplayItem* DataPlotItem::clone() const {
  DisplayList clipCopy;
  if (!copyDisplayList(clip, clipCopy)) return nullptr;
  try {
    // The copy constructor takes over this item's clip list; the next line replaces it with the
    // separate copy, so that each item can free its own. Any allocation failure yields a null
    // pointer with nothing left behind.
    auto* copy = new DataPlotItem(*this);
    copy->clip = clipCopy;
    return copy;
  } catch (const std::bad_alloc&) {
    freeDisplayList(clipCopy);
    return nullptr;
  }
}

void DataPlotItem::destroy() {
  freeDisplayList(clip);
  points = {};
  inside = {};
}

// The symbol placement: the character size times symmult, turned by the
// font direction (a data plot's symbols stand as `symbol` draws them) and
// carried by the CTM of the state copy.
Matrix DataPlotItem::symbolMatrix() const {
  double w = state.fontSize * state.symMult;
  Matrix m{w, 0, 0, -w, 0, 0};
  if (!isArrow(symbol)) rotateMatrix(m, state.fontDir);
  Matrix linear = state.ctm;
  // Only the linear part of the CTM is wanted, since the position comes from the point itself.
  linear.tx = linear.ty = 0;
  m = concatenate(m, linear);
  // With cmatch on, the stored CTM includes the factors 1/xscale and 1/yscale; this offsets them
  // so that symbols are not sized in data units.
  if (state.cmatch) scaleMatrix(m, axes.xscale, axes.yscale);
  return m;
}

double DataPlotItem::reach() const {
  // A symbol spans about its unit square around the point; arrows and
  // rotated symbols are given twice that.
  Matrix m = symbolMatrix();
  // The sum of the absolute entries is at least as large as the x or y distance any corner of the
  // unit square can reach.
  double symbol = std::abs(m.a) + std::abs(m.b) + std::abs(m.c) + std::abs(m.d);
  return DisplayItem::reach() + 2 * symbol;
}

// `all` draws points outside the plotting range as well, as highlight needs.
void DataPlotItem::drawSymbols(bool all) const {
  Matrix m = symbolMatrix();
  bool arrow = isArrow(symbol);
  double angle = state.rotationSum;
  for (size_t i = 0; i < points.size(); ++i) {
    if (arrow) {
      // An arrow points from the previous point to its own, so the first point has none.
      if (i == 0) continue;
      PagePoint a = points[i - 1], b = points[i];
      double heading = -radiansToDegrees(std::atan2(b.y - a.y, b.x - a.x));
      // The matrix keeps its rotation from one point to the next, so only the difference is
      // applied: going from a heading of -30 to -75 turns it by -45.
      rotateMatrix(m, heading - angle);
      angle = heading;
    }
    if (!all && !inside[i]) continue;
    PolygonItem* glyph = makeSymbolWith(m, symbol, points[i].x, points[i].y);
    if (!glyph) continue;
    glyph->colour = colour;
    glyph->width = width;
    glyph->draw();
    delete glyph;
  }
}

namespace {

// `end` is the index of the segment's second point. Indices 0 and size() give false, so drawLines
// can ask about the neighbours of the first and last segments without bounds checks.
bool segmentDrawn(const std::vector<uint8_t>& inside, size_t end) {
  return end >= 1 && end < inside.size() && inside[end - 1] && inside[end];
}

}  // namespace

void DataPlotItem::drawLines() const {
  LineItem segment;
  segment.colour = colour;
  segment.width = width;
  segment.style = style;
  segment.dashCap = dashCap;
  for (size_t i = 1; i < points.size(); ++i) {
    if (!segmentDrawn(inside, i)) continue;
    segment.p0 = points[i - 1];
    segment.p1 = points[i];
    // An end is a join only where the neighbouring segment is drawn too. With inside = 1, 1, 1, 0
    // the first segment starts with a round end and joins the second, which finishes with a round
    // end.
    segment.startCode = segmentDrawn(inside, i - 1) ? CODE_ROUND_JOIN : CODE_ROUND;
    segment.endCode = segmentDrawn(inside, i + 1) ? CODE_ROUND_JOIN : CODE_ROUND;
    drawLineItem(segment);
  }
}

void DataPlotItem::draw() {
  // The empty test comes first because without points updateBounds leaves the reversed starting
  // corners in p0 and p1.
  if (points.empty() || outcode(p0, p1) == 4) return;
  // The box belongs to whichever frame was drawn last, not necessarily the one in `axes`. Before
  // any frame has been drawn there is no box and no clipping.
  const BoxItem* frame = axesClip ? lastDrawnAxes() : nullptr;
  if (frame) {
    Backend& device = drawingBackend();
    device.beginClipPath();
    device.markNewSubpath();
    frame->emitPath();
    device.endClipPath(FILL_WINDING);
  }
  // Type 0 draws lines, 1 symbols and 2 both, with the lines over the symbols.
  if (plotType == 1 || plotType == 2) drawSymbols(false);
  if (plotType == 0 || plotType == 2) drawLines();
  if (frame) {
    // Resetting removes the frame box from the device clip, so the item's own clip path has to be
    // applied afresh.
    resetDeviceClip();
    if (!clip.empty()) applyClipPath(clip);
  }
}

void DataPlotItem::emitPath() const {
  Backend& device = drawingBackend();
  for (size_t i = 1; i < points.size(); ++i)
    if (segmentDrawn(inside, i))
      device.emitPathSegment(toDevice(points[i - 1]), toDevice(points[i]));
}

// Every segment is highlighted whatever the plot type and whether or not its points are inside the
// range.
void DataPlotItem::highlight(int colour) const {
  if (plotType == 1 || plotType == 2) drawSymbols(true);
  for (size_t i = 1; i < points.size(); ++i) LineItem(points[i - 1], points[i]).highlight(colour);
}

namespace {

// Rejects values that axisTransform would turn into an infinity or NaN. A NaN in the data fails
// these comparisons and passes through as a gap; negative values are accepted on an inverse axis.
double transformedValue(AxisType type, double v) {
  if (type == AXIS_LOG) {
    if (v < 0) raiseError(ERR_NEGATIVE_DATA);
    if (v == 0) raiseError(ERR_ZERO_DATA);
  } else if (type == AXIS_INVERSE && v == 0) {
    raiseError(ERR_ZERO_DATA);
  }
  return axisTransform(type, v);
}

}  // namespace

DataPlotItem* makeDataPlot(const DataArray& data, int xcol, int ycol) {
  const GraphicsState& s = currentState;
  AxesFrameItem& frame = requireAxes();
  auto* item = new (std::nothrow) DataPlotItem;
  if (!item) raiseError(ERR_OUT_OF_MEMORY);
  // Until release() the guard owns the item, so an error raised below, for instance by a zero on a
  // logarithmic axis, frees it together with its clip copy.
  std::unique_ptr<DataPlotItem, void (*)(DataPlotItem*)> guard(
      item, [](DataPlotItem* p) { freeItem(p); });
  item->axes = copyAxesFrame(frame);
  item->state = {s.fontSize, s.symMult, s.fontDir, s.rotationSum, s.ctm, s.axesCoords};
  if (!copyDisplayList(s.clipPath, item->clip)) raiseError(ERR_OUT_OF_MEMORY);
  item->xcol = xcol;
  item->ycol = ycol;
  item->cols = data.cols;
  item->rows = int32_t(data.rows);
  item->symbol = s.curSymbol;
  item->plotType = s.plotType;
  item->axesClip = s.axesClip;
  try {
    item->points.resize(size_t(data.rows));
    item->inside.resize(size_t(data.rows));
  } catch (const std::bad_alloc&) {
    raiseError(ERR_OUT_OF_MEMORY);
  }
  const AxesPart& a = item->axes;
  AxisType xt = xAxisType(a.type), yt = yAxisType(a.type);
  for (int64_t r = 0; r < data.rows; ++r) {
    double x = data.at(r, xcol) * s.xMult + s.xShift;
    double y = data.at(r, ycol) * s.yMult + s.yShift;
    // The range is tested after multiplier and shift but before the axis transform, so xRange and
    // yRange are in data units. NaN fails the comparisons and counts as outside, which breaks the
    // line there. Outside points are still transformed and stored, and can still raise a data
    // error.
    item->inside[r] = s.xRange[0] <= x && x <= s.xRange[1] && s.yRange[0] <= y && y <= s.yRange[1];
    x = transformedValue(xt, x);
    y = transformedValue(yt, y);
    // With cmatch on, the mapping is already part of the CTM, so the point is left in axis
    // coordinates instead of being mapped twice.
    item->points[r] = s.axesCoords ? PagePoint{x, y} : dataToPage(a, x, y);
  }
  item->updateBounds();
  return guard.release();
}

namespace {

struct PlotArguments {
  DataArray data;
  int xcol = 0, ycol = 1;
};

PlotArguments fetchPlotArguments() {
  readOpeningParenthesis();
  ValueCell cell;
  TypeCode type = evalArgument(cell);
  if (type != TYPE_POINTER) raiseError(ERR_TYPE_MISMATCH);
  PlotArguments args;
  args.data = dataArrayOf(cell.target);
  // The column indices come as a pair or not at all. The defaults 0 and 1 are checked as well, so
  // an array with one column raises an error.
  if (moreArguments()) {
    args.xcol = fetchInt(ARG_MIDDLE);
    args.ycol = fetchInt(ARG_LAST);
  }
  checkColumn(args.data, args.xcol);
  checkColumn(args.data, args.ycol);
  return args;
}

void appendDataPlot(const PlotArguments& args) {
  appendToPath(makeDataPlot(args.data, args.xcol, args.ycol), false);
  if (currentState.autoPaint) strokePath();
}

// The range of one axis for plotdata: the frame's when fixed, otherwise
// chosen from the column (and then fixed on the frame).
Range axisRange(AxesFrameItem* frame, bool xAxis, const PlotArguments& args) {
  if (frame) {
    AxesPart& a = frame->axes;
    if (a.axesFlags & (xAxis ? X_RANGE_FIXED : Y_RANGE_FIXED)) {
      // These limits are on the transformed scale, whereas columnRange returns raw ones.
      // builtinPlotdata uses the returned values only when it has no frame, where they are raw.
      double lo = xAxis ? a.xlo : a.ylo, hi = xAxis ? a.xhi : a.yhi;
      if (!(hi != lo) || !std::isfinite(lo) || !std::isfinite(hi)) raiseError(ERR_OUT_OF_RANGE);
      return {lo, hi};
    }
  }
  // Without a frame the state's axes type is used, the same one makeAxesFrame will give the new
  // frame.
  uint8_t code = frame ? frame->axes.type : currentState.axesType;
  AxisType type = xAxis ? xAxisType(code) : yAxisType(code);
  Range r = columnRange(type, args.data.data, args.data.rows, args.data.cols,
                        xAxis ? args.xcol : args.ycol);
  if (frame) {
    (xAxis ? setXRange : setYRange)(frame->axes, r.lo, r.hi);
    // Fixing the range makes later plots on this frame share the scale of the first.
    frame->axes.axesFlags |= xAxis ? X_RANGE_FIXED : Y_RANGE_FIXED;
  }
  return r;
}

// Tick labels at two thirds of the text size.
void smallTickLabels(AxesFrameItem& frame, int side) {
  Matrix& m = currentState.textMatrix;
  scaleMatrix(m, 2.0 / 3, 2.0 / 3);
  autoTickLabels(side);
  // 1.5 undoes the factor 2/3, giving the text matrix its former size again.
  scaleMatrix(m, 1.5, 1.5);
  strokePath();
  frame.axes.axesFlags |= tickLabelSideBit(side);
}

bool hasTicks(const AxesFrameItem& frame, int side) {
  return frame.axes.axesFlags & tickSideBit(side);
}
bool hasTickLabels(const AxesFrameItem& frame, int side) {
  return frame.axes.axesFlags & tickLabelSideBit(side);
}

// Ticks on a side and its opposite, labels on the side, unless either has
// ticks already.
void decoratePair(AxesFrameItem& frame, int side) {
  // Sides are numbered so that adding 2 gives the opposite one: bottom 0 and top 2, left 1 and
  // right 3.
  if (hasTicks(frame, side) || hasTicks(frame, side + 2)) return;
  addTickSide(side, chooseTicks(side));
  addTickSide(side + 2, chooseTicks(side + 2));
  smallTickLabels(frame, side);
}

void decorate(AxesFrameItem& frame) {
  decoratePair(frame, SIDE_BOTTOM);
  decoratePair(frame, SIDE_LEFT);
  // Catches sides that had ticks before plotdata ran: decoratePair skips them, so their missing
  // labels are added here.
  for (int side : {SIDE_BOTTOM, SIDE_LEFT})
    if (!hasTickLabels(frame, side) && hasTicks(frame, side)) smallTickLabels(frame, side);
}

ValueDescriptor* builtinPlotdata() {
  PlotArguments args = fetchPlotArguments();
  GraphicsState& s = currentState;
  auto* frame = static_cast<AxesFrameItem*>(
      s.currentAxes && s.currentAxes->itemClass() == ItemClass::AxesFrame ? s.currentAxes
                                                                          : nullptr);
  // Both ranges are settled before the graphics state is saved, so unsuitable data raises its
  // error with no saved state left over.
  Range x = axisRange(frame, true, args);
  Range y = axisRange(frame, false, args);
  saveGraphicsState();
  s.lineColour = 0;
  s.lineWidth = 0.1;
  setLineStyle({0});
  if (!frame) {
    frame = makeAxesFrame(12, 16, x.lo, y.lo, x.hi, y.hi, kNoOrigin, kNoOrigin);
    frame->axes.axesFlags |= X_RANGE_FIXED | Y_RANGE_FIXED;
    DrawingLock lock;
    windowState.readoutAxes = frame;
  }
  s.currentAxes = frame;
  // Strokes what is on the path with the 0.1 line before the width drops to 0.05 for the ticks.
  strokePath();
  s.lineWidth = 0.05;
  decorate(*frame);
  restoreGraphicsState();
  // Restoring brings back the axes that were current at the save, so a newly made frame must be
  // made current again.
  s.currentAxes = frame;
  // Marking all four sides keeps a later plotdata on this frame from adding ticks or labels again.
  for (int side = 0; side < 4; ++side)
    frame->axes.axesFlags |= tickSideBit(side) | tickLabelSideBit(side);
  // Appended after the restore so that the plot takes the caller's line settings, not those used
  // for the frame.
  appendDataPlot(args);
  return noResult();
}

ValueDescriptor* builtinDrawdata() {
  // Checked before the arguments are read, so missing axes are reported ahead of any argument
  // error.
  requireAxes();
  appendDataPlot(fetchPlotArguments());
  return noResult();
}

}  // namespace

void registerDataPlotBuiltins() {
  setBuiltinFunction("plotdata", builtinPlotdata);
  setBuiltinFunction("drawdata", builtinDrawdata);
}

}  // namespace kurvo
