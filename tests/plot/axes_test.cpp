// Axes frames: decades, automatic ranges, frame placement and the frame built-ins.
#include "plot/axes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "graphics/state.h"
#include "graphics/window_state.h"
#include "plot_fixture.h"
#include "script/errors.h"

namespace kurvo {
namespace {

// Gives the code of the ScriptError that f throws, or 0 when it returns normally. Any other
// exception passes through and fails the test.
int errorOf(auto f) {
  try {
    f();
  } catch (const ScriptError& e) {
    return e.code();
  }
  return 0;
}

TEST(Decades, ExponentsAndTheValuesWithoutOne) {
  struct Case {
    double v;
    int e;
  } cases[] = {{1, 0}, {9.99, 0}, {10, 1}, {250, 2}, {-3000, 3}, {0.5, -1}, {0.1, -2}, {0.01, -3}};
  // The sign is ignored, so -3000 gives 3. Exact powers of ten below 1 fall a decade lower than
  // their logarithm: 0.1 gives -2, whereas 10 gives 1.
  for (auto c : cases) EXPECT_EQ(decadeExponent(c.v), c.e) << c.v;
  EXPECT_DOUBLE_EQ(decadeBelow(250), 100);
  for (double bad : {0.0, std::numeric_limits<double>::infinity(), std::nan("")})
    EXPECT_EQ(errorOf([bad] { decadeExponent(bad); }), ERR_OUT_OF_RANGE) << bad;
}

TEST(ColumnRange, RoundsByAxisType) {
  struct Case {
    AxisType type;
    double a, b, lo, hi;
  } cases[] = {{AXIS_LINEAR, 0.3, 7.2, 0, 8},
               {AXIS_LINEAR, 0, 0.5, 0, 0.5},
               {AXIS_LOG, 3, 250, 1, 1000},
               {AXIS_INVERSE, 2, 5, 5, 2}};
  // Linear ends move outwards to a step common to both: 0.3 to 7.2 goes by ones to 0 and 8.
  // Logarithmic ends go to whole decades, and inverse ends are only swapped.
  for (auto c : cases) {
    // Two rows of two columns, of which column 0 is asked for. The 99s in the other column would
    // widen the range if the row stride were wrong.
    double data[] = {c.a, 99, c.b, 99};
    Range r = columnRange(c.type, data, 2, 2, 0);
    EXPECT_DOUBLE_EQ(r.lo, c.lo);
    EXPECT_DOUBLE_EQ(r.hi, c.hi);
  }
}

TEST(ColumnRange, RefusesWhatHasNoRange) {
  double constant[] = {4, 4, 4};
  EXPECT_EQ(errorOf([&] { columnRange(AXIS_LINEAR, constant, 3, 1, 0); }), ERR_OUT_OF_RANGE);
  // A zero on a logarithmic axis has its own error code, apart from the general range error.
  double withZero[] = {0, 5, 10};
  EXPECT_EQ(errorOf([&] { columnRange(AXIS_LOG, withZero, 3, 1, 0); }), ERR_ZERO_DATA);
  double infinite[] = {1, std::numeric_limits<double>::infinity()};
  EXPECT_EQ(errorOf([&] { columnRange(AXIS_LINEAR, infinite, 2, 1, 0); }), ERR_OUT_OF_RANGE);
  // NaN rows are gaps: they leave too few values here.
  double nan[] = {std::nan(""), 3, std::nan("")};
  EXPECT_EQ(errorOf([&] { columnRange(AXIS_LINEAR, nan, 3, 1, 0); }), ERR_OUT_OF_RANGE);
}

using AxesBuiltins = test::PlotTest;

// The automatic range passes over NaN rows as the plot does.
TEST(ColumnRange, IgnoresNaNRows) {
  double nan = std::nan("");
  // NaN stands first, between and last in the columns, since a minimum or maximum that starts from
  // NaN would never be replaced by a comparison. The expected ranges are those of the same values
  // without the gaps.
  const struct {
    AxisType type;
    std::vector<double> column;
    double lo, hi;
  } cases[] = {{AXIS_LINEAR, {nan, 0.3, nan, 7.2}, 0, 8},
               {AXIS_LINEAR, {0.3, nan, 7.2, nan}, 0, 8},
               {AXIS_LOG, {3, nan, 250}, 1, 1000},
               {AXIS_INVERSE, {nan, 2, 5}, 5, 2}};
  for (const auto& c : cases) {
    Range r = columnRange(c.type, c.column.data(), int64_t(c.column.size()), 1, 0);
    EXPECT_DOUBLE_EQ(r.lo, c.lo);
    EXPECT_DOUBLE_EQ(r.hi, c.hi);
  }
}

// cmatch sets the read-out decimals from the frame's spans: four significant
// digits, and a sane count for a frame without a span or with a logarithmic
// end at or below 0.
TEST_F(AxesBuiltins, CmatchReadoutDigits) {
  // A span of 0.05 needs 5 decimals for four significant digits (0.05000). The count stops at 15
  // for a span of 1e-20 and at 2 for 1e6. The last frame shows that axes_box accepts negative ends
  // on logarithmic axes.
  const struct {
    const char* body;
    int x, y;
  } cases[] = {
      {"axes_box(10, 10, 0, 0, 10, 0.05); cmatch();", 3, 5},
      {"axes_box(10, 10, 0, 0, 1e-20, 1e6); cmatch();", 15, 2},
      {"axes_box(10, 10, 3, 3, 3, 3); cmatch();", 2, 2},
      {"set(AXESTYPE, LOGLOG); axes_box(10, 10, -1, -5, 100, 1); cmatch();", 2, 2},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(runMain(c.body), 0) << c.body;
    EXPECT_EQ(windowState.readoutDigitsX, c.x) << c.body;
    EXPECT_EQ(windowState.readoutDigitsY, c.y) << c.body;
  }
}

TEST_F(AxesBuiltins, FramesArePlacedOnThePage) {
  // Without a given corner the frame is centred on a page 20 wide and 26 high: a width of 12
  // leaves (20 - 12) / 2 = 4 at the left. PAGEROT swaps the sides, so the left becomes (26 - 12) /
  // 2 = 7. The last two arguments of the third case set the left and bottom directly.
  struct Case {
    const char* body;
    double left, right, bottom, top;
  } cases[] = {{"axes_box(12, 16, 0, 0, 10, 100);", 4, 16, 5, 21},
               {"set(PAGEROT, ON); axes_box(12, 16, 0, 0, 10, 100);", 7, 19, 2, 18},
               {"axes_box(10, 10, 0, 1, 5, 10, 2, 3);", 2, 12, 3, 13},
               {"abox(10, 8);", 5, 15, 9, 17}};
  for (auto c : cases) {
    ASSERT_EQ(runMain(c.body), 0) << c.body;
    ASSERT_NE(frame(), nullptr);
    const AxesPart& a = frame()->axes;
    EXPECT_EQ(a.left, c.left) << c.body;
    EXPECT_EQ(a.right, c.right) << c.body;
    EXPECT_EQ(a.bottom, c.bottom) << c.body;
    EXPECT_EQ(a.top, c.top) << c.body;
  }
  // Run again because the frame left by the table is the one from abox. The scale is data units
  // per page unit, here 10 over a width of 12.
  ASSERT_EQ(runMain("axes_box(12, 16, 0, 0, 10, 100);"), 0);
  EXPECT_DOUBLE_EQ(frame()->axes.xscale, 10.0 / 12);
  EXPECT_EQ(frame()->axes.axesFlags & (BOX_FIXED | X_RANGE_FIXED | Y_RANGE_FIXED),
            BOX_FIXED | X_RANGE_FIXED | Y_RANGE_FIXED);
}

TEST_F(AxesBuiltins, ZeroEndsOnLogarithmicOrInverseAxes) {
  EXPECT_EQ(runMain("set(AXESTYPE, LOGLOG); axes_box(10, 10, 0, 1, 5, 10);"), ERR_OUT_OF_RANGE);
  EXPECT_EQ(runMain("set(AXESTYPE, INVXLOGY); axes_box(10, 10, 0, 1, 5, 10);"), ERR_OUT_OF_RANGE);
  // The zero is refused by ascale too, not only when the frame is made.
  EXPECT_EQ(runMain("set(AXESTYPE, LOGLOG); abox(10, 10); ascale(XAXES, 0, 10);"),
            ERR_OUT_OF_RANGE);
  EXPECT_EQ(runMain("set(AXESTYPE, LOGLOG); axes_box(10, 10, 1, 1, 5, 10);"), 0);
  // Logarithmic ends are stored as their base ten logarithm, so the y end given as 10 reads back
  // as 1.
  EXPECT_DOUBLE_EQ(frame()->axes.yhi, 1.0);
}

TEST_F(AxesBuiltins, AscaleFormsAndErrors) {
  // For both axes the order is low x, low y, high x, high y.
  ASSERT_EQ(runMain("abox(10, 10); ascale(6, 0, 0, 10, 100);"), 0);
  EXPECT_EQ(frame()->axes.xhi, 10);
  EXPECT_EQ(frame()->axes.yhi, 100);
  // The last argument picks the matrix column, counted from 0. Only column 3 has values, so
  // reading another one would find nothing but zeros and no range.
  ASSERT_EQ(runMain("double m[3][4]; m[0][3] = 0.3; m[2][3] = 7.2;\n"
                    "abox(10, 10); ascale(5, m, 3);"),
            0);
  EXPECT_EQ(frame()->axes.ylo, 0);
  EXPECT_EQ(frame()->axes.yhi, 8);
  // Two matrices give one range that spans both, yet each is rounded by its own step before they
  // are joined. Rounding the joined range by tens would give 10 at the top, not 3.
  ASSERT_EQ(runMain("double a[2][2], b[2][2]; a[1][0] = 3; b[0][0] = -25;\n"
                    "abox(10, 10); ascale(4, a, b);"),
            0);
  EXPECT_EQ(frame()->axes.xlo, -30);  // -25..0 rounded by tens
  EXPECT_EQ(frame()->axes.xhi, 3);    // 0..3 rounded by ones
  // The frame of the run before is gone, as each run starts without one.
  EXPECT_EQ(runMain("ascale(4, 0, 1);"), ERR_NO_CURRENT_AXES);
  EXPECT_EQ(runMain("abox(10, 10); ascale(7, 0, 1);"), ERR_OUT_OF_RANGE);
  // The matrix has columns 0 and 1, so column 2 is just past the end.
  EXPECT_EQ(runMain("double m[3][2]; abox(10, 10); ascale(4, m, 2);"), ERR_OUT_OF_RANGE);
  // The column holds different values, so it has a range and only the int element type can be the
  // reason for refusal.
  EXPECT_EQ(runMain("int m[3][2]; m[1][0] = 1; abox(10, 10); ascale(4, m);"), ERR_TYPE_MISMATCH);
  // The missing comma is intended: it makes the argument list malformed.
  EXPECT_EQ(runMain("abox(10, 10); ascale(4, 0 1);"), ERR_PARAMETER);
}

TEST_F(AxesBuiltins, CmatchMapsDataCoordinatesOnce) {
  // The second cmatch must not be applied on top of the first. The data point (5, 100) is the
  // frame's top right corner, on the page (2 + 10, 3 + 10).
  ASSERT_EQ(runMain("axes_box(10, 10, 0, 0, 5, 100, 2, 3); cmatch(); cmatch();\n"
                    "moveto(5, 100);"),
            0);
  PagePoint p = applyMatrix(currentState.ctm, currentState.currentPoint);
  EXPECT_NEAR(p.x, 12, 1e-12);
  EXPECT_NEAR(p.y, 13, 1e-12);
  ASSERT_EQ(runMain("axes_box(10, 10, 0, 0, 5, 100, 2, 3); cmatch(0);"), 0);
  EXPECT_EQ(currentState.ctm.a, 1);
  // cmatch(0) undoes the mapping, and without an earlier cmatch, as above, it changes nothing. The
  // text matrix has to come out at 0.35 as well, or text would keep a scale meant for data
  // coordinates.
  ASSERT_EQ(runMain("axes_box(10, 10, 0, 0, 5, 100, 2, 3); cmatch(); cmatch(0);"), 0);
  EXPECT_NEAR(currentState.textMatrix.a, 0.35, 1e-15);
  EXPECT_EQ(currentState.ctm.a, 1);
  EXPECT_EQ(runMain("cmatch();"), ERR_NO_CURRENT_AXES);
}

}  // namespace
}  // namespace kurvo
