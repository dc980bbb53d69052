// Painting: what stroke, fill and clip hand to the back end, the codes of
// joins and caps, the view clipping, dash phases and curve flattening.
#include "graphics/painting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "graphics/items.h"
#include "graphics/pages.h"
#include "graphics/state.h"
#include "graphics/view.h"
#include "graphics/window_state.h"
#include "script/errors.h"

namespace kurvo {
namespace {

using Call = RecordingBackend::Call;
using test::nodesOf;

// A view of 100 device units per centimetre, so that device points read as
// centimetres times 100.
class PaintingTest : public test::EngineTest {
 protected:
  // The page is 20 by 26 cm, so a box of 2001 by 2601 gives 2000 / 20 = 2600 / 26 = 100 units in
  // both directions. The final clear drops whatever the setup recorded, and the tests see only
  // what they cause themselves.
  void SetUp() override {
    EngineTest::SetUp();
    windowState.clientBox = {0, 0, 2001, 2601};
    selectDevice(DEVICE_SCREEN);
    backend.clear();
  }

  // A line reads as start point, end point, width, colour, then "start code>end code". The codes
  // 0, 1 and 2 are the butt, round and projecting caps; 3 is the default join, 4 the round join
  // and 5 the bevel join, which also links the chords of a curve. "stub" marks a record that is
  // not to be drawn in full.
  std::vector<std::string> segmentLines() const {
    std::vector<std::string> out;
    for (const auto& r : segments()) out.push_back(RecordingBackend::describe(r));
    return out;
  }

