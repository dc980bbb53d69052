// Loading the stroke fonts the program is shipped with, and refusing broken ones.
#include "plot/stroke_fonts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/run_program.h"

namespace kurvo {
namespace {

const std::string fontDir = std::string(KURVO_RUNTIME_DIR) + "/fonts/";

TEST(StrokeFonts, TheShippedFontsLoad) {
  std::string message;
  ASSERT_TRUE(loadFontsFrom(fontDir, message)) << message;
  for (int slot = 0; slot < FONT_SYMBOLS; ++slot) EXPECT_EQ(fontSlots[slot].glyphs.size(), 96u);
  EXPECT_EQ(fontSlots[FONT_SYMBOLS].glyphs.size(), 10u);
  const Glyph& h = fontSlots[FONT_ROMAN_SIMPLEX].glyphs['H' - 32];
  EXPECT_GT(h.pairCount(), 4);
  EXPECT_LE(h.left, h.x[0]);  // the extents take in the margins
  EXPECT_GE(h.right, h.y[0]);
  EXPECT_LT(h.top, h.bottom);  // y grows downwards: the top is the smallest
  bool penUp = false;
  for (int i = 1; i < h.pairCount(); ++i) penUp |= h.isPenUp(i);
  EXPECT_TRUE(penUp);  // H is three strokes
  EXPECT_GE(largestPairCount, h.pairCount());
  freeFonts();
}

TEST(StrokeFonts, BrokenFontsAreRefusedWithTheirMessage) {
  test::TempDir dir;
  std::string message;
  for (const char* name : {"romanc.fnt", "greeks.fnt", "greekc.fnt", "italicc.fnt", "symbols.fnt"})
    std::filesystem::copy_file(fontDir + name, dir.file(name));
  EXPECT_FALSE(loadFontsFrom(dir.path() + "/", message));
  EXPECT_EQ(message, "Can't open font file '" + dir.path() + "/romans.fnt'");

  // A text font with 95 glyphs: records of one margin pair each.
  {
    std::ofstream out(dir.file("romans.fnt"));
    for (int i = 1; i <= 95; ++i) out << "    " << i % 10 << "  1RR\n";
  }
  EXPECT_FALSE(loadFontsFrom(dir.path() + "/", message));
  EXPECT_EQ(message, "Corrupt font file: incorrect number of glyphs read.");
  EXPECT_FALSE(fontsLoaded());
}

TEST(StrokeFonts, AGlyphNumberBelowOneEndsTheFont) {
  test::TempDir dir;
  std::string path = dir.write("f.fnt", "    1  3RRPPTT\n    2  1RR\n    0  1RR\n    3  1RR\n");
  StrokeFont font;
  std::string message;
  EXPECT_EQ(readFontFile(path, font, message), 2);
  EXPECT_FLOAT_EQ(font.glyphs[0].x[1], -2.0f / 17);
  EXPECT_FLOAT_EQ(font.glyphs[0].bottom, 2.0f / 17);
}

// A first line "unit N" sets the steps per glyph unit; one that names no
// sound unit makes the font corrupt.
TEST(StrokeFonts, AFontMayNameAFinerUnit) {
  test::TempDir dir;
  const struct {
    const char* text;
    int glyphs;
    float x;  // the first vertex's x
  } cases[] = {
      {"unit 34\n    1  3RRPPTT\n", 1, -2.0f / 34}, {"unit 17\n    1  3RRPPTT\n", 1, -2.0f / 17},
      {"    1  3RRPPTT\n", 1, -2.0f / 17},          {"unit 0\n    1  3RRPPTT\n", -1, 0},
      {"unit x\n    1  3RRPPTT\n", -1, 0},          {"unit 34", -1, 0},
  };
  for (const auto& c : cases) {
    StrokeFont font;
    std::string message;
    EXPECT_EQ(readFontFile(dir.write("f.fnt", c.text), font, message), c.glyphs) << c.text;
    if (c.glyphs > 0)
      EXPECT_FLOAT_EQ(font.glyphs[0].x[1], c.x) << c.text;
    else
      EXPECT_EQ(message, "Corrupt font file: incorrect number of glyphs read.") << c.text;
  }
}

}  // namespace
}  // namespace kurvo
