// Tick values for the three axis types, tick labels and the outer box.
#include "plot/ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plot/axes.h"
#include "plot_fixture.h"
#include "script/errors.h"

namespace kurvo {
namespace {

using Ticks = test::PlotTest;

std::vector<double> series(double first, double step, int n) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(first + i * step);
  return v;
}

std::vector<double> inverse(double first, double step, int n) {
  std::vector<double> v = series(first, step, n);
  for (double& x : v) x = 1 / x;
  return v;
}

void expectValues(const std::vector<double>& got, const std::vector<double>& want,
                  const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], want[i], 1e-9 * std::max(1.0, std::fabs(want[i]))) << what << " #" << i;
}

TEST_F(Ticks, ValuesByAxisType) {
  struct Case {
    const char* body;
    std::vector<double> bottom;
  } cases[] = {
      {"axes_box(10, 10, 0, 0, 10, 1); tickmarks(0);", series(0, 1, 11)},
      {"axes_box(10, 10, 0, 0, 8, 1); tickmarks(0);", series(0, 1, 9)},
      {"axes_box(10, 10, 0, 0, 5, 1); tickmarks(0);", series(0, 0.5, 11)},
      {"axes_box(10, 10, 0, 0, 1, 1); tickmarks(0);", series(0, 0.1, 11)},
      {"axes_box(10, 10, -2.5, 0, 5, 1); tickmarks(0);", series(-1, 1, 7)},
      {"axes_box(10, 10, 0, 0, 10, 1); tickmarks(0, 2.5);", series(0, 2.5, 5)},
      {"axes_box(10, 10, 0, 0, 10, 1); tickmarks(0, 7, 3, 5);", {7, 3, 5}},
      {"set(AXESTYPE, LOGX); axes_box(10, 10, 1, 0, 100, 1); tickmarks(0);",
       {10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"set(AXESTYPE, LOGX); axes_box(10, 10, 100, 0, 10000, 1); tickmarks(0);",
       {1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 100, 200, 300, 400, 500, 600, 700,
        800, 900}},
      {"set(AXESTYPE, LOGX); axes_box(10, 10, 1, 0, 1000, 1); tickmarks(0);",
       {1, 2, 5, 10, 20, 50, 100, 200, 500}},
      {"set(AXESTYPE, LOGX); axes_box(10, 10, 1, 0, 1e6, 1); tickmarks(0);",
       {1, 10, 100, 1000, 1e4, 1e5}},
      // 1/x from 1 to 4: every 0.3 from 1.2 to 3.9, stored as data values.
      {"set(AXESTYPE, INVX); axes_box(10, 10, 1, 0, 0.25, 1); tickmarks(0);",
       inverse(1.2, 0.3, 10)},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(runMain(c.body), 0) << c.body;
    expectValues(frame()->tickLists[SIDE_BOTTOM], c.bottom, c.body);
  }
}

TEST_F(Ticks, SidePairsAndTheTickSets) {
  ASSERT_EQ(runMain("axes_box(10, 10, 0, 0, 10, 100, 2, 3); tickmarks(XAXES, 5);"), 0);
  expectValues(frame()->tickLists[SIDE_TOP], series(0, 5, 3), "top");
  auto sets = itemsOf(ItemClass::TickMarks);
  ASSERT_EQ(sets.size(), 2u);
  auto* bottom = static_cast<TickMarksItem*>(sets[0]);
  ASSERT_EQ(bottom->ticks.size(), 3u);
  EXPECT_DOUBLE_EQ(bottom->ticks[1].p0.x, 7);
  EXPECT_DOUBLE_EQ(bottom->ticks[1].p0.y, 3);
  EXPECT_DOUBLE_EQ(bottom->ticks[1].p1.y, 3.3);
  auto* top = static_cast<TickMarksItem*>(sets[1]);
  EXPECT_DOUBLE_EQ(top->ticks[1].p1.y, 13 - 0.3);
  EXPECT_EQ(frame()->axes.axesFlags & (tickSideBit(0) | tickSideBit(2)),
            tickSideBit(0) | tickSideBit(2));
}

TEST_F(Ticks, BadRangesAndValuesNeverHang) {
  struct Case {
    const char* body;
    int error;
  } cases[] = {
      {"axes_box(10, 10, 1, 1, 1, 1); tickmarks();", ERR_OUT_OF_RANGE},
      {"abox(10, 10); ascale(4, 3, 3); tickmarks(0);", ERR_OUT_OF_RANGE},
      {"abox(10, 10); ascale(4, 0, 1e308 * 10); tickmarks(0);", ERR_OUT_OF_RANGE},
      {"set(AXESTYPE, LOGX); axes_box(10, 10, 1, 0, 100, 1); tickmarks(0, -5, 10);",
       ERR_NEGATIVE_DATA},
      {"set(AXESTYPE, LOGX); axes_box(10, 10, 1, 0, 100, 1); tickmarks(0, 0, 10);", ERR_ZERO_DATA},
      {"tickmarks();", ERR_NO_CURRENT_AXES},
      {"abox(10, 10); tickmarks(6);", ERR_OUT_OF_RANGE},
      {"abox(10, 10); tickmarks(1.5);", ERR_TYPE_MISMATCH},
      {"abox(10, 10); tickmarks(0, 1 2);", ERR_PARAMETER},
      {"abox(10, 10); tickmarks(TOP); ticklabel();", ERR_NO_TICKMARKS},
      {"abox(10, 10); ticklabel(0);", ERR_NO_TICKMARKS},
      {"abox(10, 10); ticklabel(0 1);", ERR_COMMA_EXPECTED},
  };
  for (const auto& c : cases) EXPECT_EQ(runMain(c.body), c.error) << c.body;
  // A step of 0 stops at the most values a side takes.
  ASSERT_EQ(runMain("set(AXESTYPE, LOGX); axes_box(10, 10, 1, 0, 100, 1); tickmarks(0, 0);"), 0);
  EXPECT_EQ(frame()->tickLists[SIDE_BOTTOM].size(), size_t(kMaxTicks));
  ASSERT_EQ(runMain("axes_box(10, 10, 0, 0, 10, 1); tickmarks(0, 0);"), 0);
  EXPECT_EQ(frame()->tickLists[SIDE_BOTTOM].size(), size_t(kMaxTicks));
}

// The texts of the glyph items, read back as their glyph numbers' characters.
std::string glyphText(const std::vector<DisplayItem*>& glyphs) {
  std::string text;
  for (DisplayItem* g : glyphs) text += char(static_cast<PolygonItem*>(g)->glyphIndex % 1000 + 32);
  return text;
}

TEST_F(Ticks, LabelsAndTheOuterBox) {
  ASSERT_EQ(runMain("axes_box(10, 10, 0, 0, 10, 10, 2, 3); tickmarks(); ticklabel();"), 0);
  // Eleven ticks are labelled every fifth, bottom then left, each side last
  // label first.
  EXPECT_EQ(glyphText(itemsOf(ItemClass::Polygon)),
            "1050"
            "1050");
  const AxesPart& a = frame()->axes;
  // Bottom labels stand 1.4 cm below the frame; the box reaches half a
  // label height (times the aspect) further.
  EXPECT_NEAR(a.outerBottom, 3 - 1.4 - 0.35 * 1.4, 1e-12);
  EXPECT_LT(a.outerLeft, 2 - 0.35);
  EXPECT_EQ(a.outerTop, 13);
  EXPECT_EQ(a.outerRight, 12);
  ASSERT_EQ(runMain("axes_box(10, 10, 0, 0, 10, 10); tickmarks(0);\n"
                    "ticklabel(0, 1, \"A\", 2, 3, \"C\");"),
            0);
  EXPECT_EQ(glyphText(itemsOf(ItemClass::Polygon)), "C2A");
}

}  // namespace
}  // namespace kurvo