  // What the picture is made of: the records after the run's start cleared
  // the window.
  std::vector<std::string> pictureLines() const {
    std::vector<std::string> out;
    bool reset = false;
    for (const auto& r : backend.records()) {
      // The record is added before the flag is updated, so the ClearView record itself is left
      // out. Without any ClearView the result is empty.
      if (reset) out.push_back(RecordingBackend::describe(r));
      reset = reset || r.call == Call::ClearView;
    }
    return out;
  }
};

TEST_F(PaintingTest, AClosedTriangleJoinsItsClosingVertex) {
  // The fourth expected record repeats the first edge as a stub. It gives the last edge something
  // to join at 100 100, where otherwise two butt caps would meet, and it ends with the cap code 0.
  ASSERT_EQ(runMain("moveto(1, 1); lineto(3, 1); lineto(3, 3); closepath(); stroke();"), 0);
  EXPECT_EQ(segmentLines(), (std::vector<std::string>{
                                "segment 100 100 300 100 w=5 c=0 0>3 full",
                                "segment 300 100 300 300 w=5 c=0 3>3 full",
                                "segment 300 300 100 100 w=5 c=0 3>3 full",
                                "segment 100 100 300 100 w=5 c=0 3>0 stub",
                            }));
  backend.clear();
  ASSERT_EQ(runMain("set(LINEJOIN, ROUNDJOIN);\n"
                    "moveto(1, 1); lineto(3, 1); lineto(3, 3); closepath(); stroke();"),
            0);
  // The closing vertex joins round too: a round end on a stroke that
  // started with a butt cap would leave a notch there.
  EXPECT_EQ(segmentLines(), (std::vector<std::string>{
                                "segment 100 100 300 100 w=5 c=0 0>4 full",
                                "segment 300 100 300 300 w=5 c=0 4>4 full",
                                "segment 300 300 100 100 w=5 c=0 4>4 full",
                                "segment 100 100 300 100 w=5 c=0 4>0 stub",
                            }));
}

// A closed subpath that begins with a curve ends its polyline with the stub
// of that curve's first chord, which ends with the cap.
TEST_F(PaintingTest, AClosedPathThatStartsWithACurveEndsItsStroke) {
  // The three shapes reach their start in different ways: a full circle, one curve that closepath
  // must close with a straight edge, and two curves that already end at the starting point.
  const char* shapes[] = {
      "arc(10, 16, 4, 0, 360); closepath();",
      "moveto(4, 4); curveto(4, 8, 8, 8, 8, 4); closepath();",
      "moveto(4, 4); curveto(4, 8, 8, 8, 8, 4); curveto(8, 2, 4, 2, 4, 4); closepath();",
  };
  for (const char* shape : shapes) {
    SCOPED_TRACE(shape);
    backend.clear();
    // With round caps the cap code is 1, so the end of a stroke can be told from a code left at 0.
    ASSERT_EQ(runMain(std::string("set(LINECAP, ROUNDCAP);\n") + shape + " stroke();"), 0);
    auto pieces = segments();
    ASSERT_GT(pieces.size(), 2u);
    EXPECT_EQ(pieces.front().segment.startCode, 1);
    // Apart from the last piece, each one must end in a join, code 3 or above. A cap in between
    // would break the outline into separate strokes.
    for (size_t i = 0; i + 1 < pieces.size(); ++i) EXPECT_GE(pieces[i].segment.endCode, 3) << i;
    const SegmentRecord& stub = pieces.back().segment;
    EXPECT_FALSE(stub.full);
    EXPECT_EQ(stub.startCode, 3);
    EXPECT_EQ(stub.endCode, 1);
    // The stub must begin exactly where the first chord began, or the closing join would sit
    // beside the vertex.
    EXPECT_EQ(stub.start.x, pieces.front().segment.start.x);
    EXPECT_EQ(stub.start.y, pieces.front().segment.start.y);
  }
}

TEST_F(PaintingTest, SegmentsAreCutAgainstTheView) {
  // An end outside the 20 by 26 cm view loses its round cap and gets code 0, while the coordinates
  // are passed on uncut. The fourth line has both ends outside but crosses the view, so it stays
  // full. The fifth lies wholly to the left and is only a stub.
  const struct {
    const char* points;
    const char* record;
  } table[] = {
      {"moveto(1, 5); lineto(5, 5);", "segment 100 500 500 500 w=5 c=0 1>1 full"},
      {"moveto(-1, 5); lineto(5, 5);", "segment -100 500 500 500 w=5 c=0 0>1 full"},
      {"moveto(1, 5); lineto(1, 27);", "segment 100 500 100 2700 w=5 c=0 1>0 full"},
      {"moveto(-1, 5); lineto(21, 5);", "segment -100 500 2100 500 w=5 c=0 0>0 full"},
      {"moveto(-5, 1); lineto(-3, 5);", "segment -500 100 -300 500 w=5 c=0 0>0 stub"},
  };
  for (const auto& c : table) {
    backend.clear();
    ASSERT_EQ(runMain(std::string("set(LINECAP, ROUNDCAP);\n") + c.points + " stroke();"), 0);
    EXPECT_EQ(segmentLines(), std::vector<std::string>{c.record}) << c.points;
  }
}

TEST_F(PaintingTest, DashPhasesRunOnAcrossSegments) {
  // Traced along the line: the first segment is 1.5 long and takes the dash from 100 to 200 and a
  // gap up to 250. The second must go on with the remaining half gap up to 300, then draws from
  // 300 to 400. Starting the pattern afresh at the vertex would draw from 250 instead.
  ASSERT_EQ(runMain("set(LINECAP, ROUNDCAP); set(LINESTYLE, 1, 1);\n"
                    "moveto(1, 1); lineto(2.5, 1); lineto(4, 1); stroke();"),
            0);
  // A dash of 1 and half a gap; then the rest of the gap and a dash of 1.
  EXPECT_EQ(segmentLines(), (std::vector<std::string>{
                                "segment 100 100 200 100 w=5 c=0 1>1 full",
                                "segment 300 100 400 100 w=5 c=0 1>1 full",
                            }));
  backend.clear();
  ASSERT_EQ(runMain("set(LINESTYLE, 1, 1); set(PATTOFF, 0.5);\n"
                    "moveto(1, 1); lineto(4, 1); stroke();"),
            0);
  // The phase of 0.5 skips half of the first dash, leaving 100 to 150. A full gap up to 250 and a
  // full dash up to 350 follow, and the line ends inside the next gap. The codes are 0 because the
  // round cap of the run before does not carry over.
  EXPECT_EQ(segmentLines(), (std::vector<std::string>{
                                "segment 100 100 150 100 w=5 c=0 0>0 full",
                                "segment 250 100 350 100 w=5 c=0 0>0 full",
                            }));
}

TEST_F(PaintingTest, ADashedLineEndsWithTheItemsEndCode) {
  // The two segments, each 0.5 long, share a single dash of length 1. The dash runs through the
  // corner, so the corner gets the join code 3 and the projecting cap 2 appears at the outer ends
  // only.
  ASSERT_EQ(runMain("set(LINESTYLE, 1, 1); set(LINECAP, PROJCAP);\n"
                    "moveto(0.5, 1); lineto(1, 1); lineto(1, 1.5); stroke();"),
            0);
  // Each segment stops inside its first dash.
  EXPECT_EQ(segmentLines(), (std::vector<std::string>{
                                "segment 50 100 100 100 w=5 c=0 2>3 full",
                                "segment 100 100 100 150 w=5 c=0 3>2 full",
                            }));
}

TEST_F(PaintingTest, TinyDashesAreHeldToAFloor) {
  // Without the floor, 1 cm in steps of 2e-9 would come to 500 million dashes.
  ASSERT_EQ(runMain("set(LINESTYLE, 1e-9, 1e-9);\nmoveto(1, 1); lineto(2, 1); stroke();"), 0);
  EXPECT_EQ(segments().size(), 500u);  // 1 cm in dashes and gaps of 0.001 cm
}

TEST_F(PaintingTest, FillClosesTheSubpathUnlessItEndsAtItsStart) {
  // The path has two edges before the last piece is added. Ending 0.001 cm from the start counts
  // as closed, which leaves 3 nodes. Ending 0.01 cm away does not, so a closing edge makes 4. With
  // no last piece the two edges and the closing one make 3.
  const struct {
    const char* last;
    size_t nodes;
  } table[] = {{"lineto(1.001, 1);", 3}, {"lineto(1.01, 1);", 4}, {"", 3}};
  for (const auto& c : table) {
    ASSERT_EQ(
        runMain(std::string("moveto(1, 1); lineto(3, 1); lineto(3, 3);") + c.last + " fill();"), 0);
    size_t filled = 0;
    for (DisplayNode* n : nodesOf(displayedList))
      if (n->fill) {
        ++filled;
        // The closing edge must carry the same flags as the others, since the nodes are painted
        // together as one area.
        EXPECT_TRUE(n->closed);
        EXPECT_EQ(n->item->startCode, 0);
      }
    EXPECT_EQ(filled, c.nodes) << c.last;
  }
  // The run begins with an empty path. Note that clip reports a different error,
  // ERR_NO_CURRENT_PATH, in the same situation.
  EXPECT_EQ(runMain("fill();"), ERR_NO_CURRENT_POINT);
}

TEST_F(PaintingTest, ConsecutiveFillsOfOneColourAreOneArea) {
  // The first two boxes share colour and fill rule and must end up between one fill-begin and
  // fill-end, each starting with its own "path move". Before the third box both colour and rule
  // change, so a new area has to begin.
  ASSERT_EQ(runMain("set(LINECOLOUR, RED);\nbox(1, 1, 2, 2); fill();\nbox(3, 1, 4, 2); fill();\n"
                    "set(LINECOLOUR, BLUE); set(FILLRULE, EVENODD);\nbox(5, 1, 6, 2); fill();"),
            0);
  EXPECT_EQ(pictureLines(), (std::vector<std::string>{
                                "fill-begin c=4",
                                "path move 100 100 200 100",
                                "path 200 100 200 200",
                                "path 200 200 100 200",
                                "path 100 200 100 100",
                                "path move 300 100 400 100",
                                "path 400 100 400 200",
                                "path 400 200 300 200",
                                "path 300 200 300 100",
                                "fill-end c=4 rule=0",
                                "fill-begin c=1",
                                "path move 500 100 600 100",
                                "path 600 100 600 200",
                                "path 600 200 500 200",
                                "path 500 200 500 100",
                                "fill-end c=1 rule=1",
                            }));
  // Painting several nodes as one area must still mark each of them as drawn, or the next pass
  // would paint them again.
  for (DisplayNode* n : nodesOf(displayedList)) EXPECT_EQ(n->state(), STATE_DRAWN);
}

TEST_F(PaintingTest, InvisibleItemsDrawNothingButStay) {
  ASSERT_EQ(runMain("set(LINECOLOUR, INVIS);\nmoveto(1, 1); lineto(2, 2); stroke();\n"
                    "box(1, 1, 2, 2); fill();"),
            0);
  // The back end may be handed invisible segments, but then with colour -1. Fills are held back
  // earlier: no area may even be begun.
  for (const auto& r : segments()) EXPECT_EQ(r.segment.colour, -1);
  EXPECT_TRUE(backend.recordsOf(Call::FillBegin).empty());
  EXPECT_EQ(nodesOf(displayedList).size(), 4u);  // two markers, the line, the box
}

TEST_F(PaintingTest, EachClipReplacesThePreviousOne) {
  // Each clip is expected to start with clip-reset. Back ends that intersect a new clip with the
  // current one would otherwise never get a larger area again. The line afterwards is handed over
  // uncut, since cutting it to the clip is left to the back end.
  ASSERT_EQ(runMain("box(1, 1, 5, 5); clip();\nbox(2, 2, 3, 3); clip();\n"
                    "moveto(0, 0); lineto(4, 4); stroke();"),
            0);
  EXPECT_EQ(pictureLines(), (std::vector<std::string>{
                                "clip-reset",
                                "clip-begin",
                                "path move 100 100 500 100",
                                "path 500 100 500 500",
                                "path 500 500 100 500",
                                "path 100 500 100 100",
                                "clip-end rule=0",
                                "clip-reset",
                                "clip-begin",
                                "path move 200 200 300 200",
                                "path 300 200 300 300",
                                "path 300 300 200 300",
                                "path 200 300 200 200",
                                "clip-end rule=0",
                                "segment 0 0 400 400 w=5 c=0 0>0 full",
                            }));
  EXPECT_EQ(runMain("clip();"), ERR_NO_CURRENT_PATH);
}

TEST_F(PaintingTest, TheHitGridRecordsScreenDrawingButNoClipPath) {
  ASSERT_EQ(runMain("box(1, 1, 5, 5); clip();\nbox(2, 2, 3, 3); fill();\n"
                    "moveto(0, 0); lineto(4, 4); stroke();"),
            0);
  auto pieces = backend.recordsOf(Call::PathSegment);
  ASSERT_EQ(pieces.size(), 8u);
  // The two boxes give four path segments each. Pieces 0 to 3 belong to the clip and leave no hit,
  // pieces 4 to 7 belong to the fill and do.
  for (size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(pieces[i].hit, i >= 4) << i;
  EXPECT_TRUE(segments().back().hit);
  backend.clear();
  // The same items are painted once more, now for PostScript. They have to be marked for drawing
  // first, because the run has left them drawn. The mode goes back to the screen before the
  // checks.
  currentState.outputMode = OUTPUT_POSTSCRIPT;
  setAllStates(STATE_TO_DRAW);
  drawPending();
  currentState.outputMode = OUTPUT_SCREEN;
  for (const auto& r : backend.records()) EXPECT_FALSE(r.hit);
}

// What an item was painted with stays with it: a later set() changes
// neither its dash caps nor a clip's fill rule, in a redraw either.
TEST_F(PaintingTest, ALaterSetChangesNothingPainted) {
  ASSERT_EQ(runMain("set(LINECAP, ROUNDCAP); set(LINESTYLE, 0.5, 0.5);\n"
                    "moveto(1, 1); lineto(4, 1); stroke();\n"
                    "set(FILLRULE, EVENODD); box(1, 1, 5, 5); box(2, 2, 3, 3); clip();\n"
                    "set(LINECAP, BUTTCAP); set(FILLRULE, NONZWIND);"),
            0);
  // The first pass looks at what the run painted and then redraws everything; the second applies
  // the same checks to that redraw.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    auto dashes = segments();
    // The line is 3 cm long and each dash with its gap takes 1 cm, which makes three dashes.
    ASSERT_EQ(dashes.size(), 3u);
    for (const auto& d : dashes) {
      // The current cap is butt by now, so code 1 can only come from what was kept with the item.
      // The same goes for rule 1, EVENODD, below.
      EXPECT_EQ(d.segment.startCode, 1);
      EXPECT_EQ(d.segment.endCode, 1);
    }
    ASSERT_EQ(backend.recordsOf(Call::ClipEnd).size(), 1u);
    EXPECT_EQ(backend.recordsOf(Call::ClipEnd).back().rule, 1);
    backend.clear();
    setAllStates(STATE_TO_DRAW);
    drawPending();
  }
}

// The curve of the flattening tests in device units (100 per centimetre).
constexpr std::array<DevicePoint, 4> kArch{{{100, 100}, {100, 300}, {300, 300}, {300, 100}}};
// How far the sampled curve may lie from its true points.
constexpr double kSampling = 0.05;

// The greatest distance from a chord's midpoint to the curve, which is
// sampled finely enough that its points lie kSampling apart at most.
double farthestChordMidpoint(const std::vector<RecordingBackend::Record>& chords,
                             const std::array<DevicePoint, 4>& c) {
  std::vector<DevicePoint> curve;
  // No leg of the control polygon is longer than 200 units, so the curve moves at most 3 * 200 =
  // 600 units per unit of t. Over 20000 steps that is at most 0.03 between neighbours, inside the
  // 0.05 of kSampling. A larger curve would need more steps.
  for (int i = 0; i <= 20000; ++i) {
    double t = i / 20000.0, s = 1 - t;
    // The weights of the four control points in a cubic Bezier curve. They add up to 1, so t = 0
    // gives the first point and t = 1 the last.
    double a = s * s * s, b = 3 * s * s * t, d = 3 * s * t * t, e = t * t * t;
    curve.push_back({a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x,
                     a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y});
  }
  double farthest = 0;
  for (const auto& chord : chords) {
    double mx = (chord.segment.start.x + chord.segment.end.x) / 2;
    double my = (chord.segment.start.y + chord.segment.end.y) / 2;
    double nearest = HUGE_VAL;
    for (const DevicePoint& p : curve) nearest = std::min(nearest, std::hypot(p.x - mx, p.y - my));
    // For each chord the closest sample counts; over the chords the worst of these distances is
    // kept.
    farthest = std::max(farthest, nearest);
  }
  return farthest;
}

TEST_F(PaintingTest, CurvesAreFlattenedIntoChords) {
  ASSERT_EQ(runMain("moveto(1, 1); curveto(1, 3, 3, 3, 3, 1); stroke();"), 0);
  auto chords = segments();
  ASSERT_GT(chords.size(), 4u);
  EXPECT_EQ(chords.front().segment.startCode, 0);
  // Inner ends carry the join code 5, and the caps stay at the two outer ends of the curve.
  EXPECT_EQ(chords.front().segment.endCode, 5);
  EXPECT_EQ(chords.back().segment.startCode, 5);
  EXPECT_EQ(chords.back().segment.endCode, 0);
  for (size_t i = 1; i < chords.size(); ++i) {
    // Compared exactly, because neighbouring chords must share the very same point. The join codes
    // make sense only then.
    EXPECT_EQ(chords[i].segment.start.x, chords[i - 1].segment.end.x);
    EXPECT_EQ(chords[i].segment.start.y, chords[i - 1].segment.end.y);
  }
  EXPECT_EQ(chords.back().segment.end.x, 300);
  // Chords stay within the tolerance: each midpoint lies within a device
  // unit (the flatness) of the curve.
  EXPECT_LE(farthestChordMidpoint(chords, kArch), 1.0 + kSampling);

  // A flatness of 0 or below is held to 1.
  backend.clear();
  ASSERT_EQ(runMain("set(FLATNESS, -3);\nmoveto(1, 1); curveto(1, 3, 3, 3, 3, 1); stroke();"), 0);
  // The run above used the default flatness, so the equal count shows that -3 has the effect of 1.
  EXPECT_EQ(segments().size(), chords.size());

  // A coarser flatness gives fewer chords that stray farther, but within it.
  backend.clear();
  ASSERT_EQ(runMain("set(FLATNESS, 40);\nmoveto(1, 1); curveto(1, 3, 3, 3, 3, 1); stroke();"), 0);
  auto coarse = segments();
  EXPECT_LT(coarse.size(), chords.size());
  double farthest = farthestChordMidpoint(coarse, kArch);
  // This lower bound matters as much as the upper one: it shows that the setting of 40 was really
  // used and the curve not divided as finely as before.
  EXPECT_GT(farthest, 1.0 + kSampling);
  EXPECT_LE(farthest, 40.0 + kSampling);
}

TEST_F(PaintingTest, CurvesOutsideTheViewDrawNothing) {
  // The control points all have y of 30 or more, beyond the view's 26. A Bezier curve stays within
  // the hull of its control points, so it can be dropped without flattening.
  ASSERT_EQ(runMain("moveto(1, 30); curveto(2, 31, 3, 32, 4, 30); stroke();"), 0);
  EXPECT_TRUE(segments().empty());
  // Partly in view: flattened entirely, the chords cut by the segment rules.
  ASSERT_EQ(runMain("moveto(1, 24); curveto(5, 40, 10, 40, 15, 24); stroke();"), 0);
  auto chords = segments();
  ASSERT_GT(chords.size(), 2u);
  bool someStub = false;
  for (const auto& c : chords) someStub = someStub || !c.segment.full;
  EXPECT_TRUE(someStub);
  EXPECT_EQ(chords.back().segment.end.x, 1500);
}

TEST_F(PaintingTest, HugeCoordinatesGiveFiniteCutSegments) {
  // 1e300 * 1e300 overflows to infinity, so the first path contains both a huge and an infinite
  // coordinate. The other two take huge values through the dash code and the curve flattening. A
  // dashed line followed over its full length would practically never finish.
  ASSERT_EQ(runMain("moveto(1, 1); lineto(1e300, 1e300); lineto(1e300 * 1e300, 5); stroke();\n"
                    "set(LINESTYLE, 0.3, 0.15);\nmoveto(1, 1); lineto(1e300, 1); stroke();\n"
                    "moveto(1, 1); curveto(1e300, 1, 1, 1e300, 2, 2); stroke();"),
            0);
  ASSERT_FALSE(segments().empty());
  for (const auto& r : segments()) {
    for (double v : {r.segment.start.x, r.segment.start.y, r.segment.end.x, r.segment.end.y}) {
      EXPECT_TRUE(std::isfinite(v));
      // At 100 units per centimetre this bound is 20000 cm, far outside the page but still within
      // the range of an int.
      EXPECT_LE(std::fabs(v), 2e6);
    }
  }
}

// --- Items drawn directly ------------------------------------------------------------

TEST_F(PaintingTest, BoxesDrawTheirEdgesWithSquareEnds) {
  BoxItem box({1, 1}, {2, 3});
  box.colour = 4;
  box.width = 0.1;
  {
    // The block releases this lock before the second one is taken further down.
    DrawingLock lock;
    box.draw();
  }
  // The width 0.1 becomes 10 units. Edges carry no join codes; instead each projects by half the
  // line width at both ends, which fills the corners.
  EXPECT_EQ(segmentLines(), (std::vector<std::string>{
                                "segment 100 100 200 100 w=10 c=4 2>2 full",
                                "segment 200 100 200 300 w=10 c=4 2>2 full",
                                "segment 200 300 100 300 w=10 c=4 2>2 full",
                                "segment 100 300 100 100 w=10 c=4 2>2 full",
                            }));
  backend.clear();
  BoxItem away({-3, 1}, {-2, 3});
  DrawingLock lock;
  away.draw();
  // A box outside the view leaves no record at all, unlike a stroked segment, which is still
  // passed on as a stub.
  EXPECT_TRUE(backend.records().empty());
}

TEST_F(PaintingTest, PolygonOutlinesJoinOnlyInPostScript) {
  // The first two lines meet at 2 1, while the third starts away from the end of the second. The
  // checks below depend on this gap.
  PolygonItem glyph(65, false,
                    {LineItem({1, 1}, {2, 1}), LineItem({2, 1}, {2, 2}), LineItem({3, 3}, {4, 4})});
  glyph.colour = 0;
  DrawingLock lock;
  glyph.draw();
  // On the screen each line gets round ends of its own, whether it touches its neighbour or not.
  for (const auto& r : segments()) {
    EXPECT_EQ(r.segment.startCode, 1);
    EXPECT_EQ(r.segment.endCode, 1);
  }
  backend.clear();
  currentState.outputMode = OUTPUT_POSTSCRIPT;
  glyph.draw();
  currentState.outputMode = OUTPUT_SCREEN;
  // Only the shared point at 200 100 gets the round join 4. At the gap the codes stay 1, which
  // ends one stroke and starts the next.
  EXPECT_EQ(segmentLines(), (std::vector<std::string>{
                                "segment 100 100 200 100 w=5 c=0 1>4 full",
                                "segment 200 100 200 200 w=5 c=0 4>1 full",
                                "segment 300 300 400 400 w=5 c=0 1>1 full",
                            }));
  backend.clear();
  glyph.filled = 1;
  glyph.draw();
  // A filled polygon is handed over as one path. The gap before the third line shows as a second
  // "path move".
  EXPECT_EQ(backend.lines(), (std::vector<std::string>{
                                 "polygon-begin c=0",
                                 "path move 100 100 200 100",
                                 "path 200 100 200 200",
                                 "path 300 300 400 400",
                                 "polygon-end c=0",
                             }));
}

TEST_F(PaintingTest, OutcodesOfTheViewWindow) {
  const struct {
    PagePoint a, b;
    // 0 means both ends inside, 1 only the first outside, 2 only the second outside, 3 both
    // outside without a common side, and 4 both beyond the same side, so that nothing can be
    // visible. In the row with code 4 both points lie left of the view. Points on the border count
    // as inside, as the last row shows.
    int code;
  } table[] = {
      {{1, 1}, {19, 25}, 0}, {{-1, 1}, {2, 2}, 1},   {{1, 1}, {1, 27}, 2},
      {{-1, 5}, {21, 5}, 3}, {{-1, 5}, {-2, 30}, 4}, {{0, 0}, {20, 26}, 0},
  };
  DrawingLock lock;
  for (const auto& c : table) EXPECT_EQ(outcode(c.a, c.b), c.code) << c.a.x << " " << c.b.x;
}

}  // namespace
}  // namespace kurvo
