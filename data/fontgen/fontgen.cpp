// fontgen: builds the six stroke font files of Kurvo from the Hershey fonts.
//
//   fontgen HERSHEY_DIR ARROW_FILE OUT_DIR
//
// HERSHEY_DIR holds the Hershey fonts in James Hurt's format (.jhf: one glyph
// record per line, five characters glyph number, three characters pair count,
// then the pairs, the margin pair first).  ARROW_FILE holds the arrow symbol in
// the same form.  The fonts are written into OUT_DIR in the form the program's
// font reader expects:
//   - records broken into lines of 72 characters: a line end comes before the
//     pairs with index 32, 68, 104 and 140, and one after the last pair;
//   - glyph i of the k-th font (in loading order, romans = 1 ... symbols = 6)
//     has the number 1000 * k + i, so that every glyph of every font has its
//     own number;
//   - a text font holds exactly 96 glyphs (characters 32 to 127), at half
//     height, in the finer unit that its first line "unit 34" names;
//   - the symbols font holds a blank glyph 0 and the plot symbols 1 to 9: open
//     circle, square, triangle, diamond, star, arrow, plus, cross, asterisk;
//     1 to 6 are single closed outlines, because they are also drawn filled;
//     the arrow's tip is its origin, the point it marks.
// Any deviation from that in the input stops the generator with a message and
// a non-zero status; no partial file is left behind.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kTextGlyphs = 96;
constexpr int kMaxPairs = 176;         // the reader's limit
constexpr int kFirstLinePairs = 32;    // 8 header characters + 32 pairs = 72
constexpr int kFurtherLinePairs = 36;  // 36 pairs = 72 characters
constexpr char kPenUp = ' ';

// One glyph: its pairs as text, two characters each, the margin pair first.
struct Glyph {
  std::string pairs;
  int pairCount() const { return static_cast<int>(pairs.size() / 2); }
  bool isPenUp(int i) const { return pairs[2 * i] == kPenUp; }
};

struct Source {
  std::string path;
  std::vector<Glyph> glyphs;  // in file order; line n is glyphs[n - 1]
};

[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw std::runtime_error(where + ": " + what);
}

bool isCoordinate(char c) { return c >= '!' && c <= '~'; }

// Checks that the pairs after the margin pair are vertices and pen-up markers
// (" R"), that every stroke has a vertex to start from, and that no record
// ends with a pen-up.
void checkPairs(const Glyph& g, const std::string& where) {
  if (!isCoordinate(g.pairs[0]) || !isCoordinate(g.pairs[1])) fail(where, "bad margin pair");
  for (int i = 1; i < g.pairCount(); ++i) {
    if (g.isPenUp(i)) {
      if (g.pairs[2 * i + 1] != 'R') fail(where, "pen-up marker not \" R\"");
      if (i == 1 || i == g.pairCount() - 1 || g.isPenUp(i + 1))
        fail(where, "pen-up marker without a stroke after it");
    } else if (!isCoordinate(g.pairs[2 * i]) || !isCoordinate(g.pairs[2 * i + 1])) {
      fail(where, "coordinate character out of range");
    }
  }
  if (g.pairCount() > kMaxPairs) fail(where, "more than 176 pairs");
}

Glyph parseRecord(const std::string& line, const std::string& where) {
  if (!line.empty() && line.back() == '\r') fail(where, "carriage return in record");
  if (line.size() < 10) fail(where, "record too short");
  int count = 0;
  try {
    count = std::stoi(line.substr(5, 3));
  } catch (const std::exception&) {
    fail(where, "bad pair count");
  }
  if (count < 1 || line.size() != 8 + 2 * static_cast<size_t>(count))
    fail(where, "pair count does not match the record");
  Glyph g{line.substr(8)};
  checkPairs(g, where);
  return g;
}

Source readSource(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail(path, "cannot open");
  Source s{path, {}};
  std::string line;
  while (std::getline(in, line))
    s.glyphs.push_back(parseRecord(line, path + ":" + std::to_string(s.glyphs.size() + 1)));
  if (in.bad()) fail(path, "read error");
  return s;
}

const Glyph& lineOf(const Source& s, int line) {
  if (line < 1 || line > static_cast<int>(s.glyphs.size()))
    fail(s.path, "has no line " + std::to_string(line));
  return s.glyphs[line - 1];
}

// A glyph that can be filled: one stroke whose last vertex is its first.
void checkClosedOutline(const Glyph& g, const std::string& where) {
  int n = g.pairCount();
  bool closed = n >= 5 && g.pairs.compare(2, 2, g.pairs, 2 * (n - 1), 2) == 0;
  for (int i = 1; i < n && closed; ++i) closed = !g.isPenUp(i);
  if (!closed) fail(where, "symbol is not a single closed outline");
}

