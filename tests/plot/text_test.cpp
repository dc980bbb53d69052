// String layout: switches, scripts, backspace, measuring, justification, labels.
#include "plot/text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/state.h"
#include "plot/stroke_fonts.h"
#include "plot_fixture.h"
#include "script/errors.h"

namespace kurvo {
namespace {

using Text = test::PlotTest;

struct Box {
  double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
};

Box boxOf(const DisplayItem* item) {
  Box b;
  for (const LineItem& e : static_cast<const PolygonItem*>(item)->edges)
    for (PagePoint p : {e.p0, e.p1}) {
      b.left = std::min(b.left, p.x);
      b.right = std::max(b.right, p.x);
      b.bottom = std::min(b.bottom, p.y);
      b.top = std::max(b.top, p.y);
    }
  return b;
}

int glyphNumber(const DisplayItem* item) {
  return static_cast<const PolygonItem*>(item)->glyphIndex;
}

TEST_F(Text, SwitchesPickFontsAndGlyphs) {
  ASSERT_EQ(runMain("text(5, 5, \"a!a!$0$\\$\");"), 0);
  auto glyphs = itemsOf(ItemClass::Polygon);
  ASSERT_EQ(glyphs.size(), 4u);
  EXPECT_EQ(glyphNumber(glyphs[0]), fontSlots[FONT_ROMAN_SIMPLEX].glyphs['a' - 32].number);
  EXPECT_EQ(glyphNumber(glyphs[1]), fontSlots[FONT_GREEK_SIMPLEX].glyphs['a' - 32].number);
  EXPECT_EQ(glyphNumber(glyphs[2]), fontSlots[FONT_SYMBOLS].glyphs[1].number);
  // A backslash makes "$" a glyph: the symbols font's index for it is none,
  // so the escaped dollar is drawn from the symbols font only when it has one.
  EXPECT_EQ(glyphNumber(glyphs[3]), fontSlots[FONT_ROMAN_SIMPLEX].glyphs['$' - 32].number);
}

TEST_F(Text, ScriptsBackspaceAndTheEnd) {
  ASSERT_EQ(runMain("text(5, 5, \"H^H^H_H_H\");"), 0);
  auto g = itemsOf(ItemClass::Polygon);
  ASSERT_EQ(g.size(), 5u);
  Box normal = boxOf(g[0]), raised = boxOf(g[1]), again = boxOf(g[2]), lowered = boxOf(g[3]);
  EXPECT_NEAR(raised.top - raised.bottom, (normal.top - normal.bottom) / 2, 1e-9);
  EXPECT_GT(raised.top, normal.top);
  EXPECT_NEAR(again.bottom, normal.bottom, 1e-9);
  EXPECT_LT(lowered.bottom, normal.bottom);
  ASSERT_EQ(runMain("text(5, 5, \"o\\bx\");"), 0);
  g = itemsOf(ItemClass::Polygon);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_NEAR((boxOf(g[0]).left + boxOf(g[0]).right) / 2,
              (boxOf(g[1]).left + boxOf(g[1]).right) / 2, 0.05);
  ASSERT_EQ(runMain("char s[3]; s[0] = 65; s[1] = 92; text(5, 5, s);"), 0);
  EXPECT_EQ(itemsOf(ItemClass::Polygon).size(), 1u);
}

TEST_F(Text, MeasureJustifyAndLabel) {
  EXPECT_DOUBLE_EQ(measureString("anything").h, 1.4);
  ASSERT_EQ(runMain("text(10, 10, \"END\", 3); text(\"NEXT\");"), 0);
  auto g = itemsOf(ItemClass::Polygon);
  ASSERT_EQ(g.size(), 7u);
  EXPECT_NEAR(boxOf(g[2]).right, 10, 0.15);  // the string ends at the point
  EXPECT_NEAR(boxOf(g[6]).right, 10, 0.15);  // the next line, right-justified again
  EXPECT_NEAR(boxOf(g[3]).bottom, boxOf(g[0]).bottom - 1.4, 0.3);
  ASSERT_EQ(runMain("axes_box(10, 10, 0, 0, 1, 1, 5, 5); label(LEFT, \"HHHHHH\");"), 0);
  g = itemsOf(ItemClass::Polygon);
  ASSERT_EQ(g.size(), 6u);
  // Upwards, centred on the frame's height, left of the frame by the margin.
  EXPECT_LT(boxOf(g[0]).top, boxOf(g[5]).bottom);
  EXPECT_NEAR((boxOf(g[0]).bottom + boxOf(g[5]).top) / 2, 10, 0.2);
  EXPECT_LT(boxOf(g[0]).right, 5 - 0.5);
  EXPECT_EQ(runMain("label(LEFT, \"x\");"), ERR_NO_CURRENT_AXES);
  EXPECT_EQ(runMain("text(1, 1, 5);"), ERR_QUOTE_EXPECTED);
  EXPECT_EQ(runMain("text(1, 1, \"x\", 2);"), ERR_OUT_OF_RANGE);
}

}  // namespace
}  // namespace kurvo
