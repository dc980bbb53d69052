#include "plot/stroke_fonts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "text/files.h"

namespace kurvo {

std::array<StrokeFont, FONT_SLOT_COUNT> fontSlots;
int largestPairCount = 0;

namespace {

constexpr int kMaxGlyphs = 128;
constexpr int kTextGlyphs = 96;
constexpr int kMaxPairs = 176;

const char* const fontFiles[FONT_SLOT_COUNT] = {"romans.fnt", "romanc.fnt",  "greeks.fnt",
                                                "greekc.fnt", "italicc.fnt", "symbols.fnt"};

// Reads `width` characters of a numeric field, skipping newlines, and
// converts them like atoi; false at the end of the file.
bool readField(FILE* f, int width, int& value) {
  char digits[8] = {};
  int n = 0;
  while (n < width) {
    int c = std::fgetc(f);
    if (c == EOF) return false;
    if (c == '\n' || c == '\r') continue;
    digits[n++] = static_cast<char>(c);
  }
  value = std::atoi(digits);
  return true;
}

constexpr int kPlainUnit = 17;
constexpr const char* kCorruptFont = "Corrupt font file: incorrect number of glyphs read.";

float coordinate(int c, int unit) { return static_cast<float>(c - 82) / static_cast<float>(unit); }

// A font may begin with the line "unit N": its coordinates count N steps to
// the glyph unit instead of 17, finer for glyphs that need half steps.  0 for
// a first line that starts so but names no sound unit.
int readUnit(FILE* f) {
  int c = std::fgetc(f);
  if (c != 'u') {
    if (c != EOF) std::ungetc(c, f);
    return kPlainUnit;
  }
  char line[32] = {'u'};
  if (!std::fgets(line + 1, sizeof line - 1, f)) return 0;
  int unit = 0;
  char end = 0;
  if (std::sscanf(line, "unit %d%c", &unit, &end) != 2 || end != '\n') return 0;
  return unit >= 1 && unit <= 1000 ? unit : 0;
}

// Reads the pairs of one record; false when the file ends inside it.
bool readPairs(FILE* f, Glyph& g, int count, int unit) {
  bool haveVertex = false;
  for (int i = 0; i < count; ++i) {
    // Long records are broken into lines of 72 characters.
    if (i == 32 || i == 68 || i == 104 || i == 140) std::fgetc(f);
    int cx = std::fgetc(f), cy = std::fgetc(f);
    if (cx == EOF || cy == EOF) return false;
    if (i > 0 && cx == ' ') {
      g.x[i] = kPenUpX;
      g.y[i] = static_cast<float>(cy);
      continue;
    }
    g.x[i] = coordinate(cx, unit);
    g.y[i] = coordinate(cy, unit);
    if (i == 0) {  // the margins
      g.left = g.x[0];
      g.right = g.y[0];
      continue;
    }
    if (!haveVertex) {
      g.top = g.bottom = g.y[i];
      haveVertex = true;
    }
    g.left = std::min(g.left, g.x[i]);
    g.right = std::max(g.right, g.x[i]);
    g.top = std::min(g.top, g.y[i]);
    g.bottom = std::max(g.bottom, g.y[i]);
  }
  std::fgetc(f);  // the line end
  return true;
}

}  // namespace

int readFontFile(const std::string& path, StrokeFont& font, std::string& message) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) {
    message = "Can't open font file '" + path + "'";
    return -1;
  }
  font.glyphs.clear();
  int unit = readUnit(f);
  if (!unit) {
    message = kCorruptFont;
    std::fclose(f);
    return -1;
  }
  for (int index = 0; index < kMaxGlyphs; ++index) {
    int number = 0, count = 0;
    if (!readField(f, 5, number) || number < 1) break;
    if (!readField(f, 3, count) || count < 1 || count > kMaxPairs) {
      message = kCorruptFont;
      std::fclose(f);
      return -1;
    }
    Glyph g;
    g.number = number;
    try {
      g.x.resize(count);
    } catch (const std::bad_alloc&) {
      message = "Out of dynamic memory for glyphx with iglyph " + std::to_string(index) + ".";
      std::fclose(f);
      return -1;
    }
    try {
      g.y.resize(count);
    } catch (const std::bad_alloc&) {
      message = "Out of dynamic memory for glyphy with iglyph " + std::to_string(index) + ".";
      std::fclose(f);
      return -1;
    }
    if (!readPairs(f, g, count, unit)) break;
    largestPairCount = std::max(largestPairCount, count);
    font.glyphs.push_back(std::move(g));
  }
  std::fclose(f);
  return static_cast<int>(font.glyphs.size());
}

bool loadFontsFrom(const std::string& directory, std::string& message) {
  freeFonts();
  for (int slot = 0; slot < FONT_SLOT_COUNT; ++slot) {
    int count = readFontFile(directory + fontFiles[slot], fontSlots[slot], message);
    if (count < 0 || (slot != FONT_SYMBOLS && count != kTextGlyphs)) {
      if (count >= 0) message = kCorruptFont;
      freeFonts();
      return false;
    }
  }
  return true;
}

bool loadFonts(std::string& message) {
  return loadFontsFrom(programDirectory() + "fonts/", message);
}

bool fontsLoaded() { return !fontSlots[FONT_ROMAN_SIMPLEX].glyphs.empty(); }

void freeFonts() {
  for (auto& font : fontSlots) font.glyphs.clear();
  largestPairCount = 0;
}

}  // namespace kurvo