// The record as the font reader reads it, line ends included.
std::string formatRecord(int number, const Glyph& g) {
  char header[16];
  std::snprintf(header, sizeof header, "%5d%3d", number, g.pairCount());
  std::string out = header;
  for (int i = 0; i < g.pairCount(); ++i) {
    if (i >= kFirstLinePairs && (i - kFirstLinePairs) % kFurtherLinePairs == 0) out += '\n';
    out.append(g.pairs, 2 * i, 2);
  }
  out += '\n';
  return out;
}

// Writes through a temporary file so that a failed run leaves no font behind
// that looks complete.
void writeFont(const std::filesystem::path& path, int fontNumber, const std::vector<Glyph>& glyphs,
               int unit) {
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
  if (!out) fail(tmp.string(), "cannot create");
  if (unit) out << "unit " << unit << "\n";
  for (size_t i = 0; i < glyphs.size(); ++i)
    out << formatRecord(1000 * fontNumber + static_cast<int>(i), glyphs[i]);
  out.close();
  if (!out) {
    std::filesystem::remove(tmp);
    fail(tmp.string(), "write error");
  }
  std::filesystem::rename(tmp, path);
}

// Text glyphs are stored at half height: the program stretches glyph y by
// the text aspect (2 by default), which gives the letters their designed
// proportions.  Halving a Hershey coordinate needs half steps, so the text
// fonts carry a finer unit: 34 steps to the glyph unit instead of 17, x
// written at twice its steps and y at its own, which is exactly half.  Plot
// symbols are drawn with aspect 1 and keep their shape in the plain unit.
constexpr int kTextUnit = 34;

char scaledCoordinate(char c, int factor, const std::string& where) {
  int code = 'R' + (c - 'R') * factor;
  if (code < '!' || code > '~') fail(where, "coordinate out of range in the finer unit");
  return static_cast<char>(code);
}

Glyph halfHeight(Glyph g, const std::string& where) {
  for (int i = 0; i < g.pairCount(); ++i) {
    if (g.isPenUp(i)) continue;
    // The margin pair holds two x values.
    g.pairs[2 * i] = scaledCoordinate(g.pairs[2 * i], 2, where);
    if (i == 0) g.pairs[1] = scaledCoordinate(g.pairs[1], 2, where);
  }
  return g;
}

std::vector<Glyph> textFont(const Source& s) {
  if (s.glyphs.size() != kTextGlyphs) fail(s.path, "does not hold 96 glyphs");
  std::vector<Glyph> glyphs;
  for (size_t i = 0; i < s.glyphs.size(); ++i)
    glyphs.push_back(halfHeight(s.glyphs[i], s.path + ":" + std::to_string(i + 1)));
  return glyphs;
}

// The plot symbols in the order of the symbol codes.  The marker glyphs of
// symbolic.jhf: line 41 circle, 42 square, 43 triangle, 44 diamond, 45 star,
// 46 plus, 47 cross, 48 asterisk; line 1 is its blank.
std::vector<Glyph> symbolFont(const Source& symbolic, const Source& arrow) {
  std::vector<Glyph> glyphs = {lineOf(symbolic, 1)};
  for (int line : {41, 42, 43, 44, 45}) glyphs.push_back(lineOf(symbolic, line));
  glyphs.push_back(lineOf(arrow, 1));
  for (int line : {46, 47, 48}) glyphs.push_back(lineOf(symbolic, line));
  for (int i = 1; i <= 6; ++i) checkClosedOutline(glyphs[i], "symbol " + std::to_string(i));
  return glyphs;
}

void generate(const std::string& hersheyDir, const std::string& arrowFile,
              const std::filesystem::path& outDir) {
  auto source = [&](const char* name) { return readSource(hersheyDir + "/" + name); };
  struct Font {
    const char* file;
    std::vector<Glyph> glyphs;
    int unit = 0;  // steps per glyph unit when not the plain 17
  };
  // In loading order: the position gives the glyph number block.
  std::vector<Font> fonts;
  fonts.push_back({"romans.fnt", textFont(source("rowmans.jhf")), kTextUnit});
  fonts.push_back({"romanc.fnt", textFont(source("timesr.jhf")), kTextUnit});
  fonts.push_back({"greeks.fnt", textFont(source("greek.jhf")), kTextUnit});
  fonts.push_back({"greekc.fnt", textFont(source("timesg.jhf")), kTextUnit});
  fonts.push_back({"italicc.fnt", textFont(source("timesi.jhf")), kTextUnit});
  fonts.push_back({"symbols.fnt", symbolFont(source("symbolic.jhf"), readSource(arrowFile))});
  std::filesystem::create_directories(outDir);
  for (size_t k = 0; k < fonts.size(); ++k)
    writeFont(outDir / fonts[k].file, static_cast<int>(k) + 1, fonts[k].glyphs, fonts[k].unit);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: fontgen HERSHEY_DIR ARROW_FILE OUT_DIR\n";
    return 2;
  }
  try {
    generate(argv[1], argv[2], argv[3]);
  } catch (const std::exception& e) {
    std::cerr << "fontgen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
