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
      // Ticks cover the whole axis: from the first multiple of the step at or
      // above the low end to the high end, whatever the rounding.
      {"axes_box(10, 10, -2.5, 0, 5, 1); tickmarks(0);", series(-2, 1, 8)},
      {"axes_box(10, 10, -7, 0, 7, 1); tickmarks(0);", series(-6, 1.5, 9)},
      {"axes_box(10, 10, 0.1, 0, 0.3, 1); tickmarks(0);", series(0.1, 0.02, 11)},
      {"axes_box(10, 10, 0.1, 0, 0.7, 1); tickmarks(0);", series(0.1, 0.1, 7)},
      {"axes_box(10, 10, -0.3, 0, 0.3, 1); tickmarks(0);", series(-0.3, 0.1, 7)},
      {"axes_box(10, 10, 0, 0, 0.3, 1); tickmarks(0, 0.1);", series(0, 0.1, 4)},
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
  // The last tick of 0.1..0.7 is labelled.
  ASSERT_EQ(runMain("axes_box(10, 10, 0.1, 0, 0.7, 1); tickmarks(0); ticklabel(0);"), 0);
  EXPECT_EQ(glyphText(itemsOf(ItemClass::Polygon)), "0.70.50.30.1");
}

// The labels that automatic labelling writes on a logarithmic side, last
// first: one per decade while they stand clear of each other, then every
// second, fifth ... decade; the ends of an axis with fewer than two decades.
TEST_F(Ticks, LogarithmicLabelsStandClearOfEachOther) {
  const struct {
    const char* body;
    const char* labels;
  } cases[] = {
      {"set(AXESTYPE, LOGX); axes_box(12, 10, 1, 1, 1e4, 2); tickmarks(0); ticklabel(0);",
       "100001000100101"},
      {"set(AXESTYPE, LOGX); axes_box(12, 10, 1, 1, 1e22, 2); tickmarks(0); ticklabel(0);",
       "1e+201e+101"},
      {"set(AXESTYPE, LOGY); axes_box(10, 16, 1, 1e-11, 2, 1e11); tickmarks(1); ticklabel(1);",
       "1e+101e+081e+061000010010.010.00011e-061e-081e-10"},
      {"set(AXESTYPE, LOGX); axes_box(12, 10, 2, 1, 8, 2); tickmarks(0); ticklabel(0);", "82"},
      {"set(AXESTYPE, LOGX); axes_box(12, 10, 3, 1, 50, 2); tickmarks(0); ticklabel(0);", "50103"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(runMain(c.body), 0) << c.body;
    EXPECT_EQ(glyphText(itemsOf(ItemClass::Polygon)), c.labels) << c.body;
  }
}

// The page box of the glyphs drawn by a run.
struct Ink {
  double left = 1e308, right = -1e308, bottom = 1e308, top = -1e308;
};
Ink inkOf(const std::vector<DisplayItem*>& items) {
  Ink ink;
  for (DisplayItem* item : items) {
    ink.left = std::min({ink.left, item->p0.x, item->p1.x});
    ink.right = std::max({ink.right, item->p0.x, item->p1.x});
    ink.bottom = std::min({ink.bottom, item->p0.y, item->p1.y});
    ink.top = std::max({ink.top, item->p0.y, item->p1.y});
  }
  return ink;
}

// Tick labels stand outside the frame (2..12 by 3..13) in every font
// direction, centred on their tick, and the outer box holds them.
TEST_F(Ticks, TurnedLabelsStandOutsideTheFrame) {
  for (int dir : {0, 90, -90, 180}) {
    for (int side = 0; side < 4; ++side) {
      std::string body = "set(FONTDIR, " + std::to_string(dir) +
                         "); axes_box(10, 10, 0, 0, 10, 10, 2, 3);\n"
                         "tickmarks(" +
                         std::to_string(side) +
                         ", 5, 6);\n"
                         "ticklabel(" +
                         std::to_string(side) + ", 5, \"50000\");";
      ASSERT_EQ(runMain(body), 0) << body;
      auto glyphs = itemsOf(ItemClass::Polygon);
      ASSERT_EQ(glyphs.size(), 5u) << body;
      Ink ink = inkOf(glyphs);
      const AxesPart& a = frame()->axes;
      std::string what = body + " ink " + std::to_string(ink.left) + " " +
                         std::to_string(ink.right) + " " + std::to_string(ink.bottom) + " " +
                         std::to_string(ink.top);
      switch (side) {
        case SIDE_BOTTOM:
          EXPECT_LT(ink.top, 3) << what;
          EXPECT_LE(a.outerBottom, ink.bottom) << what;
          EXPECT_NEAR((ink.left + ink.right) / 2, 7, 0.05) << what;
          break;
        case SIDE_TOP:
          EXPECT_GT(ink.bottom, 13) << what;
          EXPECT_GE(a.outerTop, ink.top) << what;
          EXPECT_NEAR((ink.left + ink.right) / 2, 7, 0.05) << what;
          break;
        case SIDE_LEFT:
          EXPECT_LT(ink.right, 2) << what;
          EXPECT_LE(a.outerLeft, ink.left) << what;
          EXPECT_NEAR((ink.bottom + ink.top) / 2, 8, 0.2) << what;
          break;
        default:
          EXPECT_GT(ink.left, 12) << what;
          EXPECT_GE(a.outerRight, ink.right) << what;
          EXPECT_NEAR((ink.bottom + ink.top) / 2, 8, 0.2) << what;
          break;
      }
    }
  }
}

}  // namespace
}  // namespace kurvo
