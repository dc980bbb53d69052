// The graphics state: the CTM built-ins, the gsave stack, reset, the view
// mapping and the device selection.
#include "graphics/state.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"
#include "graphics/items.h"
#include "graphics/pages.h"
#include "graphics/view.h"
#include "graphics/window_state.h"
#include "script/errors.h"

namespace kurvo {
namespace {

using test::EngineTest;
using test::nodesOf;

using StateTest = EngineTest;

TEST_F(StateTest, RotateUsesTheEnginePiAndSumsTheAngles) {
  ASSERT_EQ(runMain("rotate(90);"), 0);
  const Matrix& m = currentState.ctm;
  double c = std::cos(90.0 / 360 * 2 * 3.14159), s = std::sin(90.0 / 360 * 2 * 3.14159);
  EXPECT_DOUBLE_EQ(m.a, c);
  EXPECT_DOUBLE_EQ(m.b, s);
  EXPECT_DOUBLE_EQ(m.c, -s);
  EXPECT_DOUBLE_EQ(m.d, c);
  EXPECT_NE(m.a, 0.0);  // not the full-precision pi
  EXPECT_NEAR(m.a, 0, 1e-5);
  EXPECT_EQ(currentState.rotationSum, 90);
  // The inverse maps page points back.
  PagePoint p = applyMatrix(inverseCtm, applyMatrix(m, {3, 4}));
  EXPECT_NEAR(p.x, 3, 1e-12);
  EXPECT_NEAR(p.y, 4, 1e-12);
}

TEST_F(StateTest, TranslateAndScaleComposeInFront) {
  ASSERT_EQ(runMain("translate(2, 3); scale(2, 4); translate(1, 1);"), 0);
  const Matrix& m = currentState.ctm;
  EXPECT_EQ(m.a, 2);
  EXPECT_EQ(m.d, 4);
  EXPECT_EQ(m.tx, 4);  // 2 + 2 * 1
  EXPECT_EQ(m.ty, 7);  // 3 + 4 * 1
}

TEST_F(StateTest, ASingularCtmKeepsThePreviousInverse) {
  ASSERT_EQ(runMain("translate(1, 2); scale(0, 1);"), 0);
  EXPECT_EQ(inverseCtm.tx, -1);
  EXPECT_EQ(inverseCtm.ty, -2);
  EXPECT_EQ(inverseCtm.a, 1);
}

TEST_F(StateTest, TheStackHoldsThirtyOneCopiesAcrossRuns) {
  EXPECT_EQ(runMain("int i;\nfor (i = 0; i < 31; i++) gsave();"), 0);
  EXPECT_EQ(stateStack.depth, 31);
  EXPECT_EQ(runMain("gsave();"), ERR_STACK_OVERFLOW);
  EXPECT_EQ(stateStack.depth, 31);
  // reset and the start of a run leave the stack alone; grestore empties it.
  EXPECT_EQ(runMain("reset();\nint i;\nfor (i = 0; i < 31; i++) grestore();"), 0);
  EXPECT_EQ(stateStack.depth, 0);
  EXPECT_EQ(runMain("grestore();"), ERR_STACK_UNDERFLOW);
}

TEST_F(StateTest, GrestoreRestoresOptionsAndThePath) {
  ASSERT_EQ(runMain("set(LINEWIDTH, 0.2);\nmoveto(0, 0); lineto(1, 1);\ngsave();\n"
                    "set(LINEWIDTH, 0.5); lineto(2, 0);\ngrestore();"),
            0);
  EXPECT_EQ(currentState.lineWidth, 0.2);
  EXPECT_EQ(nodesOf(currentState.path).size(), 1u);
  EXPECT_EQ(currentState.currentPoint.x, 1);
}

// The clip items of the picture, in drawing order.
std::vector<DisplayNode*> clipNodes() {
  std::vector<DisplayNode*> clips;
  for (DisplayNode* n : nodesOf(displayedList))
    if (dynamic_cast<ClipItem*>(n->item)) clips.push_back(n);
  return clips;
}

// grestore paints the clip it restores (or no clip, when it takes one
// back) straight into the picture, so that neither newpath() nor a fill
// that follows can lose it; it paints nothing when no clip changes.
TEST_F(StateTest, GrestorePaintsTheClipItRestores) {
  ASSERT_EQ(runMain("gsave();\nmoveto(0, 0); lineto(1, 0);\ngrestore();"), 0);
  EXPECT_EQ(nodesOf(currentState.path).size(), 0u);
  EXPECT_TRUE(clipNodes().empty());

  ASSERT_EQ(runMain("box(1, 1, 5, 5); clip();\ngsave();\nbox(2, 2, 3, 3); clip();\ngrestore();\n"
                    "newpath(); box(0, 0, 9, 9); fill();"),
            0);
  EXPECT_TRUE(currentState.path.empty());
  auto clips = clipNodes();
  ASSERT_EQ(clips.size(), 3u);
  auto* restored = static_cast<ClipItem*>(clips[2]->item);
  auto held = nodesOf(restored->held);
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0]->item->p1.x, 5);  // the restored clip, not the inner one
  EXPECT_EQ(clips[2]->line, 7);       // the grestore line
  EXPECT_FALSE(clips[2]->fill);

