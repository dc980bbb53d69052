// The stroke font files generated into the build, read the way the program's
// font reader reads them: glyph number (5 characters) and pair count (3), with
// line ends skipped; the pairs, with one line end before the pairs 32, 68, 104
// and 140; one line end after the last pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

using kurvo::test::readFile;

struct Point {
  int x, y;
  bool operator==(const Point&) const = default;
};

struct FontGlyph {
  int number = 0;
  Point margins{};
  std::vector<std::vector<Point>> strokes;  // pen-up markers split the vertices

  int vertexCount() const {
    int n = 0;
    for (const auto& s : strokes) n += static_cast<int>(s.size());
    return n;
  }
  int minX() const {
    return extreme([](Point p) { return p.x; }, false);
  }
  int maxX() const {
    return extreme([](Point p) { return p.x; }, true);
  }
  int minY() const {
    return extreme([](Point p) { return p.y; }, false);
  }
  int maxY() const {
    return extreme([](Point p) { return p.y; }, true);
  }

 private:
  template <class F>
  int extreme(F coord, bool largest) const {
    int best = largest ? -1000 : 1000;
    for (const auto& s : strokes)
      for (Point p : s) best = largest ? std::max(best, coord(p)) : std::min(best, coord(p));
    return best;
  }
};

struct FontFile {
  int unit = 17;  // steps per glyph unit, from a first line "unit N"
  std::vector<FontGlyph> glyphs;
  std::string error;  // first fault found, empty when the file is sound
};

// Reads a font file as the program does, and notes every place where a
// lenient reader would silently accept something it should not.
class FontReader {
 public:
  explicit FontReader(std::string text) : text_(std::move(text)) {}

  FontFile read() {
    FontFile font;
    if (text_.rfind("unit ", 0) == 0) {
      size_t end = text_.find('\n');
      font.unit = std::atoi(text_.substr(5, end - 5).c_str());
      if (font.unit < 1) font.error = "bad unit line";
      pos_ = end == std::string::npos ? text_.size() : end + 1;
    }
    while (font.glyphs.size() < 128 && font.error.empty()) {
      int number = field(5);
      if (number < 1) break;
      FontGlyph g;
      g.number = number;
      readPairs(g, field(3), font.error);
      if (!font.error.empty()) break;
      if (next() != '\n') font.error = "no line end after the last pair";
      font.glyphs.push_back(std::move(g));
    }
    if (font.error.empty() && pos_ < text_.size()) font.error = "data after the end of the font";
    if (!font.error.empty())
      font.error = "glyph " + std::to_string(font.glyphs.size()) + ": " + font.error;
    return font;
  }

 private:
  int next() { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_++]) : -1; }

  int field(int width) {
    std::string digits;
    while (static_cast<int>(digits.size()) < width) {
      int c = next();
      if (c < 0) break;
      if (c != '\n') digits += static_cast<char>(c);
    }
    return std::atoi(digits.c_str());
  }

  static bool isCoordinate(int c) { return c >= '!' && c <= '~'; }

  void readPairs(FontGlyph& g, int count, std::string& error) {
    if (count < 1 || count > 176) {
      error = "pair count " + std::to_string(count);
      return;
    }
    bool penUp = true;  // the first vertex starts a stroke
    for (int i = 0; i < count && error.empty(); ++i) {
      if ((i == 32 || i == 68 || i == 104 || i == 140) && next() != '\n')
        error = "no line end before pair " + std::to_string(i);
      int a = next(), b = next();
      if (i == 0) {
        if (!isCoordinate(a) || !isCoordinate(b)) error = "bad margin pair";
        g.margins = {a - 'R', b - 'R'};
      } else if (a == ' ') {
        if (b != 'R' || penUp || i == count - 1)
          error = "misplaced pen-up at pair " + std::to_string(i);
        penUp = true;
      } else if (!isCoordinate(a) || !isCoordinate(b)) {
        error = "coordinate out of range at pair " + std::to_string(i);
      } else {
        if (penUp) g.strokes.emplace_back();
        g.strokes.back().push_back({a - 'R', b - 'R'});
        penUp = false;
      }
    }
  }

  std::string text_;
  size_t pos_ = 0;
};

FontFile readFont(const std::string& name) {
  return FontReader(readFile(std::string(KURVO_RUNTIME_DIR) + "/fonts/" + name)).read();
}

