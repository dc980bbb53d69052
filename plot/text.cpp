// String layout in the stroke fonts, and the built-ins text and label.
#include "plot/text.h"

#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "graphics/arguments.h"
#include "graphics/painting.h"
#include "graphics/state.h"
#include "plot/axes.h"
#include "plot/stroke_fonts.h"
#include "script/builtin_table.h"
#include "script/builtins.h"
#include "script/errors.h"

namespace kurvo {

// Copies the settings by value, so a Layout can move its own matrix from glyph to glyph while the
// state's matrix stays put.
TextParameters textParametersNow() {
  const GraphicsState& s = currentState;
  TextParameters p;
  p.textMatrix = s.textMatrix;
  p.fontAspect = s.fontAspect;
  p.fontSpace = s.fontSpace;
  p.symMult = s.symMult;
  p.scriptScale = s.scriptScale;
  p.scriptShift = s.scriptShift;
  p.font = s.font;
  return p;
}

namespace {

// The horizontal distance by which the last character moved the origin;
// it survives to the next string.
double lastAdvance = 0;

// Null for an index outside the slot's glyphs, which covers an empty slot too; callers then draw
// or measure nothing.
const Glyph* glyphAt(int slot, int index) {
  const auto& glyphs = fontSlots[slot].glyphs;
  if (index < 0 || index >= int(glyphs.size())) return nullptr;
  return &glyphs[index];
}

// The strokes of a glyph, each vertex (gx, gy * aspect) mapped by `m`.
std::vector<LineItem> glyphStrokes(const Glyph& g, const Matrix& m, double aspect) {
  std::vector<LineItem> strokes;
  auto at = [&](int i) { return applyMatrix(m, {g.x[i], g.y[i] * aspect}); };
  int n = g.pairCount();
  if (n < 2) return strokes;
  strokes.reserve(n);
  PagePoint pen = at(1);
  for (int i = 2; i < n; ++i) {
    if (g.isPenUp(i)) {
      // The vertex after a marker becomes the new start without a line: A, B, marker, C, D gives
      // the strokes AB and CD. A marker at the very end just finishes the loop.
      if (++i < n) pen = at(i);
      continue;
    }
    PagePoint to = at(i);
    strokes.emplace_back(pen, to);
    pen = to;
  }
  return strokes;
}

// Null when there are no strokes, as for a blank glyph, so callers test the result before using
// it; running out of memory raises an error instead.
PolygonItem* newPolygon(const Glyph& g, bool filled, std::vector<LineItem> strokes) {
  if (strokes.empty()) return nullptr;
  auto* item = new (std::nothrow) PolygonItem(g.number, filled, std::move(strokes));
  if (!item) raiseError(ERR_OUT_OF_MEMORY);
  return item;
}

// The font switches a string may hold, shared by layout and measuring.
struct Modes {
  int baseSlot;
  int slot;
  bool greek = false, italic = false, symbols = false, superscript = false, subscript = false;

  explicit Modes(int font)
      : baseSlot(font ? FONT_ROMAN_COMPLEX : FONT_ROMAN_SIMPLEX), slot(baseSlot) {}

  void toggleFont(bool& flag, int fontSlot) {
    // Read before the three flags are cleared, because flag refers to one of them. At most one
    // font switch is on at a time: in !a#b#c, a is Greek, b is italic, and c is back in the base
    // font, not in Greek.
    bool on = !flag;
    greek = italic = symbols = false;
    flag = on;
    slot = on ? fontSlot : baseSlot;
  }
  // Applies a switch character; false for any other character.
  bool apply(char c) {
    switch (c) {
      case '!':
        toggleFont(greek, baseSlot == FONT_ROMAN_COMPLEX ? FONT_GREEK_COMPLEX : FONT_GREEK_SIMPLEX);
        return true;
      case '#':
        toggleFont(italic, FONT_ITALIC);
        return true;
      case '$':
        toggleFont(symbols, FONT_SYMBOLS);
        return true;
      case '^':
        superscript = !superscript;
        return true;
      case '_':
        subscript = !subscript;
        return true;
      default:
        return false;
    }
  }
  int glyphIndex(unsigned char k) const {
    // In symbol mode '0' gives 1 and '9' gives 10; outside it 'A' (65) gives 33. Characters
    // outside the range fall back to glyph 0.
    if (symbols) return k >= 48 && k <= 62 ? k - 47 : 0;
    return k >= 32 && k <= 127 ? k - 32 : 0;
  }
};

class Layout {
 public:
  explicit Layout(const TextParameters& p) : p_(p), modes_(p.font) {}

  int draw(std::string_view text, double x, double y) {
    setTextOrigin(p_.textMatrix, x, y);
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (modes_.apply(c)) continue;
      // The character after a backslash skips the switch test, so \! draws an exclamation mark. \b
      // instead steps back by the last advance, so that the next glyph overprints the previous
      // one. A lone backslash at the end is dropped.
      if (c == '\\') {
        if (i + 1 == text.size()) break;
        char next = text[++i];
        if (next == 'b')
          translateMatrix(p_.textMatrix, -lastAdvance, 0);
        else
          drawGlyph(modes_.glyphIndex(static_cast<unsigned char>(next)));
        continue;
      }
      drawGlyph(modes_.glyphIndex(static_cast<unsigned char>(c)));
      ++count;
    }
    return count;
  }