  ASSERT_EQ(runMain("gsave();\narc(10, 13, 3, 0, 360); clip(); newpath();\ngrestore();"), 0);
  clips = clipNodes();
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_TRUE(static_cast<ClipItem*>(clips[1]->item)->held.empty());  // no clip in force
}

TEST_F(StateTest, ResetRestoresTheDefaultsButNotTheStack) {
  windowState.relativeReadout = true;
  ASSERT_EQ(runMain("gsave();\nset(LINEWIDTH, 0.3); translate(4, 4); moveto(1, 1);\nreset();"), 0);
  EXPECT_EQ(currentState.lineWidth, 0.05);
  EXPECT_EQ(currentState.ctm.tx, 0);
  EXPECT_FALSE(currentState.hasCurrentPoint);
  EXPECT_EQ(stateStack.depth, 1);
  EXPECT_FALSE(windowState.relativeReadout);
}

TEST(ViewMapping, RoundsHalvesTowardZero) {
  const struct {
    double in, out;
  } table[] = {{2.5, 2}, {-2.5, -2}, {2.4, 2}, {2.6, 3}, {-2.6, -3}, {0.5, 0}, {-0.5, 0}, {3, 3}};
  for (auto c : table) EXPECT_EQ(roundHalfToZero(c.in), c.out) << c.in;
}

class DeviceTest : public EngineTest {};

TEST_F(DeviceTest, TheDefaultViewIsTheWholePageOnAnEightHundredPixelClient) {
  EXPECT_EQ(viewMapping.box.xMax, 799);
  EXPECT_EQ(viewMapping.box.yMax, 1039);
  EXPECT_DOUBLE_EQ(viewMapping.ux, 20.0 / 799);
  EXPECT_DOUBLE_EQ(viewMapping.uy, 26.0 / 1039);
  DevicePoint d = toDevice({10, 13});
  EXPECT_DOUBLE_EQ(d.x, 10 / (20.0 / 799));
  bool outside = true;
  PagePoint p = fromDevice(d, &outside);
  EXPECT_NEAR(p.x, 10, 1e-12);
  EXPECT_FALSE(outside);
  fromDevice({-1, 5}, &outside);
  EXPECT_TRUE(outside);
}

TEST_F(DeviceTest, SelectsScreenPrinterAndPostScriptBoxes) {
  windowState.clientBox = {10, 500, 400, -300};  // rows run downwards
  ASSERT_EQ(selectDevice(DEVICE_SCREEN), 0);
  EXPECT_EQ(viewMapping.box.xMin, 10);
  EXPECT_EQ(viewMapping.box.xMax, 409);
  EXPECT_EQ(viewMapping.box.yMin, 201);
  EXPECT_EQ(viewMapping.box.yMax, 500);
  EXPECT_DOUBLE_EQ(viewMapping.ux, 20.0 / 399);
  EXPECT_EQ(backend.recordsOf(RecordingBackend::Call::HitGridAllocate).size(), 1u);
  EXPECT_EQ(backend.recordsOf(RecordingBackend::Call::ClipReset).size(), 1u);

  ASSERT_EQ(selectDevice(DEVICE_PRINTER, 2400, 3300), 0);
  int m = int(roundHalfToZero((2400 - 2400 * 0.9803921568627452) / 2));
  EXPECT_EQ(m, 24);
  EXPECT_EQ(viewMapping.box.xMin, m);
  EXPECT_EQ(viewMapping.box.yMax, 3299);
  EXPECT_DOUBLE_EQ(viewMapping.ux, 20.0 / (2400 - m - 1));
  EXPECT_DOUBLE_EQ(viewMapping.uy, 26.0 / (3300 - m - 1));

  ASSERT_EQ(selectDevice(DEVICE_POSTSCRIPT), 0);
  EXPECT_EQ(viewMapping.box.xMax, 2000);
  EXPECT_EQ(viewMapping.box.yMax, 2600);
  EXPECT_DOUBLE_EQ(viewMapping.ux, 0.01);
  EXPECT_DOUBLE_EQ(windowState.deviceUpperRight.x, 20);
  EXPECT_DOUBLE_EQ(windowState.deviceUpperRight.y, 26);
}