// The checks below rely on the reader telling sound records from broken ones.
TEST(FontFiles, ReaderRefusesMisbrokenRecords) {
  std::string longPairs;  // margin pair and 39 vertices: a line end before pair 32
  for (int i = 0; i < 40; ++i) longPairs += "RR";
  std::string line1 = longPairs.substr(0, 64), line2 = longPairs.substr(64);
  const struct {
    std::string text;
    bool sound;
  } cases[] = {
      {" 1001  3JZRRSS\n 1002  1JZ\n", true},
      {" 1001 40" + line1 + "\n" + line2 + "\n", true},
      {" 1001 40" + line1 + line2 + "\n", false},  // no break before pair 32
      {" 1001  3JZRRSS 1002  1JZ\n", false},       // no line end after a record
      {" 1001  3JZ RSS\n", false},                 // pen-up before the first vertex
      {" 1001  3JZRR R\n", false},                 // pen-up at the end
      {" 1001  2JZR\n\n", false},                  // newline where a coordinate belongs
  };
  for (const auto& c : cases) EXPECT_EQ(FontReader(c.text).read().error.empty(), c.sound) << c.text;
}

const std::vector<std::string> kTextFonts = {"romans.fnt", "romanc.fnt", "greeks.fnt", "greekc.fnt",
                                             "italicc.fnt"};

TEST(FontFiles, TextFontsHoldNinetySixSoundGlyphs) {
  for (const auto& name : kTextFonts) {
    FontFile font = readFont(name);
    EXPECT_EQ(font.error, "") << name;
    EXPECT_EQ(font.glyphs.size(), 96u) << name;
    // The space has no strokes; every letter has some.
    ASSERT_GE(font.glyphs.size(), 96u) << name;
    EXPECT_EQ(font.glyphs[0].vertexCount(), 0) << name;
    EXPECT_GT(font.glyphs['A' - 32].vertexCount(), 2) << name;
  }
}

TEST(FontFiles, GlyphNumbersAreUniqueAcrossAllFonts) {
  std::map<int, std::string> seen;
  auto names = kTextFonts;
  names.push_back("symbols.fnt");
  for (const auto& name : names) {
    FontFile font = readFont(name);
    ASSERT_EQ(font.error, "") << name;
    for (size_t i = 0; i < font.glyphs.size(); ++i) {
      std::string where = name + " glyph " + std::to_string(i);
      auto [it, fresh] = seen.emplace(font.glyphs[i].number, where);
      EXPECT_TRUE(fresh) << where << " repeats the number of " << it->second;
    }
  }
}

// The Greek fonts follow the letter mapping of the PostScript Symbol font, so
// that "!b" is beta and "!m" is mu in both weights: both descend below the
// line where the Roman b and m do not.
TEST(FontFiles, GreekLettersStandAtTheirRomanNames) {
  const std::pair<const char*, const char*> weights[] = {{"greeks.fnt", "romans.fnt"},
                                                         {"greekc.fnt", "romanc.fnt"}};
  for (auto [greekName, romanName] : weights) {
    FontFile greek = readFont(greekName), roman = readFont(romanName);
    ASSERT_EQ(greek.glyphs.size(), 96u);
    ASSERT_EQ(roman.glyphs.size(), 96u);
    for (char c : {'b', 'm'}) {
      // Text glyphs are stored at half height: a descender of 6 steps or more
      // shows as 3.
      EXPECT_GE(greek.glyphs[c - 32].maxY(), roman.glyphs[c - 32].maxY() + 3)
          << greekName << " '" << c << "'";
    }
  }
}

TEST(FontFiles, SymbolsFontHoldsTheNinePlotSymbols) {
  FontFile font = readFont("symbols.fnt");
  ASSERT_EQ(font.error, "");
  ASSERT_EQ(font.glyphs.size(), 10u);
  EXPECT_EQ(font.glyphs[0].vertexCount(), 0);  // characters outside the symbol codes
  for (int i = 1; i <= 9; ++i) {
    const FontGlyph& g = font.glyphs[i];
    // Centred on the point it marks (the arrow ends there), about as large
    // as the circle.
    if (i == 6)
      EXPECT_EQ(g.maxX(), 0) << "the arrow's tip";
    else
      EXPECT_LE(std::abs(g.minX() + g.maxX()), 2) << "symbol " << i;
    EXPECT_LE(std::abs(g.minY() + g.maxY()), 4) << "symbol " << i;
    EXPECT_GE(g.maxX() - g.minX(), 8) << "symbol " << i;
    EXPECT_LE(g.maxX() - g.minX(), 20) << "symbol " << i;
  }
  // 1 to 6 are also drawn filled: each one closed outline.
  for (int i = 1; i <= 6; ++i) {
    const FontGlyph& g = font.glyphs[i];
    ASSERT_EQ(g.strokes.size(), 1u) << "symbol " << i;
    EXPECT_GE(g.strokes[0].size(), 4u) << "symbol " << i;
    EXPECT_EQ(g.strokes[0].front(), g.strokes[0].back()) << "symbol " << i;
  }
  // Plus, cross and asterisk are crossing strokes.
  for (int i = 7; i <= 9; ++i) EXPECT_GE(font.glyphs[i].strokes.size(), 2u) << "symbol " << i;
}

