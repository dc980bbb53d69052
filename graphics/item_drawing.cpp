// How items render: segments cut against the view, dash patterns, curve
// flattening, boxes, polygons, clips and option changes.  Everything here
// runs under drawingMutex.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/backend/backend.h"
#include "graphics/hooks.h"
#include "graphics/items.h"
#include "graphics/option_names.h"
#include "graphics/painting.h"
#include "graphics/state.h"
#include "graphics/view.h"

namespace kurvo {

namespace {

// Segment ends farther than this beyond the device box are cut: nothing
// there can show, and the back ends get coordinates they can round.
constexpr double kDeviceGuard = 1 << 20;
// A width beyond this covers all that can show (segments are cut to the
// guard box), and stays within what every back end draws.
constexpr double kWidthLimit = 4 * kDeviceGuard;
// A dashed segment that would break into more pieces than this is broken
// only where it lies near the view; the phase runs on over the rest.
constexpr double kMaxDashPieces = 1e6;
// The smallest parameter step of the curve flattening.
constexpr double kMinCurveStep = 1.0 / 65536;

double heldWidth(double width) {
  return std::isnan(width) ? 0 : std::clamp(width, -kWidthLimit, kWidthLimit);
}

int regionBits(PagePoint p, const DoubleBox& w) {
  return (p.x < w.xMin ? 1 : 0) | (p.y < w.yMin ? 2 : 0) | (p.x > w.xMax ? 4 : 0) |
         (p.y > w.yMax ? 8 : 0);
}

DoubleBox guardBox() {
  const DeviceBox& b = viewMapping.box;
  return {b.xMin - kDeviceGuard, b.yMin - kDeviceGuard, b.xMax + kDeviceGuard,
          b.yMax + kDeviceGuard};
}

bool inside(DevicePoint p, const DoubleBox& box) {
  return p.x >= box.xMin && p.x <= box.xMax && p.y >= box.yMin && p.y <= box.yMax;
}

bool hasNaN(PagePoint p) { return std::isnan(p.x) || std::isnan(p.y); }

double distance(DevicePoint a, DevicePoint b) { return std::hypot(b.x - a.x, b.y - a.y); }

struct Pen {
  double width;  // device units
  int8_t colour;
  uint8_t dashCap;  // the caps of the dash ends inside the line
};

// Hands one piece to the back end as it is.
void sendSegment(DevicePoint a, DevicePoint b, const Pen& pen, uint8_t startCode, uint8_t endCode,
                 bool full) {
  SegmentRecord r;
  r.start = a;
  r.end = b;
  r.width = pen.width;
  r.colour = pen.colour;
  r.startCode = startCode;
  r.endCode = endCode;
  r.full = full;
  drawingBackend().drawSegment(r);
}

// Hands one piece to the back end, cut to the guard box.
void emitSegment(DevicePoint a, DevicePoint b, const Pen& pen, uint8_t startCode, uint8_t endCode,
                 bool full) {
  DoubleBox guard = guardBox();
  if (!inside(a, guard) || !inside(b, guard)) {
    if (full) {
      DevicePoint ca = a, cb = b;
      if (!clipSegmentToBox(ca, cb, guard)) return;
      if (ca.x != a.x || ca.y != a.y) startCode = CODE_BUTT;
      if (cb.x != b.x || cb.y != b.y) endCode = CODE_BUTT;
      a = ca;
      b = cb;
    } else {
      // A stub needs its start and direction only.
      double length = distance(a, b);
      if (!inside(a, guard) || !std::isfinite(length) || length == 0) return;
      b = {a.x + (b.x - a.x) / length * kDeviceGuard, a.y + (b.y - a.y) / length * kDeviceGuard};
    }
  }
  sendSegment(a, b, pen, startCode, endCode, full);
}

void emitPagePiece(PagePoint a, PagePoint b, const Pen& pen, uint8_t startCode, uint8_t endCode,
                   bool full) {
  emitSegment(toDevice(a), toDevice(b), pen, startCode, endCode, full);
}

void drawSolid(const LineItem& line, const Pen& pen) {
  uint8_t start = line.startCode, end = line.endCode;
  bool full = true;
  switch (outcode(line.p0, line.p1)) {
    case 0:
      // Within the view, far within the guard box (a point that is not a number lies
      // nowhere and goes to the guard box's test).
      if (!hasNaN(line.p0) && !hasNaN(line.p1)) {
        sendSegment(toDevice(line.p0), toDevice(line.p1), pen, start, end, true);
        return;
      }
      break;
    case 1:
      start = CODE_BUTT;
      break;
    case 2:
      end = CODE_BUTT;
      break;
    case 3:
      start = end = CODE_BUTT;
      break;
    case 4:
      start = end = CODE_BUTT;
      full = false;
      break;
  }
  emitPagePiece(line.p0, line.p1, pen, start, end, full);
}

PagePoint along(PagePoint from, PagePoint to, double fraction) {
  return {from.x + (to.x - from.x) * fraction, from.y + (to.y - from.y) * fraction};
}

// The dash walk over `from`-`to`, continuing the slot's phase.
void dashWalk(PagePoint from, PagePoint to, uint8_t firstCode, uint8_t lastCode, DashSlot& slot,
              double total, const Pen& pen) {
  const int n = slot.count;
  const double* e = slot.elements;
  double length = std::hypot(to.x - from.x, to.y - from.y);
  slot.phase = std::fmod(slot.phase, total);
  if (slot.phase < 0) slot.phase += total;
  double rem = slot.phase;
  int i = 0;
  while (i < n - 1 && rem - e[i] >= 0) rem -= e[i++];
  double on = 0, off = 0;
  if (i % 2 == 0)
    on = e[i] - rem;
  else
    off = e[i] - rem;
  i = (i + 1) % n;
  uint8_t cap = pen.dashCap;
  PagePoint pos = from;
  double left = length;
  bool first = true;
  auto advance = [&](double by) {
    pos = along(pos, to, by / left);
    slot.phase += by;
    left -= by;
    first = false;
  };
  auto nextElement = [&] {
    double element = e[i];
    i = (i + 1) % n;
    return element;
  };
  while (left > 0) {
    if (on != 0 && left >= on) {
      emitPagePiece(pos, along(pos, to, on / left), pen, first ? firstCode : cap, cap, true);
      advance(on);
      on = 0;
      off = nextElement();
    } else if (on != 0) {
      emitPagePiece(pos, to, pen, first ? firstCode : cap, lastCode, true);
      slot.phase += left;
      left = 0;
    } else if (left >= off) {
      advance(off);
      off = 0;
      on = nextElement();
    } else {
      slot.phase += left;
      left = 0;
    }
  }
}

double smallestElement(const DashSlot& slot) {
  double smallest = 0;
  for (int i = 0; i < slot.count; ++i)
    if (slot.elements[i] > 0 && (smallest == 0 || slot.elements[i] < smallest))
      smallest = slot.elements[i];
  return smallest;
}

// A very long dashed segment: only the part near the view is broken into
// pieces; the phase runs on over the parts before and after it.
void dashFarReaching(const LineItem& line, DashSlot& slot, double total, double length,
                     const Pen& pen) {
  DoubleBox near = viewWindow();
  near = {near.xMin - total, near.yMin - total, near.xMax + total, near.yMax + total};
  DevicePoint a{line.p0.x, line.p0.y}, b{line.p1.x, line.p1.y};
  if (!clipSegmentToBox(a, b, near)) {
    slot.phase = std::fmod(slot.phase + std::fmod(length, total), total);
    return;
  }
  PagePoint from{a.x, a.y}, to{b.x, b.y};
  double before = std::hypot(from.x - line.p0.x, from.y - line.p0.y);
  double after = std::hypot(line.p1.x - to.x, line.p1.y - to.y);
  slot.phase = std::fmod(slot.phase + std::fmod(before, total), total);
  dashWalk(from, to, before > 0 ? CODE_BUTT : line.startCode, after > 0 ? CODE_BUTT : line.endCode,
           slot, total, pen);
  slot.phase = std::fmod(slot.phase + std::fmod(after, total), total);
}

void drawDashed(const LineItem& line, DashSlot& slot, const Pen& pen) {
  double total = 0;
  for (int i = 0; i < slot.count; ++i) total += slot.elements[i];
  double length = std::hypot(line.p1.x - line.p0.x, line.p1.y - line.p0.y);
  if (!std::isfinite(length)) return;
  if (length / smallestElement(slot) > kMaxDashPieces)
    dashFarReaching(line, slot, total, length, pen);
  else
    dashWalk(line.p0, line.p1, line.startCode, line.endCode, slot, total, pen);
}

// --- Curves --------------------------------------------------------------------------

struct Cubic {
  PagePoint p0, a, b, c;
  PagePoint at(double t) const {
    return {p0.x + t * (c.x + t * (b.x + t * a.x)), p0.y + t * (c.y + t * (b.y + t * a.y))};
  }
};

Cubic polynomial(const std::array<PagePoint, 4>& p) {
  PagePoint c{3 * (p[1].x - p[0].x), 3 * (p[1].y - p[0].y)};
  PagePoint b{3 * (p[2].x - p[1].x) - c.x, 3 * (p[2].y - p[1].y) - c.y};
  PagePoint a{p[3].x - p[0].x - c.x - b.x, p[3].y - p[0].y - c.y - b.y};
  return {p[0], a, b, c};
}

bool beyondTolerance(PagePoint x0, PagePoint xk, PagePoint middle, double tolerance) {
  PagePoint mid{(x0.x + xk.x) / 2, (x0.y + xk.y) / 2};
  return std::fabs(mid.x - middle.x) > tolerance || std::fabs(mid.y - middle.y) > tolerance;
}

// The chord end points of a curve: each chord grows while its midpoint stays
// within the flatness tolerance of the curve.
std::vector<PagePoint> flatten(const std::array<PagePoint, 4>& control) {
  Cubic curve = polynomial(control);
  double u = flatteningUnit() / 1.4142;
  double tolerance = u * std::max(currentState.flatness, 1);
  double h = 1.0;
  while (h > u && h > kMinCurveStep) h /= 2;
  std::vector<PagePoint> points{control[0]};
  PagePoint x0 = control[0];
  double t = 0;
  while (true) {
    double s = h;
    t += s;
    PagePoint middle = curve.at(t);
    t += s;
    PagePoint xk;
    bool last = false, tooFar = false;
    while (true) {
      if (t > 1) {
        t = 1;
        last = true;
      }
      xk = curve.at(t);
      s *= 2;
      if (last) break;
      if (beyondTolerance(x0, xk, middle, tolerance)) {
        tooFar = true;
        break;
      }
      t += s;
      middle = xk;
    }
    if (!tooFar) {
      points.push_back(xk);
      return points;
    }
    points.push_back(middle);
    x0 = middle;
    t -= s / 2;
  }
}

// The chords of a curve as line items with the curve's attributes.  A stub
// (negative style) is its first chord alone, with both of the curve's codes,
// so that it ends the polyline it continues.
template <class F>
void forEachChord(const CurveItem& curve, F f) {
  std::vector<PagePoint> points = flatten(curve.control);
  size_t chords = curve.style < 0 ? 1 : points.size() - 1;
  for (size_t i = 0; i < chords; ++i) {
    LineItem chord(points[i], points[i + 1]);
    chord.colour = curve.colour;
    chord.style = curve.style;
    chord.dashCap = curve.dashCap;
    chord.width = curve.width;
    chord.startCode = i == 0 ? curve.startCode : CODE_BEVEL;
    chord.endCode = i + 1 == chords ? curve.endCode : CODE_BEVEL;
    f(chord);
  }
}

void highlightPiece(PagePoint p, PagePoint q, int colour) {
  DevicePoint a = toDevice(p), b = toDevice(q);
  const DeviceBox& box = viewMapping.box;
  if (!clipSegmentToBox(a, b,
                        {double(box.xMin), double(box.yMin), double(box.xMax), double(box.yMax)}))
    return;
  drawingBackend().highlightSegment(a, b, colour);
}

bool outsideBeyondOneEdge(PagePoint low, PagePoint high) { return outcode(low, high) == 4; }

}  // namespace

int outcode(PagePoint a, PagePoint b) {
  DoubleBox w = viewWindow();
  int ba = regionBits(a, w), bb = regionBits(b, w);
  if (ba & bb) return 4;
  return (ba ? 1 : 0) + (bb ? 2 : 0);
}

void drawLineItem(const LineItem& line) {
  DashSlot* slot = line.style > 0 && line.style < kDashSlots ? &dashTable[line.style] : nullptr;
  bool dashed = slot && slot->count > 0 && smallestElement(*slot) > 0;
  Pen pen{heldWidth(line.width / viewMapping.ux), line.colour, line.dashCap};
  if (line.style < 0)
    emitPagePiece(line.p0, line.p1, pen, line.startCode, line.endCode, false);
  else if (dashed)
    drawDashed(line, *slot, pen);
  else
    drawSolid(line, pen);
}

// --- The item operations ---------------------------------------------------------------

void LineItem::draw() { drawLineItem(*this); }

void LineItem::emitPath() const { drawingBackend().emitPathSegment(toDevice(p0), toDevice(p1)); }

void LineItem::highlight(int colour) const { highlightPiece(p0, p1, colour); }

void CurveItem::draw() {
  if (outsideBeyondOneEdge(p0, p1)) return;
  forEachChord(*this, [](const LineItem& chord) { drawLineItem(chord); });
}

void CurveItem::emitPath() const {
  forEachChord(*this, [](const LineItem& chord) { chord.emitPath(); });
}

void CurveItem::highlight(int colour) const {
  forEachChord(*this, [colour](const LineItem& chord) { chord.highlight(colour); });
}

bool BoxItem::outsideView() const {
  PagePoint low = edges[0].p0, high = edges[0].p0;
  for (const LineItem& e : edges)
    for (PagePoint p : {e.p0, e.p1}) {
      low = {std::min(low.x, p.x), std::min(low.y, p.y)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
  return outsideBeyondOneEdge(low, high);
}

void BoxItem::draw() {
  if (outsideView()) return;
  for (LineItem edge : edges) {
    edge.colour = colour;
    edge.width = width;
    edge.style = style;
    edge.dashCap = dashCap;
    edge.startCode = edge.endCode = CODE_SQUARE;
    drawLineItem(edge);
  }
}

namespace {

template <class Edges>
void emitEdges(const Edges& edges) {
  for (const LineItem& edge : edges) edge.emitPath();
}

template <class Edges>
void highlightEdges(const Edges& edges, int colour) {
  for (const LineItem& edge : edges) edge.highlight(colour);
}

}  // namespace

void BoxItem::emitPath() const { emitEdges(edges); }

void BoxItem::highlight(int colour) const { highlightEdges(edges, colour); }

void AxesFrameItem::draw() {
  BoxItem::draw();
  if (graphicsHooks.axesDrawn) graphicsHooks.axesDrawn(*this);
}

namespace {

bool samePlace(PagePoint a, PagePoint b) { return a.x == b.x && a.y == b.y; }

// The edge codes of an outline: alone with round caps on the screen; in
// PostScript edges that meet are drawn as polylines with round joins.
void outlineCodes(const std::vector<LineItem>& edges, size_t i, uint8_t& start, uint8_t& end) {
  start = end = CODE_ROUND;
  if (currentState.outputMode != OUTPUT_POSTSCRIPT) return;
  if (i > 0 && samePlace(edges[i - 1].p1, edges[i].p0)) start = CODE_ROUND_JOIN;
  if (i + 1 < edges.size() && samePlace(edges[i].p1, edges[i + 1].p0)) end = CODE_ROUND_JOIN;
}

}  // namespace

void PolygonItem::draw() {
  if (outsideBeyondOneEdge(p0, p1)) return;
  if (filled) {
    if (colour == -1) return;
    Backend& device = drawingBackend();
    device.beginFilledPolygon(colour);
    device.markNewSubpath();
    emitPath();
    device.endFilledPolygon(colour);
    return;
  }
  for (size_t i = 0; i < edges.size(); ++i) {
    LineItem edge = edges[i];
    edge.colour = colour;
    edge.width = width;
    edge.style = 0;
    outlineCodes(edges, i, edge.startCode, edge.endCode);
    drawLineItem(edge);
  }
}

void PolygonItem::emitPath() const { emitEdges(edges); }

void PolygonItem::highlight(int colour) const { highlightEdges(edges, colour); }

void ClipItem::draw() {
  resetDeviceClip();
  if (!held.empty()) applyClipPath(held);
}

void OptionItem::draw() {
  if (option == OPT_LINESTYLE) {
    drawingDashSlot = std::clamp(int(value), 0, kDashSlots - 1);
    dashTable[drawingDashSlot].phase = 0;
  } else if (option == OPT_PATTOFF) {
    dashTable[drawingDashSlot].phase = value;
  }
}

}  // namespace kurvo
