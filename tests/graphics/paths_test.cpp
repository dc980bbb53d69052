// The path built-ins: what each appends to the current path, the points it
// leaves, and its errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "graphics/hooks.h"
#include "graphics/items.h"
#include "graphics/state.h"
#include "script/errors.h"

namespace kurvo {
namespace {

using test::EngineTest;
using test::nodesOf;

// A path node as "line 0 0 10 0 J" (J joined, C closed), "curve ...", "box ...".
std::string describe(const DisplayNode* n) {
  const DisplayItem* item = n->item;
  const char* kind = "item";
  switch (item->itemClass()) {
    case ItemClass::Line:
      kind = "line";
      break;
    case ItemClass::Curve:
      kind = "curve";
      break;
    case ItemClass::Box:
      kind = "box";
      break;
    case ItemClass::Option:
      kind = "option";
      break;
    case ItemClass::Clip:
      kind = "clip";
      break;
    case ItemClass::Polygon:
      kind = "polygon";
      break;
    default:
      break;
  }
  PagePoint a = item->p0, b = item->p1;
  if (auto* curve = dynamic_cast<const CurveItem*>(item)) {
    a = curve->control[0];
    b = curve->control[3];
  }
  char text[160];
  std::snprintf(text, sizeof text, "%s %.4g %.4g %.4g %.4g%s%s", kind, a.x, a.y, b.x, b.y,
                n->joined ? " J" : "", n->closed ? " C" : "");
  return text;
}

std::vector<std::string> pathText() {
  std::vector<std::string> out;
  for (DisplayNode* n : nodesOf(currentState.path)) out.push_back(describe(n));
  return out;
}

using PathTest = EngineTest;

struct PathCase {
  const char* body;
  std::vector<std::string> path;
};

TEST_F(PathTest, EachBuiltInAppendsItsItems) {
  const PathCase table[] = {
      {"moveto(1, 1); closepath();", {}},
      {"moveto(0, 0); lineto(10, 0); lineto(10, 10); closepath();",
       {"line 0 0 10 0 C", "line 10 0 10 10 J C", "line 10 10 0 0 J C"}},
      // The last point is within half a device unit of the start: no closing segment.
      {"moveto(0, 0); lineto(4, 0, 4, 4, 0, 4, 0.001, 0); closepath();",
       {"line 0 0 4 0 C", "line 4 0 4 4 J C", "line 4 4 0 4 J C", "line 0 4 0.001 0 J C"}},
      {"moveto(1, 1); rlineto(1, 0, 0, 2);", {"line 1 1 2 1", "line 2 1 2 3 J"}},
      {"moveto(1, 1); lineto(3, 1); alineto(2, 90);", {"line 1 1 3 1", "line 3 1 3 3 J"}},
      {"moveto(0, 0); curveto(1, 1, 2, 1, 3, 0);", {"curve 0 0 3 0"}},
      {"box(1, 2, 3, 4);", {"box 1 2 3 4"}},
      {"moveto(0, 0); lineto(1, 0); box(1, 2, 3, 4); lineto(5, 5);",
       {"line 0 0 1 0", "box 1 2 3 4", "line 1 2 5 5"}},
      {"set(SCALEALL, ON); set(XMULT, 2); set(XSHIFT, 1); set(YMULT, 3);\n"
       "moveto(1, 1); lineto(2, 2); rlineto(1, 1);",
       {"line 3 3 5 6", "line 5 6 7 9 J"}},
      // An arc whose start lies away from the current point is joined by a line.
      {"moveto(0, 0); lineto(1, 0); arc(5, 0, 1, 0, 90);",
       {"line 0 0 1 0", "line 1 0 6 0 J", "curve 6 0 5.707 0.7071 J", "curve 5.707 0.7071 5 1 J"}},
  };
  for (const PathCase& c : table) {
    ASSERT_EQ(runMain(c.body), 0) << c.body;
    EXPECT_EQ(pathText(), c.path) << c.body;
  }
}

TEST_F(PathTest, PointsAfterEachBuiltIn) {
  ASSERT_EQ(runMain("moveto(1, 1); closepath();"), 0);
  EXPECT_EQ(currentState.currentPoint.x, 1);
  EXPECT_TRUE(currentState.hasCurrentPoint);

  ASSERT_EQ(runMain("box(1, 2, 3, 4);"), 0);
  EXPECT_EQ(currentState.currentPoint.x, 1);
  EXPECT_EQ(currentState.previousPoint.x, 3);
  EXPECT_EQ(currentState.previousPoint.y, 2);
  EXPECT_FALSE(currentState.subpathOpen);

  ASSERT_EQ(runMain("moveto(0, 0); lineto(2, 0); newpath();"), 0);
  EXPECT_TRUE(currentState.path.empty());
  EXPECT_FALSE(currentState.hasCurrentPoint);
  EXPECT_FALSE(currentState.autoPaint);
}

TEST_F(PathTest, ArcsAreBuiltOfQuarterPiPieces) {
  const struct {
    const char* body;
    size_t curves;
    bool firstCurveJoined;
  } table[] = {
      {"arc(0, 0, 1, 0, 360);", 8, false},
      // A full turn starts a subpath of its own, after a joining line.
      {"moveto(1, 0); lineto(1, 0.5); arc(0, 0, 1, 0, 360);", 8, true},
      {"arc(0, 0, 1, 0, 90);", 2, false},
      {"arcn(0, 0, 1, 0, 90);", 6, false},
      {"arc(0, 0, 1, 45, 45);", 8, false},  // the end is not past the start: a full turn
      {"moveto(0, 0.5); lineto(-0.1, 0.5); arc(0, 0, 0.5, 90, 180);", 2, true},
  };
  for (const auto& c : table) {
    ASSERT_EQ(runMain(c.body), 0) << c.body;
    size_t curves = 0;
    const DisplayNode* first = nullptr;
    for (DisplayNode* n : nodesOf(currentState.path)) {
      if (n->item->itemClass() != ItemClass::Curve) continue;
      if (!first) first = n;
      ++curves;
    }
    EXPECT_EQ(curves, c.curves) << c.body;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->joined != 0, c.firstCurveJoined) << c.body;
  }
  ASSERT_EQ(runMain("moveto(1, 0); lineto(1, 0.5); arc(0, 0, 1, 0, 360);"), 0);
  EXPECT_FALSE(nodesOf(currentState.path)[1]->joined);  // the joining line
  // The current point follows the arc to its end.
  ASSERT_EQ(runMain("arcn(0, 0, 2, 90, 0);"), 0);
  EXPECT_NEAR(currentState.currentPoint.x, 2, 1e-9);
  EXPECT_NEAR(currentState.subpathStart.y, 2, 1e-9);
  EXPECT_EQ(nodesOf(currentState.path).size(), 2u);  // 90 degrees clockwise
}

TEST_F(PathTest, ArcPiecesLieOnTheCircle) {
  ASSERT_EQ(runMain("arc(2, 3, 1.5, 10, 300);"), 0);
  for (DisplayNode* n : nodesOf(currentState.path)) {
    auto* curve = dynamic_cast<CurveItem*>(n->item);
    ASSERT_NE(curve, nullptr);
    // The cubic's midpoint is on the circle to within the construction's accuracy.
    PagePoint p0 = curve->control[0], p1 = curve->control[1], p2 = curve->control[2],
              p3 = curve->control[3];
    double mx = (p0.x + 3 * p1.x + 3 * p2.x + p3.x) / 8 - 2;
    double my = (p0.y + 3 * p1.y + 3 * p2.y + p3.y) / 8 - 3;
    EXPECT_NEAR(std::hypot(mx, my), 1.5, 0.01);
  }
}

TEST_F(PathTest, ArctoRoundsTheCornerBetweenTwoLines) {
  ASSERT_EQ(runMain("moveto(0, 0); arcto(4, 0, 4, 4, 1);"), 0);
  auto nodes = nodesOf(currentState.path);
  ASSERT_GE(nodes.size(), 3u);  // the line to the first tangent point, then the pieces
  EXPECT_EQ(nodes[0]->item->itemClass(), ItemClass::Line);
  EXPECT_NEAR(nodes[0]->item->p1.x, 3, 1e-5);
  EXPECT_NEAR(nodes[0]->item->p1.y, 0, 1e-5);  // up to the engine's pi
  auto* last = dynamic_cast<CurveItem*>(nodes.back()->item);
  ASSERT_NE(last, nullptr);
  EXPECT_NEAR(last->control[3].x, 4, 1e-5);
  EXPECT_NEAR(last->control[3].y, 1, 1e-5);
  EXPECT_NEAR(currentState.currentPoint.x, 4, 1e-5);
  EXPECT_NEAR(currentState.currentPoint.y, 1, 1e-5);

  EXPECT_EQ(runMain("moveto(0, 0); arcto(4, 0, 0, 0, 1);"), ERR_OUT_OF_RANGE);
  EXPECT_EQ(runMain("arcto(4, 0, 4, 4, 1);"), ERR_NO_CURRENT_POINT);
}

// The corner turns by less than half a turn, also where the two headings
// lie on either side of the zero direction: the arc is short and ends at
// the second tangent point.
TEST_F(PathTest, ArctoTurnsTheShortWay) {
  const struct {
    const char* path;
    double x, y;  // the second tangent point
  } table[] = {
      {"moveto(10, 9); arcto(14, 9.5, 18, 9, 1);", 14.124, 9.4845},
      {"moveto(10, 9); arcto(14, 8.5, 18, 9, 1);", 14.124, 8.5155},
      {"moveto(18, 9); arcto(14, 9.5, 10, 9, 1);", 13.876, 9.4845},
      {"moveto(18, 9); arcto(14, 8.5, 10, 9, 1);", 13.876, 8.5155},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(runMain(c.path), 0);
    EXPECT_NEAR(currentState.currentPoint.x, c.x, 1e-3);
    EXPECT_NEAR(currentState.currentPoint.y, c.y, 1e-3);
    auto nodes = nodesOf(currentState.path);
    ASSERT_EQ(nodes.size(), 2u);  // the line to the first tangent point and one short piece
    auto* piece = dynamic_cast<CurveItem*>(nodes[1]->item);
    ASSERT_NE(piece, nullptr);
    EXPECT_NEAR(piece->control[0].x, 28 - c.x, 1e-3);  // the first tangent point, mirrored
  }
}

TEST_F(PathTest, WhereisWritesTheCurrentPoint) {
  ASSERT_EQ(runMain("double x, y;\nmoveto(2.5, -1); whereis(&x, &y);\nmoveto(x * 2, y);"), 0);
  EXPECT_EQ(currentState.currentPoint.x, 5);
  EXPECT_EQ(currentState.currentPoint.y, -1);
  EXPECT_EQ(runMain("int i; double y;\nwhereis(&i, &y);"), ERR_PARAMETER);
  EXPECT_EQ(runMain("double *p, y;\nwhereis(p, &y);"), ERR_NULL_POINTER);
}

struct ErrorCase {
  const char* body;
  int error;
  size_t itemsLeft;  // items appended before the error stay
};

TEST_F(PathTest, ErrorsKeepWhatWasAppended) {
  const ErrorCase table[] = {
      {"lineto(1, 2);", ERR_NO_CURRENT_POINT, 0},
      {"rmoveto(1, 1);", ERR_NO_CURRENT_POINT, 0},
      {"closepath();", ERR_NO_CURRENT_POINT, 0},
      {"curveto(1, 1, 2, 2, 3, 3);", ERR_NO_CURRENT_POINT, 0},
      {"arrowto(1, 1);", ERR_NO_CURRENT_POINT, 0},
      {"moveto(0, 0); rmoveto(1, 1); alineto(1, 0);", ERR_NO_CURRENT_LINE, 0},
      {"moveto(0, 0); curveto(1, 1, 2, 1, 3, 0); alineto(1, 0);", ERR_NO_CURRENT_LINE, 1},
      {"arc(0, 0, 1, 0, 90); alineto(1, 0);", ERR_NO_CURRENT_LINE, 2},
      {"moveto(0, 0); lineto(1, 2, 3);", ERR_PARAMETER, 1},
      {"moveto(0, 0); lineto(1, 2; 3);", ERR_PARENS_EXPECTED, 1},
      {"moveto(0, 0) lineto(1, 2);", ERR_SEMICOLON, 0},
      {"newpath(1);", ERR_PARENS_EXPECTED, 0},
  };
  for (const ErrorCase& c : table) {
    EXPECT_EQ(runMain(c.body), c.error) << c.body;
    EXPECT_EQ(nodesOf(currentState.path).size(), c.itemsLeft) << c.body;
  }
  ASSERT_EQ(runMain("moveto(0, 0); lineto(1, 2, 3, 4);"), 0);
  EXPECT_EQ(nodesOf(currentState.path).size(), 2u);
}

TEST_F(PathTest, ArrowsEndTheirShaftShortOfTheTarget) {
  // Without the plotting library's symbols only the shaft is drawn.
  ASSERT_EQ(runMain("moveto(0, 0); arrowto(4, 0); rarrowto(0, 2);"), 0);
  auto nodes = nodesOf(currentState.path);
  ASSERT_EQ(nodes.size(), 2u);
  double cut = 0.35 * 1.0 / 4;  // fontSize * symMult / 4
  EXPECT_NEAR(nodes[0]->item->p1.x, 4 - cut, 1e-12);
  EXPECT_NEAR(nodes[1]->item->p1.y, 2 - cut, 1e-12);
  EXPECT_FALSE(nodes[1]->joined);
  EXPECT_FALSE(currentState.subpathOpen);
}

TEST_F(PathTest, ArrowheadsAreSymbolFourteenTurnedAlongTheShaft) {
  static double angleSeen = 0;
  static int codeSeen = -1;
  graphicsHooks.makeSymbol = [](int code, double x, double y) -> PolygonItem* {
    codeSeen = code;
    const Matrix& t = currentState.textMatrix;
    angleSeen = std::atan2(t.b, t.a) / 3.14159 * 180;
    return new PolygonItem(code, true, {LineItem({x, y}, {x + 1, y})});
  };
  ASSERT_EQ(runMain("moveto(0, 0); arrowto(0, 3);"), 0);
  graphicsHooks.makeSymbol = nullptr;
  EXPECT_EQ(codeSeen, 14);
  EXPECT_NEAR(angleSeen, 90, 1e-3);  // the glyph's x axis along the shaft
  auto nodes = nodesOf(currentState.path);
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[1]->item->itemClass(), ItemClass::Polygon);
  // The text matrix and the aspect are put back.
  EXPECT_EQ(currentState.textMatrix.a, 0.35);
  EXPECT_EQ(currentState.fontAspect, 2.0);
}

TEST_F(PathTest, HugeAndDegenerateArgumentsNeitherHangNorFail) {
  const char* bodies[] = {
      "arc(0, 0, 0, 0, 90);",
      "moveto(0, 0); arcto(1, 0, 1, 1, 0);",
      "arc(0, 0, 1, 0, 1e12);",
      "arc(1e300, 1e300, 1e300, 0, 360);",
      "moveto(0, 0); curveto(0, 0, 0, 0, 0, 0);",
      "moveto(0, 0); lineto(1e300, -1e300); arrowto(1e300, -1e300);",
  };
  for (const char* body : bodies) EXPECT_EQ(runMain(body), 0) << body;
}

}  // namespace
}  // namespace kurvo