// Glyph y grows downwards; the symbols are drawn with the y axis flipped onto
// the page, so an upright triangle has its apex at the smallest y.  The arrow
// points along +x, the direction of a curve's segment.
TEST(FontFiles, SymbolsAreUpright) {
  FontFile font = readFont("symbols.fnt");
  ASSERT_EQ(font.glyphs.size(), 10u);
  auto count = [](const std::vector<Point>& s, auto pred) {
    return std::count_if(s.begin(), s.end() - 1, pred);  // the closing vertex repeats the first
  };
  const auto& triangle = font.glyphs[3].strokes.at(0);
  int top = font.glyphs[3].minY(), bottom = font.glyphs[3].maxY();
  EXPECT_EQ(count(triangle, [&](Point p) { return p.y == top; }), 1);
  EXPECT_EQ(count(triangle, [&](Point p) { return p.y == bottom; }), 2);

  const auto& arrow = font.glyphs[6].strokes.at(0);
  int tip = font.glyphs[6].maxX();
  EXPECT_EQ(count(arrow, [&](Point p) { return p.x == tip; }), 1);
  EXPECT_EQ(count(arrow, [&](Point p) { return p.x == tip && p.y == 0; }), 1);
}

// Every text glyph keeps its Hershey design exactly: x as designed, y at
// half height (the finer unit holds the half steps), margins included.
TEST(FontFiles, TextGlyphsKeepTheirDesignedShapes) {
  const std::pair<const char*, const char*> sources[] = {{"romans.fnt", "rowmans.jhf"},
                                                         {"romanc.fnt", "timesr.jhf"},
                                                         {"greeks.fnt", "greek.jhf"},
                                                         {"greekc.fnt", "timesg.jhf"},
                                                         {"italicc.fnt", "timesi.jhf"}};
  for (auto [name, jhf] : sources) {
    FontFile font = readFont(name);
    ASSERT_EQ(font.error, "") << name;
    std::istringstream design(readFile(std::string(KURVO_HERSHEY_DIR) + "/" + jhf));
    std::string record;
    for (size_t i = 0; std::getline(design, record); ++i) {
      ASSERT_LT(i, font.glyphs.size()) << name;
      const FontGlyph& g = font.glyphs[i];
      std::string where = std::string(name) + " glyph " + std::to_string(i);
      std::string pairs = record.substr(8);
      EXPECT_DOUBLE_EQ(double(g.margins.x) / font.unit, (pairs[0] - 'R') / 17.0) << where;
      EXPECT_DOUBLE_EQ(double(g.margins.y) / font.unit, (pairs[1] - 'R') / 17.0) << where;
      std::vector<Point> vertices;
      for (const auto& stroke : g.strokes)
        vertices.insert(vertices.end(), stroke.begin(), stroke.end());
      size_t v = 0;
      for (size_t k = 2; k + 1 < pairs.size(); k += 2) {
        if (pairs[k] == ' ') continue;
        ASSERT_LT(v, vertices.size()) << where;
        EXPECT_DOUBLE_EQ(double(vertices[v].x) / font.unit, (pairs[k] - 'R') / 17.0) << where;
        EXPECT_DOUBLE_EQ(double(vertices[v].y) / font.unit, (pairs[k + 1] - 'R') / 34.0) << where;
        ++v;
      }
      EXPECT_EQ(v, vertices.size()) << where;
    }
  }
}

TEST(FontFiles, HersheyAcknowledgementTravelsWithTheFonts) {
  std::string text =
      readFile(std::string(KURVO_RUNTIME_DIR) + "/fonts/hershey-acknowledgement.txt");
  EXPECT_NE(text.find("Dr. A. V. Hershey"), std::string::npos);
  EXPECT_NE(text.find("James Hurt"), std::string::npos);
}

}  // namespace

// Text glyphs are stored at half height, which the default text aspect of 2
// stretches back: a capital is then about as tall as it was designed, while
// the plot symbols (drawn with aspect 1) keep their full height.
TEST(FontFiles, TextGlyphsAreStoredAtHalfHeight) {
  FontFile roman = readFont("romans.fnt");
  const auto& capitalH = roman.glyphs['H' - 32];
  // 21 steps of 1/17 in the Hershey design, in steps of 1/17 here.
  double height = double(capitalH.maxY() - capitalH.minY()) * 17 / roman.unit;
  EXPECT_LE(height, 11);
  EXPECT_GE(height, 10);
  FontFile symbols = readFont("symbols.fnt");
  const auto& square = symbols.glyphs[2];
  EXPECT_EQ(square.maxY() - square.minY(), square.maxX() - square.minX());
}
