// The path built-ins: they build the current path of the graphics state out
// of display items in user coordinates.  Painting is painting.cpp's.
#include <cmath>
#include <cstring>

#include "graphics/arguments.h"
#include "graphics/hooks.h"
#include "graphics/items.h"
#include "graphics/painting.h"
#include "graphics/setup.h"
#include "graphics/state.h"
#include "graphics/view.h"
#include "script/builtins.h"
#include "script/errors.h"

namespace kurvo {

namespace {

// 1024 pieces of a quarter of pi make 128 full turns. The limit also ends the loop when the sweep
// is so large that subtracting a piece no longer changes it.
constexpr int kMaxArcPieces = 1024;

GraphicsState& gs() { return currentState; }

// Scale-all: absolute coordinates are mapped, offsets and lengths only
// multiplied (lengths and radii with the x multiplier).
PagePoint mapPoint(PagePoint p) {
  if (!gs().scaleAll) return p;
  // With xMult 2 and xShift 10, an x of 3 becomes 16 as a coordinate but 6 as an offset in
  // scaleOffset.
  return {p.x * gs().xMult + gs().xShift, p.y * gs().yMult + gs().yShift};
}
PagePoint scaleOffset(PagePoint d) {
  if (!gs().scaleAll) return d;
  return {d.x * gs().xMult, d.y * gs().yMult};
}
double scaleLength(double r) { return gs().scaleAll ? r * gs().xMult : r; }

void requireCurrentPoint() {
  if (!gs().hasCurrentPoint) raiseError(ERR_NO_CURRENT_POINT);
}

PagePoint fetchPoint(ArgPosition first, ArgPosition second) {
  // The arguments are read from the script in order, so x has to be fetched in a statement before
  // y.
  double x = fetchDouble(first);
  double y = fetchDouble(second);
  return {x, y};
}

// The points after a straight segment to `to`.
void lineDoneTo(PagePoint to) {
  GraphicsState& s = gs();
  // Keeping the old current point gives alineto the direction of this segment. It must be saved
  // before currentPoint is overwritten, and the segment itself must already have been appended
  // from it.
  s.previousPoint = s.currentPoint;
  s.currentPoint = to;
  s.subpathOpen = 1;
  s.hasCurrentPoint = 1;
}

void appendLine(PagePoint from, PagePoint to, bool joined) {
  appendToPath(new LineItem(from, to), joined);
}

// Reads pairs "x, y" separated by "," up to ")", one step per pair.
template <class Step>
void forEachPair(Step step) {
  readOpeningParenthesis();
  do {
    double x = fetchDouble(ARG_MIDDLE);
    double y = evalDouble();
    // Each step is done before the next pair is read, so relative built-ins measure from the point
    // just reached: from (0, 0), the offsets 1, 2, 3, 4 lead to (1, 2) and then (4, 6). At least
    // one pair is expected.
    step(PagePoint{x, y});
  } while (moreArguments());
}

void lineStep(PagePoint to) {
  requireCurrentPoint();
  // subpathOpen still describes the state before this segment: 0 after a moveto, so the segment
  // starts a subpath, and 1 once lineDoneTo has run, so the next one joins it.
  appendLine(gs().currentPoint, to, gs().subpathOpen);
  lineDoneTo(to);
}

PagePoint relativeTarget(PagePoint offset) {
  // The current point is already mapped, so only the offset is scaled; mapping the sum would apply
  // the shift twice.
  PagePoint d = scaleOffset(offset);
  return {gs().currentPoint.x + d.x, gs().currentPoint.y + d.y};
}

PagePoint onCircle(PagePoint centre, double r, double angle) {
  return {centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)};
}

// A radian angle below 0 gets one full turn added.
double positiveAngle(double radians) { return radians < 0 ? radians + TWO_PI_ENGINE : radians; }

// One cubic piece of the arc from angle s sweeping t.
void appendArcPiece(PagePoint centre, double r, double s, double t, bool full, bool joined) {
  // A control point r * t/3 along the tangent lies at r * sqrt(1 + (t/3)^2) from the centre. The
  // constant is that factor for a full piece, 1 + (pi/12)^2 or about 1.0685; the last, shorter
  // piece works it out from its own t.
  double factor = full ? 1.068538803667361 : 1 + (t / 3) * (t / 3);
  double reach = std::sqrt(r * r * factor);
  CurveItem* piece =
      new CurveItem(onCircle(centre, r, s), onCircle(centre, reach, s + t / 3),
                    onCircle(centre, reach, s + 2 * t / 3), onCircle(centre, r, s + t));
  appendToPath(piece, joined);
}

// The arc from angle s to e (radians) about the centre, counter-clockwise
// for dir 1: a line to its start when the current point lies elsewhere,
// then cubic pieces of at most a quarter of pi.
void arcConstruction(PagePoint centre, double r, double s, double e, int dir, bool joined) {
  double sweep = e - s;
  // Counter-clockwise from 300 to 60 degrees gives -240, and one turn more makes it 120. Equal
  // angles become a full circle.
  if (dir > 0 && !(e > s)) sweep += TWO_PI_ENGINE;
  if (dir < 0 && !(e < s)) sweep -= TWO_PI_ENGINE;
  // Written as a negated comparison so that a NaN sweep also returns here, before any piece is
  // appended.
  if (!(std::fabs(sweep) >= 1e-6)) return;
  if (gs().hasCurrentPoint) {
    PagePoint start = onCircle(centre, r, s);
    if (differByHalfDeviceUnit(start, gs().currentPoint)) {
      appendLine(gs().currentPoint, start, joined);
      // The connecting line now leads into the arc, so the first piece joins it even if the caller
      // asked for a new subpath.
      joined = true;
    }
  }
  // Pieces of a quarter of pi, then the rest (a sweep of many turns is held
  // to kMaxArcPieces of them).
  for (int pieces = 0; std::fabs(sweep) > QUARTER_PI_ENGINE && pieces < kMaxArcPieces; ++pieces) {
    // A sweep of 120 degrees gives two full pieces here and leaves 30 degrees for the final one.
    // Both s and sweep move by the signed step, so clockwise arcs count up towards zero.
    appendArcPiece(centre, r, s, dir * QUARTER_PI_ENGINE, true, joined);
    joined = true;
    s += dir * QUARTER_PI_ENGINE;
    sweep -= dir * QUARTER_PI_ENGINE;
  }
  appendArcPiece(centre, r, s, sweep, false, joined);
}

ValueDescriptor* builtinNewpath() {
  readNoArguments();
  freeDisplayList(gs().path);
  // The old coordinates stay in the state; clearing this flag is what makes requireCurrentPoint
  // refuse them.
  gs().hasCurrentPoint = 0;
  gs().subpathOpen = 0;
  gs().autoPaint = 0;
  return noResult();
}

ValueDescriptor* builtinMoveto() {
  PagePoint p = mapPoint(fetchPoint(ARG_FIRST, ARG_LAST));
  GraphicsState& s = gs();
  // Making previousPoint equal to currentPoint leaves no direction, so alineto raises an error
  // until a segment has been added.
  s.currentPoint = s.previousPoint = s.subpathStart = p;
  s.subpathOpen = 0;
  s.hasCurrentPoint = 1;
  return noResult();
}

ValueDescriptor* builtinRmoveto() {
  PagePoint d = fetchPoint(ARG_FIRST, ARG_LAST);
  PagePoint to = relativeTarget(d);
  // The target may have been worked out from a stale point, but nothing is stored before this
  // check has passed.
  requireCurrentPoint();
  GraphicsState& s = gs();
  s.currentPoint = s.previousPoint = s.subpathStart = to;
  s.subpathOpen = 0;
  return noResult();
}

// lineto, arrowto: a step to every point given.
template <void (*Step)(PagePoint)>
ValueDescriptor* absolutePairs() {
  forEachPair([](PagePoint p) { Step(mapPoint(p)); });
  return noResult();
}

// rlineto, rarrowto: a step by every offset given.
template <void (*Step)(PagePoint)>
ValueDescriptor* relativePairs() {
  forEachPair([](PagePoint d) {
    // Checked before relativeTarget reads the current point, although the step checks again for
    // the sake of the absolute forms.
    requireCurrentPoint();
    Step(relativeTarget(d));
  });
  return noResult();
}

ValueDescriptor* builtinAlineto() {
  double length = scaleLength(fetchDouble(ARG_FIRST));
  double angle = degreesToRadians(fetchDouble(ARG_LAST));
  GraphicsState& s = gs();
  // Two equal points give no direction. That is the case after moveto, curveto and the arcs, which
  // set both points alike.
  bool currentLine = s.hasCurrentPoint && (s.previousPoint.x != s.currentPoint.x ||
                                           s.previousPoint.y != s.currentPoint.y);
  if (!currentLine) raiseError(ERR_NO_CURRENT_LINE);
  double theta =
      std::atan2(s.currentPoint.y - s.previousPoint.y, s.currentPoint.x - s.previousPoint.x);
  // The angle is counted from the heading of the last segment: after a line from (0, 0) to (10,
  // 0), length 5 and angle 90 lead to (10, 5).
  PagePoint to = onCircle(s.currentPoint, length, theta + angle);
  appendLine(s.currentPoint, to, s.subpathOpen);
  lineDoneTo(to);
  return noResult();
}

ValueDescriptor* arcBuiltin(int dir) {
  double x = fetchDouble(ARG_FIRST);
  double y = fetchDouble(ARG_MIDDLE);
  double r = fetchDouble(ARG_MIDDLE);
  double a1 = fetchDouble(ARG_MIDDLE);
  double a2 = fetchDouble(ARG_LAST);
  PagePoint centre = mapPoint({x, y});
  r = scaleLength(r);
  GraphicsState& s = gs();
  // The angles are compared in degrees as given, before any turn is added. A full circle does not
  // join the open subpath, while an arc of 90 degrees does.
  bool joined = s.subpathOpen && !(std::fabs(a2 - a1) > 359.9);
  double start = positiveAngle(degreesToRadians(a1));
  double end = positiveAngle(degreesToRadians(a2));
  bool hadPoint = s.hasCurrentPoint;
  arcConstruction(centre, r, start, end, dir, joined);
  // Without an earlier point the arc itself opens the subpath, so closepath must return to the
  // arc's start. Otherwise the start set before stays valid.
  if (!hadPoint) s.subpathStart = onCircle(centre, r, start);
  s.currentPoint = s.previousPoint = onCircle(centre, r, end);
  s.hasCurrentPoint = 1;
  s.subpathOpen = 1;
  return noResult();
}

ValueDescriptor* builtinArc() { return arcBuiltin(1); }
ValueDescriptor* builtinArcn() { return arcBuiltin(-1); }

ValueDescriptor* builtinArcto() {
  PagePoint p1 = mapPoint(fetchPoint(ARG_FIRST, ARG_MIDDLE));
  PagePoint p2 = mapPoint(fetchPoint(ARG_MIDDLE, ARG_MIDDLE));
  double r = scaleLength(fetchDouble(ARG_LAST));
  GraphicsState& s = gs();
  double theta2 = std::atan2(p2.y - p1.y, p2.x - p1.x);
  double theta1 = std::atan2(p1.y - s.currentPoint.y, p1.x - s.currentPoint.x);
  // The corner turns by less than half a turn either way, also where the
  // two headings lie on either side of the zero direction.
  double turn = theta2 - theta1;
  // Headings of 170 and -170 degrees differ by -340; adding a turn gives 20, a small
  // counter-clockwise corner and not a long clockwise one.
  if (turn > PI_ENGINE) turn -= TWO_PI_ENGINE;
  if (turn <= -PI_ENGINE) turn += TWO_PI_ENGINE;
  int dir = turn >= 0 ? 1 : -1;
  // Half the corner's inner angle, signed towards the side on which the centre lies. From (0, 0)
  // with p1 (10, 0), p2 (10, 10) and r 2, the turn is 90 and half is 45 degrees, d is about 2.83
  // and the centre is (8, 2). The arc then runs from (8, 0) to (10, 2).
  double half = dir > 0 ? (PI_ENGINE - turn) / 2 : (-PI_ENGINE - turn) / 2;
  // When the path nearly doubles back on itself, half approaches 0 and the centre would move off
  // towards infinity. The negated test catches NaN as well.
  if (!(std::fabs(std::sin(half)) >= 0.01)) raiseError(ERR_OUT_OF_RANGE);
  double d = std::fabs(r / std::sin(half));
  PagePoint centre = onCircle(p1, d, theta2 + half);
  double start = positiveAngle(dir > 0 ? theta1 - HALF_PI_ENGINE : theta1 + HALF_PI_ENGINE);
  double end = positiveAngle(dir > 0 ? theta2 - HALF_PI_ENGINE : theta2 + HALF_PI_ENGINE);
  requireCurrentPoint();
  arcConstruction(centre, r, start, end, dir, s.subpathOpen);
  // The path ends where the arc touches the second leg, not at p2; in the example above that is
  // (10, 2).
  s.currentPoint = s.previousPoint = onCircle(centre, r, end);
  s.subpathOpen = 1;
  return noResult();
}

ValueDescriptor* builtinCurveto() {
  PagePoint p1 = mapPoint(fetchPoint(ARG_FIRST, ARG_MIDDLE));
  PagePoint p2 = mapPoint(fetchPoint(ARG_MIDDLE, ARG_MIDDLE));
  PagePoint p3 = mapPoint(fetchPoint(ARG_MIDDLE, ARG_LAST));
  requireCurrentPoint();
  GraphicsState& s = gs();
  appendToPath(new CurveItem(s.currentPoint, p1, p2, p3), s.subpathOpen);
  s.currentPoint = s.previousPoint = p3;
  s.subpathOpen = 1;
  return noResult();
}

ValueDescriptor* builtinClosepath() {
  readNoArguments();
  requireCurrentPoint();
  GraphicsState& s = gs();
  // This must come before the current point moves, because the closing segment is drawn from
  // currentPoint to subpathStart. An empty path is left out, as there would be no newest node to
  // follow.
  if (!s.path.empty()) closeCurrentSubpath();
  s.previousPoint = s.currentPoint;
  s.currentPoint = s.subpathStart;
  // The next segment starts a new subpath at the old start point and does not join the closed one.
  s.subpathOpen = 0;
  return noResult();
}

ValueDescriptor* builtinBox() {
  PagePoint c1 = mapPoint(fetchPoint(ARG_FIRST, ARG_MIDDLE));
  PagePoint c2 = mapPoint(fetchPoint(ARG_MIDDLE, ARG_LAST));
  GraphicsState& s = gs();
  s.subpathOpen = 0;
  appendToPath(new BoxItem(c1, c2), false);
  s.currentPoint = s.subpathStart = c1;
  // This gives alineto a heading along the side that ends at c1: after a box from (1, 2) to (5, 6)
  // it continues from (1, 2) in the direction of 180 degrees.
  s.previousPoint = {c2.x, c1.y};
  s.hasCurrentPoint = 1;
  return noResult();
}

// A pointer argument that must reach a double element with storage.
ValueDescriptor* fetchDoubleTarget(ArgPosition position) {
  ValueDescriptor* target = fetchPointer(position);
  if (!target || target->type != TYPE_DOUBLE) raiseError(ERR_PARAMETER);
  if (!target->ownCell && !blockData(target)) raiseError(ERR_NULL_POINTER);
  return target;
}

void storeDouble(ValueDescriptor* target, double v) {
  ValueCell cell{};
  cell.d = v;
  storeElement(target, cell, TYPE_DOUBLE, 0);
}

ValueDescriptor* builtinWhereis() {
  ValueDescriptor* px = fetchDoubleTarget(ARG_FIRST);
  ValueDescriptor* py = fetchDoubleTarget(ARG_LAST);
  // Both targets have been checked by now, so a bad second argument leaves the first variable
  // unchanged. The values are those of the path, with any scale-all mapping already applied.
  storeDouble(px, gs().currentPoint.x);
  storeDouble(py, gs().currentPoint.y);
  return noResult();
}

// The arrowhead at `to`, turned along v; without the symbol maker only
// the shaft is drawn.
void appendArrowhead(PagePoint to, PagePoint v) {
  GraphicsState& s = gs();
  if (s.axesCoords) {
    AxesPart* axes = s.currentAxes ? s.currentAxes->axesPart() : nullptr;
    if (!axes) raiseError(ERR_NO_CURRENT_AXES);
    // Unequal axis scales change the heading: v (4, 4) with xscale 4 and yscale 1 becomes (1, 4),
    // about 76 degrees where it was 45.
    v = {v.x / axes->xscale, v.y / axes->yscale};
  }
  if (!graphicsHooks.makeSymbol) return;
  double angle = -radiansToDegrees(std::atan2(v.y, v.x));
  // The text matrix and font aspect are changed only around the makeSymbol call and must be put
  // back, or later text would be turned and scaled like the arrowhead.
  Matrix savedText = s.textMatrix;
  double savedAspect = s.fontAspect;
  s.fontAspect = 1.0;
  rotateMatrix(s.textMatrix, angle - s.fontDir);
  scaleMatrix(s.textMatrix, 2.0 * s.symMult, 2.0 * s.symMult);
  PolygonItem* head = graphicsHooks.makeSymbol(14, to.x, to.y);
  s.textMatrix = savedText;
  s.fontAspect = savedAspect;
  if (head) appendToPath(head, false);
}

void arrowStep(PagePoint to) {
  requireCurrentPoint();
  GraphicsState& s = gs();
  PagePoint from = s.currentPoint;
  PagePoint v{to.x - from.x, to.y - from.y};
  double length = std::hypot(v.x, v.y);
  // The part of the shaft left out, as a fraction of its length: font size 12 and symMult 1 take
  // off 3 units, so a shaft from (0, 0) to (30, 0) ends at (27, 0). The test avoids dividing by a
  // zero length.
  double shorten = length > 0 ? s.fontSize * s.symMult / 4 / length : 0;
  PagePoint end{from.x + v.x - v.x * shorten, from.y + v.y - v.y * shorten};
  appendLine(from, end, false);
  appendArrowhead(to, v);
  s.previousPoint = from;
  // The current point is the tip, not the shortened end of the shaft, so chained arrows meet at
  // the points given. Each shaft still starts its own subpath.
  s.currentPoint = to;
  s.subpathOpen = 0;
}

constexpr NamedBuiltin kPathBuiltins[] = {
    {"newpath", builtinNewpath},
    {"moveto", builtinMoveto},
    {"rmoveto", builtinRmoveto},
    {"lineto", absolutePairs<lineStep>},
    {"rlineto", relativePairs<lineStep>},
    {"alineto", builtinAlineto},
    {"arc", builtinArc},
    {"arcn", builtinArcn},
    {"arcto", builtinArcto},
    {"curveto", builtinCurveto},
    {"closepath", builtinClosepath},
    {"box", builtinBox},
    {"whereis", builtinWhereis},
    {"arrowto", absolutePairs<arrowStep>},
    {"rarrowto", relativePairs<arrowStep>},
};

}  // namespace

void registerPathBuiltins() { registerBuiltins(kPathBuiltins); }

}  // namespace kurvo
