// The stroke fonts: glyph records read from the font files beside the
// program, in the six slots that text and plot symbols are drawn from.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace kurvo {

// A pen-up marker's x in a glyph; it cannot occur as a real coordinate.
inline constexpr float kPenUpX = 32.0f;

struct Glyph {
  int number = 0;
  // Element 0 holds the margins (x: left, y: right); the others are vertices
  // or pen-up markers (x = kPenUpX).  Glyph units, y down.
  std::vector<float> x, y;
  float left = 0, right = 0, top = 0, bottom = 0;  // extents
  int pairCount() const { return static_cast<int>(x.size()); }
  bool isPenUp(int i) const { return x[i] == kPenUpX; }
};

struct StrokeFont {
  std::vector<Glyph> glyphs;  // at most 128; glyph i of a text font is code 32 + i
};

enum FontSlot : int {
  FONT_ROMAN_SIMPLEX = 0,
  FONT_ROMAN_COMPLEX = 1,
  FONT_GREEK_SIMPLEX = 2,
  FONT_GREEK_COMPLEX = 3,
  FONT_ITALIC = 4,
  FONT_SYMBOLS = 5,
  FONT_SLOT_COUNT = 6,
};

extern std::array<StrokeFont, FONT_SLOT_COUNT> fontSlots;
// The largest pair count of all loaded glyphs: the room strokes need.
extern int largestPairCount;

// Reads a font file into `font`; the glyph count, or -1 with the message.
int readFontFile(const std::string& path, StrokeFont& font, std::string& message);
// Loads the six fonts from `fonts/` in the program's directory (or from
// `directory`); false with the message when one cannot be used.
bool loadFonts(std::string& message);
bool loadFontsFrom(const std::string& directory, std::string& message);
bool fontsLoaded();
void freeFonts();

}  // namespace kurvo