// The file page: the EPS file's mapping (21 pt origin, 0.28346 pt per
// 0.1 mm) in 0.001 pt from the box's corner, the whole page as the view.
TEST_F(DeviceTest, TheFilePageIsTheEpsSheetFromTheBoxCorner) {
  PointBox box{100, 156, 508, 593};
  ASSERT_EQ(selectDevice(DEVICE_FILE_PAGE, box), 0);
  DevicePoint origin = toDevice({0, 0});
  EXPECT_DOUBLE_EQ(origin.x, (21 - 100) * 1000);
  EXPECT_DOUBLE_EQ(origin.y, (21 - 156) * 1000);
  DevicePoint corner = toDevice({20, 26});
  EXPECT_NEAR(corner.x - origin.x, 20 * 28346, 1e-6);
  EXPECT_NEAR(corner.y - origin.y, 26 * 28346, 1e-6);
  EXPECT_EQ(viewMapping.ux, viewMapping.uy);
  EXPECT_EQ(viewMapping.x1, 20);
  EXPECT_EQ(viewMapping.y1, 26);
  // Curves are cut into the EPS file's chords, not into 0.001 pt ones.
  EXPECT_DOUBLE_EQ(flatteningUnit(), 0.01);
  ASSERT_EQ(selectDevice(DEVICE_SCREEN), 0);
  EXPECT_DOUBLE_EQ(flatteningUnit(), viewMapping.ux);
}

// Coarser units are the same page: every device point scales with them,
// the box's corner staying the origin; curves keep the EPS file's chords.
TEST_F(DeviceTest, TheFilePageHasTheUnitsItIsGiven) {
  PointBox box{100, 156, 508, 593};
  const PagePoint points[] = {{0, 0}, {7.5, 9.25}, {20, 26}};
  for (int units : {100, 10}) {
    for (PagePoint p : points) {
      ASSERT_EQ(selectDevice(DEVICE_FILE_PAGE, box), 0);
      DevicePoint fine = toDevice(p);
      ASSERT_EQ(selectDevice(DEVICE_FILE_PAGE, box, units), 0);
      DevicePoint coarse = toDevice(p);
      EXPECT_NEAR(coarse.x * (1000 / units), fine.x, 1e-6) << units;
      EXPECT_NEAR(coarse.y * (1000 / units), fine.y, 1e-6) << units;
      EXPECT_DOUBLE_EQ(flatteningUnit(), 0.01);
    }
  }
}

TEST_F(DeviceTest, TheFilePageNeedsItsBoxAndTheOthersNone) {
  EXPECT_EQ(selectDevice(DEVICE_FILE_PAGE), 1);
  EXPECT_EQ(selectDevice(DEVICE_POSTSCRIPT, PointBox{20, 20, 100, 100}), 1);
  EXPECT_EQ(selectDevice(5), 1);
}

TEST_F(DeviceTest, AHitGridThatCannotBeAllocatedFailsTheScreenSelection) {
  backend.failNextHitGrid();
  EXPECT_EQ(selectDevice(DEVICE_SCREEN), 1);
  EXPECT_EQ(selectDevice(DEVICE_SCREEN), 0);
}

TEST_F(DeviceTest, ADegenerateClientStillGivesFiniteUnits) {
  windowState.clientBox = {0, 0, 1, 0};
  ASSERT_EQ(selectDevice(DEVICE_SCREEN), 0);
  EXPECT_TRUE(std::isfinite(viewMapping.ux));
  EXPECT_TRUE(std::isfinite(viewMapping.uy));
}

}  // namespace
}  // namespace kurvo
