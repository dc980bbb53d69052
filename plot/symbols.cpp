/*
 * Turns a symbol code and a point into a glyph item on the current path. The script built-in reads
 * both from its arguments and hands them to placeSymbol, which turns and sizes a copy of the text
 * matrix, so the state's own matrix stays as it was. The point then becomes the current point,
 * even if the code made no item.
 */
#include "plot/symbols.h"

#include "graphics/arguments.h"
#include "graphics/painting.h"
#include "graphics/state.h"
#include "plot/text.h"
#include "script/builtin_table.h"
#include "script/builtins.h"
#include "script/errors.h"

namespace kurvo {

void placeSymbol(double x, double y, int code, double angle, bool scaled) {
  GraphicsState& s = currentState;
  Matrix m = s.textMatrix;
  // The matrix already carries fontDir, so only the difference is added: fontDir 30 and angle 90
  // turn it by 60. Angle 0 keeps the text direction.
  if (angle != 0) rotateMatrix(m, angle - s.fontDir);
  if (scaled) scaleMatrix(m, s.symMult, s.symMult);
  if (PolygonItem* item = makeSymbolWith(m, code, x, y)) appendToPath(item, false);
}

namespace {

int32_t symbolCode(ValueCell cell, TypeCode type) {
  if (!isIntegral(type)) raiseError(ERR_TYPE_MISMATCH);
  convertValue(type, TYPE_INT, cell);
  return cell.i;
}

ValueDescriptor* builtinSymbol() {
  GraphicsState& s = currentState;
  readOpeningParenthesis();
  ValueCell cell;
  // The first argument may be x or the code; what follows it decides.
  TypeCode type = evalArgument(cell);
  PagePoint at;
  int32_t code;
  if (moreArguments()) {
    if (!isArithmetic(type)) raiseError(ERR_TYPE_MISMATCH);
    convertValue(type, TYPE_DOUBLE, cell);
    at.x = cell.d;
    at.y = fetchDouble(ARG_MIDDLE);
    type = evalArgument(cell);
    code = symbolCode(cell, type);
    expectDelimiter(')', ERR_PARENS_EXPECTED);
    if (s.scaleAll) at = {at.x * s.xMult + s.xShift, at.y * s.yMult + s.yShift};
  } else {
    if (!s.hasCurrentPoint) raiseError(ERR_NO_CURRENT_POINT);
    code = symbolCode(cell, type);
    at = s.currentPoint;
  }
  placeSymbol(at.x, at.y, code, 0, true);
  s.currentPoint = at;
  s.hasCurrentPoint = 1;
  if (s.autoPaint) strokePath();
  return noResult();
}

}  // namespace

void registerSymbolBuiltins() { setBuiltinFunction("symbol", builtinSymbol); }

}  // namespace kurvo
