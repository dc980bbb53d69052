// Text in stroke fonts: laying out a string with its in-string switches
// (Greek, italic, symbols, super- and subscript, backspace), measuring it,
// the glyph and symbol items, and the built-ins text and label.
#pragma once

#include <string>
#include <string_view>

#include "graphics/geometry.h"
#include "graphics/items.h"
#include "script/builtins.h"

namespace kurvo {

// The text parameters a layout reads (from the graphics state).
struct TextParameters {
  Matrix textMatrix;
  double fontAspect = 2.0;
  double fontSpace = 0;
  double symMult = 1.0;
  float scriptScale = 0.5f;
  float scriptShift = 0.7f;
  int font = 0;
};
TextParameters textParametersNow();

// Appends one glyph item per visible character to the current path, the
// text starting at (x, y); returns the number of characters drawn.
int drawString(std::string_view text, double x, double y);

// The width in glyph units and the height in centimetres.
struct TextSize {
  double w, h;
};
TextSize measureString(std::string_view text);

// The plot symbol `code` (0-14; filled 9-14) at (x, y) placed by `m` with
// the font aspect 1; null for codes above 14 or without strokes.
PolygonItem* makeSymbolWith(const Matrix& m, int code, double x, double y);
// The same with the state's text matrix (the engine's hook for arrowheads).
PolygonItem* makeSymbol(int code, double x, double y);

// The string argument of a built-in (error 16 unless a `char` array);
// evalString reads no delimiter.
std::string evalString();
std::string fetchString(ArgPosition position);

void registerTextBuiltins();

}  // namespace kurvo