 private:
  void drawGlyph(int index) {
    bool filled = false;
    if (modes_.symbols) {
      if (index >= 15) return;
      // Indices 10 to 14 reuse the outlines 1 to 5 with filling: '9' has index 10 and draws glyph
      // 1 filled, as code 9 does in makeSymbolWith.
      if (index >= 10) {
        index -= 9;
        filled = true;
      }
    }
    const Glyph* g = glyphAt(modes_.slot, index);
    if (!g) return;
    double shift = 0, s = 1.0;
    // With both script switches on, the subscript wins. Glyph y runs down, so a positive shift
    // lowers the glyph.
    if (modes_.subscript) {
      shift = p_.scriptShift;
      s = p_.scriptScale;
    } else if (modes_.superscript) {
      shift = -p_.scriptShift;
      s = p_.scriptScale;
    }
    Matrix& m = p_.textMatrix;
    // Puts the glyph's left extent on the origin. The moves are made outside the script scale,
    // hence the factor s, and the steps below undo scale and shift so that the next glyph starts
    // on the baseline. With left -5, right 5, s 0.5 and fontSpace 0 the origin moves by 2.5, then
    // by 2.875, and lastAdvance is 5.375.
    translateMatrix(m, -g->left * s, shift);
    scaleMatrix(m, s, s);
    // Plot symbols keep the shape `symbol` gives them: no text aspect.
    double aspect = modes_.symbols ? 1.0 : p_.fontAspect;
    std::vector<LineItem> strokes = glyphStrokes(*g, m, aspect);
    scaleMatrix(m, 1 / s, 1 / s);
    double advance = g->right * s * 1.15 + p_.fontSpace;
    translateMatrix(m, advance, -shift);
    lastAdvance = advance - g->left * s;
    if (PolygonItem* item = newPolygon(*g, filled, std::move(strokes))) appendToPath(item, false);
  }

  TextParameters p_;
  Modes modes_;
};

}  // namespace

// Each call builds a new Layout, so a switch left on in one string does not reach the next.
int drawString(std::string_view text, double x, double y) {
  Layout layout(textParametersNow());
  return layout.draw(text, x, y);
}

TextSize measureString(std::string_view text) {
  const GraphicsState& s = currentState;
  Modes modes(s.font);
  double w = 0;
  for (char c : text) {
    if (modes.apply(c)) continue;
    unsigned char k = static_cast<unsigned char>(c);
    if (k < 32 || k > 127) continue;
    const Glyph* g = glyphAt(modes.slot, k - 32);
    if (!g) continue;
    double sc = modes.superscript || modes.subscript ? s.scriptScale : 1.0;
    // As in drawGlyph, fontSpace is added outside the script scale. Margins -5 and 5 at scale 0.5
    // give (5.75 + 5) * 0.5 = 5.375, plus fontSpace.
    w += (g->y[0] * 1.15 - g->x[0]) * sc + s.fontSpace;
  }
  return {w, s.fontSize * s.fontAspect * 2.0};
}

PolygonItem* makeSymbolWith(const Matrix& m, int code, double x, double y) {
  if (code < 0 || code > 14) return nullptr;
  bool filled = code >= 9;
  // Codes 9 to 14 are codes 0 to 5 filled, and glyph 0 is passed over: code 11 becomes 2 and draws
  // glyph 3 filled.
  if (filled) code -= 9;
  const Glyph* g = glyphAt(FONT_SYMBOLS, code + 1);
  if (!g) return nullptr;
  Matrix placed = m;
  setTextOrigin(placed, x, y);
  return newPolygon(*g, filled, glyphStrokes(*g, placed, 1.0));
}

PolygonItem* makeSymbol(int code, double x, double y) {
  return makeSymbolWith(currentState.textMatrix, code, x, y);
}

std::string evalString() {
  ValueCell cell;
  TypeCode type = evalArgument(cell);
  if (type != TYPE_POINTER || !cell.target || cell.target->type != TYPE_CHAR)
    raiseError(ERR_QUOTE_EXPECTED);
  return scriptText(cell.target);
}

std::string fetchString(ArgPosition position) {
  // The position decides the delimiters: ARG_FIRST reads '(' and ',', ARG_ONLY '(' and ')',
  // ARG_LAST just ')', and a middle argument just ','.
  if (position == ARG_FIRST || position == ARG_ONLY) expectDelimiter('(', ERR_PARENS_EXPECTED);
  std::string text = evalString();
  if (position == ARG_LAST || position == ARG_ONLY)
    expectDelimiter(')', ERR_PARENS_EXPECTED);
  else
    expectDelimiter(',', ERR_PARAMETER);
  return text;
}

namespace {

// Where the one-argument form of text continues.
struct TextPosition {
  double x = 0, y = 0;
  int just = 1;
};
// Keeps the anchor from before justify shifts it, so each continued line is justified by its own
// width.
TextPosition textPosition;

void paintIfAuto() {
  if (currentState.autoPaint) strokePath();
}

// The start point that makes the string end at (justification 3) or centre
// on (4) the point.
void justify(std::string_view text, int just, double& x, double& y) {
  if (just == 1) return;
  TextSize size = measureString(text);
  if (just == 4) {
    size.w /= 2;
    size.h /= 2;
  }
  const GraphicsState& s = currentState;
  Matrix m = s.textMatrix;
  setTextOrigin(m, 0, 0);
  // Taking the font direction out leaves the string's page width along its own line; the start
  // then moves back against the direction by that width. For a width of 4 at direction 0, an x of
  // 10 becomes 6 when the string ends there and 8 when it is centred. At direction 90 the shift
  // goes into y.
  rotateMatrix(m, -s.fontDir);
  double w = m.a * size.w + m.c * size.h;
  x -= std::cos(degreesToRadians(s.fontDir)) * w;
  y += std::sin(degreesToRadians(s.fontDir)) * w;
}

ValueDescriptor* builtinText() {
  readOpeningParenthesis();
  ValueCell cell;
  TypeCode type = evalArgument(cell);
  GraphicsState& s = currentState;
  std::string text;
  if (type == TYPE_POINTER) {
    if (!cell.target || cell.target->type != TYPE_CHAR) raiseError(ERR_QUOTE_EXPECTED);
    text = scriptText(cell.target);
    expectDelimiter(')', ERR_PARENS_EXPECTED);
    // Moves the stored anchor itself, so repeated one-argument calls go on line by line with the
    // last justification.
    lineOffset(s.textMatrix, s.fontAspect, textPosition.x, textPosition.y);
  } else {
    if (!isArithmetic(type)) raiseError(ERR_TYPE_MISMATCH);
    convertValue(type, TYPE_DOUBLE, cell);
    double x = cell.d;
    expectDelimiter(',', ERR_PARAMETER);
    double y = fetchDouble(ARG_MIDDLE);
    text = evalString();
    int just = 1;
    if (moreArguments()) {
      just = evalInt();
      expectDelimiter(')', ERR_PARENS_EXPECTED);
      // justify would treat 2 like 3, so values without a meaning of their own are refused here.
      if (just != 1 && just != 3 && just != 4) raiseError(ERR_OUT_OF_RANGE);
    }
    // Scaled before it is stored: the one-argument form continues from page coordinates and must
    // not scale again.
    if (s.scaleAll) {
      x = x * s.xMult + s.xShift;
      y = y * s.yMult + s.yShift;
    }
    textPosition = {x, y, just};
  }
  double x = textPosition.x, y = textPosition.y;
  justify(text, textPosition.just, x, y);
  int count = drawString(text, x, y);
  paintIfAuto();
  return makeIntResult(count);
}

ValueDescriptor* builtinLabel() {
  int side = fetchInt(ARG_FIRST);
  std::string text = fetchString(ARG_LAST);
  AxesFrameItem& frame = requireAxes();
  const AxesPart& a = frame.axes;
  GraphicsState& s = currentState;
  TextSize size = measureString(text);
  double m = s.labelMarg;
  setTextOrigin(s.textMatrix, 0, 0);
  // drawString takes its matrix from the state, so a vertical label has to turn the state's
  // matrix; this copy is put back after drawing, or later text would be turned too.
  Matrix upright = s.textMatrix;
  bool vertical = side == SIDE_LEFT || side == SIDE_RIGHT;
  if (vertical) rotateMatrix(s.textMatrix, -90);
  const Matrix& t = s.textMatrix;
  // t refers to the matrix after any turn, so for a vertical label h is its length along the side.
  // For an upright label h is negative, since glyph y runs down and page y up: outerBottom 3, h
  // -0.8 and margin 0.5 give a y of 1.7.
  double w = t.a * size.w + t.c * size.h;
  double h = t.b * size.w + t.d * size.h;
  double midX = a.left + (a.right - a.left) / 2, midY = a.bottom + (a.top - a.bottom) / 2;
  switch (side) {
    case SIDE_BOTTOM:
      drawString(text, midX - w / 2, a.outerBottom + h - m);
      break;
    case SIDE_TOP:
      drawString(text, midX - w / 2, a.outerTop - h + m);
      break;
    case SIDE_LEFT:
      drawString(text, a.outerLeft - w - m, midY - h / 2);
      break;
    case SIDE_RIGHT:
      drawString(text, a.outerRight + w + m, midY - h / 2);
      break;
  }
  s.textMatrix = upright;
  paintIfAuto();
  // The range test keeps numbers that name no side away from labelSideBit, so the flags stay as
  // they were.
  if (side >= 0 && side <= 3) frame.axes.axesFlags |= labelSideBit(side);
  return noResult();
}

}  // namespace

void registerTextBuiltins() {
  setBuiltinFunction("text", builtinText);
  setBuiltinFunction("label", builtinLabel);
}

}  // namespace kurvo
