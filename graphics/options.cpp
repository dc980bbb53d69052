// The drawing options: set changes them, get reads them back as a number
// and as text.
#include "graphics/options.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/arguments.h"
#include "graphics/items.h"
#include "graphics/option_names.h"
#include "graphics/painting.h"
#include "graphics/setup.h"
#include "graphics/state.h"
#include "graphics/window_state.h"
#include "script/builtin_table.h"
#include "script/builtins.h"
#include "script/errors.h"

namespace kurvo {

namespace {

enum class ValueKind { Keyword, Flatness, Double, Range, LineStyle };

// The limits count for the Keyword kind only; the other kinds leave them at 0.
struct OptionForm {
  ValueKind kind;
  int32_t low = 0, high = 0;  // accepted keyword values
};

OptionForm formOf(int32_t code) {
  switch (code) {
    case OPT_AXESCLIP:
    case OPT_FILLRULE:
    case OPT_FONT:
    case OPT_PAGEROT:
    case OPT_SCALEALL:
      return {ValueKind::Keyword, 0, 1};
    case OPT_AXESTYPE:
      // 17 and 68 are 0x11 (linear) and 0x44 (invinv), the lowest and highest values in the
      // keyword table.
      return {ValueKind::Keyword, 17, 68};
    case OPT_CURSYMBOL:
      return {ValueKind::Keyword, 0, 14};
    case OPT_LINECAP:
    case OPT_PLOTTYPE:
      return {ValueKind::Keyword, 0, 2};
    case OPT_LINECOLOUR:
      return {ValueKind::Keyword, -1, 7};
    case OPT_LINEJOIN:
      return {ValueKind::Keyword, 3, 5};
    case OPT_FLATNESS:
      return {ValueKind::Flatness};
    case OPT_XRANGE:
    case OPT_YRANGE:
      return {ValueKind::Range};
    case OPT_LINESTYLE:
      return {ValueKind::LineStyle};
    // Options that take one real number. A new option lands here unless it gets a case, and
    // setDouble passes over a code it has no case for.
    default:
      return {ValueKind::Double};
  }
}

GraphicsState& gs() { return currentState; }

// Puts the change in the path as well, because drawPending replays option items while it passes
// drawn nodes; a stroke drawn again then gets the dash slot and phase of its place.
void appendOptionItem(int32_t option, double value) {
  appendToPath(new OptionItem(option, value), false);
}

// --- set ---------------------------------------------------------------------------

void setKeyword(int32_t code, int32_t v) {
  GraphicsState& s = gs();
  switch (code) {
    case OPT_AXESCLIP:
      s.axesClip = uint8_t(v);
      break;
    case OPT_AXESTYPE:
      s.axesType = uint8_t(v);
      break;
    case OPT_CURSYMBOL:
      s.curSymbol = uint8_t(v);
      break;
    case OPT_FILLRULE:
      s.fillRule = uint8_t(v);
      break;
    case OPT_FONT:
      s.font = uint8_t(v);
      break;
    case OPT_LINECAP:
      s.lineCap = uint8_t(v);
      break;
    case OPT_LINECOLOUR:
      // Stored without the uint8_t cast, which would turn invis, -1, into 255.
      s.lineColour = v;
      break;
    case OPT_LINEJOIN:
      s.lineJoin = uint8_t(v);
      break;
    case OPT_PAGEROT:
      setPageRotation(v != 0);
      break;
    case OPT_PLOTTYPE:
      s.plotType = uint8_t(v);
      break;
    case OPT_SCALEALL:
      s.scaleAll = uint8_t(v);
      break;
  }
}

AxesPart& currentAxesPart() {
  AxesPart* axes = gs().currentAxes ? gs().currentAxes->axesPart() : nullptr;
  if (!axes) raiseError(ERR_NO_CURRENT_AXES);
  return *axes;
}

// Rebuilds the text matrix from scratch: size, then direction, then the scale of the axes. The
// axes are looked up first, so that a missing one raises its error before the size or matrix
// changes. Half the width is stored: 0.8 is kept as 0.4, and get doubles it again.
void setFontWidth(double v) {
  GraphicsState& s = gs();
  AxesPart* axes = s.axesCoords ? &currentAxesPart() : nullptr;
  s.fontSize = v / 2.0;
  resetTextMatrix(s.textMatrix, v / 2.0);
  rotateMatrix(s.textMatrix, s.fontDir);
  if (axes) scaleMatrix(s.textMatrix, axes->xscale, axes->yscale);
}

void setDouble(int32_t code, double v) {
  GraphicsState& s = gs();
  switch (code) {
    case OPT_FONTASPECT:
      s.fontAspect = v;
      break;
    case OPT_FONTDIR:
      // The direction is stored negated, and the matrix turns only by the difference, so this must
      // precede the store. Going from 30 to 90, fontDir is -30 and the turn is -90 + 30 = -60.
      rotateMatrix(s.textMatrix, -v - s.fontDir);
      s.fontDir = -v;
      break;
    case OPT_FONTMULT:
      // Relative to the size in force, so repeated calls multiply: 2 and then 3 make the text six
      // times as large.
      s.fontSize *= v;
      scaleMatrix(s.textMatrix, v, v);
      break;
    case OPT_FONTSPACE:
      s.fontSpace = v;
      break;
    case OPT_FONTWIDTH:
      setFontWidth(v);
      break;
    case OPT_LABELMARG:
      s.labelMarg = v + 0.5;
      break;
    case OPT_LINEWIDTH:
      if (!std::isfinite(v)) raiseError(ERR_OUT_OF_RANGE);
      s.lineWidth = v;
      break;
    case OPT_MITERLIMIT:
      s.miterLimit = v;
      break;
    case OPT_PATTOFF:
      // The phase belongs to the selected dash slot, not to the graphics state, so linestyle has
      // to be set before pattoff: choosing a pattern puts its phase back to 0.
      dashTable[s.lineStyle].phase = v;
      appendOptionItem(OPT_PATTOFF, v);
      break;
    case OPT_SCRIPTSCALE:
      s.scriptScale = float(v);
      break;
    case OPT_SCRIPTSHIFT:
      s.scriptShift = float(v);
      break;
    case OPT_SYMMULT:
      // Rounded to float precision and widened again, so 0.1 is kept as about 0.100000001; the six
      // digits of get's text still show 0.1.
      s.symMult = double(float(v));
      break;
    case OPT_TICKLMARG:
      s.tickLMarg = v;
      break;
    case OPT_TICKLENGTH:
      s.tickLength = v;
      break;
    case OPT_XMULT:
      s.xMult = v;
      break;
    case OPT_XSHIFT:
      s.xShift = v;
      break;
    case OPT_YMULT:
      s.yMult = v;
      break;
    case OPT_YSHIFT:
      s.yShift = v;
      break;
  }
}

std::vector<double> readDashElements() {
  std::vector<double> elements;
  while (true) {
    double v = evalDouble();
    // Tested after the evaluation and before the store, so a list of exactly kDashElements passes
    // and one more raises the error. This keeps dashSlotFor within the slot's array.
    if (elements.size() == size_t(kDashElements)) raiseError(ERR_OUT_OF_RANGE);
    elements.push_back(v);
    int delimiter = nextDelimiter();
    if (delimiter == ')') return elements;
    if (delimiter != ',') raiseError(ERR_PARAMETER);
  }
}

// The code is checked before formOf sees it, since formOf would take an unknown one for a real
// number. The kind then decides how many arguments are read and how they are stored.
ValueDescriptor* builtinSet() {
  int32_t code = fetchInt(ARG_FIRST);
  if (code < 0 || code >= OPTION_COUNT) raiseError(ERR_UNRECOGNIZED_OPTION);
  OptionForm form = formOf(code);
  // The values are read first: no lock is held while script expressions run.
  switch (form.kind) {
    case ValueKind::Keyword: {
      int32_t v = fetchInt(ARG_LAST);
      if (v < form.low || v > form.high) raiseError(ERR_OUT_OF_RANGE);
      DrawingLock lock;
      setKeyword(code, v);
      break;
    }
    case ValueKind::Flatness: {
      int32_t v = fetchInt(ARG_LAST);
      DrawingLock lock;
      gs().flatness = v;
      break;
    }
    case ValueKind::Range: {
      // Both ends are evaluated before either is stored, so an error in the second leaves the old
      // range whole.
      double low = fetchDouble(ARG_MIDDLE);
      double high = fetchDouble(ARG_LAST);
      double* range = code == OPT_XRANGE ? gs().xRange : gs().yRange;
      range[0] = low;
      range[1] = high;
      break;
    }
    case ValueKind::LineStyle:
      // No lock is taken here: setLineStyle takes it itself, after the elements are read and
      // checked.
      setLineStyle(readDashElements());
      break;
    case ValueKind::Double: {
      double v = fetchDouble(ARG_LAST);
      DrawingLock lock;
      setDouble(code, v);
      break;
    }
  }
  return noResult();
}

// --- get ---------------------------------------------------------------------------

struct OptionValue {
  std::string text;
  double number = 0;
  bool floating = false;
};

OptionValue keywordValue(int32_t code, int32_t v) {
  // A value without a word is given as digits: 19 for axestype reads "19".
  const char* word = keywordOf(code, v);
  return {word ? word : formatInCLocale(16, "%d", v), double(v), false};
}

// The text has six significant digits while the number keeps them all: 0.1234567 reads "0.123457".
OptionValue doubleValue(double v) { return {formatInCLocale(64, "%g", v), v, true}; }

std::string dashText() {
  const DashSlot& slot = dashTable[gs().lineStyle];
  // A count of 0 marks solid. Otherwise each element is followed by a space, the last one too: 0.5
  // and 0.25 give "0.5 0.25 ".
  if (slot.count == 0) return "SOLID";
  std::string text;
  for (int i = 0; i < slot.count; ++i) text += formatInCLocale(64, "%g ", slot.elements[i]);
  return text;
}

OptionValue optionValue(int32_t code) {
  const GraphicsState& s = gs();
  switch (code) {
    case OPT_AXESCLIP:
      return keywordValue(code, s.axesClip);
    case OPT_AXESTYPE:
      return keywordValue(code, s.axesType);
    case OPT_CURSYMBOL:
      return keywordValue(code, s.curSymbol);
    case OPT_FILLRULE:
      return keywordValue(code, s.fillRule);
    case OPT_FONT:
      return keywordValue(code, s.font);
    case OPT_LINECAP:
      return keywordValue(code, s.lineCap);
    case OPT_LINECOLOUR:
      return keywordValue(code, s.lineColour);
    case OPT_LINEJOIN:
      return keywordValue(code, s.lineJoin);
    case OPT_PAGEROT:
      return keywordValue(code, s.pageRot);
    case OPT_PLOTTYPE:
      return keywordValue(code, s.plotType);
    case OPT_SCALEALL:
      return keywordValue(code, s.scaleAll);
    case OPT_FLATNESS:
      return {formatInCLocale(16, "%d", s.flatness), double(s.flatness), false};
    case OPT_FONTASPECT:
      return doubleValue(s.fontAspect);
    case OPT_FONTDIR:
      return doubleValue(-s.fontDir);
    case OPT_FONTMULT:
      // Reports the size against a width of 0.7, not the last factor given: a stored size of 0.35
      // is 1, and after fontmult 2 it is 2.
      return doubleValue(s.fontSize / 0.7 * 2.0);
    case OPT_FONTSPACE:
      return doubleValue(s.fontSpace);
    case OPT_FONTWIDTH:
      return doubleValue(s.fontSize * 2.0);
    case OPT_LABELMARG:
      return doubleValue(s.labelMarg - 0.5);
    case OPT_LINEWIDTH:
      return doubleValue(s.lineWidth);
    case OPT_MITERLIMIT:
      return doubleValue(s.miterLimit);
    case OPT_SCRIPTSCALE:
      return doubleValue(s.scriptScale);
    case OPT_SCRIPTSHIFT:
      return doubleValue(s.scriptShift);
    case OPT_SYMMULT:
      return doubleValue(s.symMult);
    case OPT_TICKLMARG:
      return doubleValue(s.tickLMarg);
    case OPT_TICKLENGTH:
      return doubleValue(s.tickLength);
    case OPT_XMULT:
      return doubleValue(s.xMult);
    case OPT_XSHIFT:
      return doubleValue(s.xShift);
    case OPT_YMULT:
      return doubleValue(s.yMult);
    case OPT_YSHIFT:
      return doubleValue(s.yShift);
    case OPT_XRANGE:
      return {formatInCLocale(128, "%g , %g", s.xRange[0], s.xRange[1])};
    case OPT_YRANGE:
      return {formatInCLocale(128, "%g , %g", s.yRange[0], s.yRange[1])};
    case OPT_LINESTYLE:
      return {dashText()};
    default:
      raiseError(ERR_UNRECOGNIZED_OPTION);
  }
}

// Error 38 for pattoff, which get does not report, and for unknown codes.
OptionValue checkedOptionValue(int32_t code) {
  if (code == OPT_PATTOFF || code < 0 || code >= OPTION_COUNT) raiseError(ERR_UNRECOGNIZED_OPTION);
  return optionValue(code);
}

// get's optional second argument: a char array with storage.
ValueDescriptor* readTextArgument() {
  ValueCell cell;
  if (evalArgument(cell) != TYPE_POINTER) raiseError(ERR_TYPE_MISMATCH);
  ValueDescriptor* target = cell.target;
  if (!target || target->type != TYPE_CHAR) raiseError(ERR_QUOTE_EXPECTED);
  textStorage(target);  // 51 without storage
  expectDelimiter(')', ERR_PARENS_EXPECTED);
  return target;
}

// Both arguments are read before the code is checked, and the text is stored only once the value
// is known, so an unrecognized code leaves the array as it was.
ValueDescriptor* builtinGet() {
  readOpeningParenthesis();
  int32_t code = evalInt();
  ValueDescriptor* target = moreArguments() ? readTextArgument() : nullptr;
  OptionValue value = checkedOptionValue(code);
  if (target) storeScriptText(target, value.text);
  // A real value of exactly 0 is returned as the integer 0.
  if (value.floating && value.number != 0) return makeDoubleResult(value.number);
  return makeIntResult(int32_t(value.number));
}

}  // namespace

std::string optionText(int32_t code) { return checkedOptionValue(code).text; }

void setPageRotation(bool on) {
  GraphicsState& s = gs();
  // Without this test a second call with the same value would turn and shift the page again.
  if (on == (s.pageRot != 0)) return;
  if (on) {
    rotateCtm(90);
    // The shift runs along the axis as already turned: with c at -1 and d at 0, tx grows by 20 and
    // ty stays. Turning back undoes the steps in reverse, shifting while c and d still hold the
    // turned axis.
    s.ctm.tx += s.ctm.c * -kPageWidthForRotation;
    s.ctm.ty += s.ctm.d * -kPageWidthForRotation;
    // tx and ty were changed directly after the rotation, so the inverse has to be worked out
    // again from the final matrix.
    updateInverse();
  } else {
    s.ctm.tx += s.ctm.c * kPageWidthForRotation;
    s.ctm.ty += s.ctm.d * kPageWidthForRotation;
    rotateCtm(-90);
  }
  s.pageRot = on;
}

void setLineStyle(const std::vector<double>& given) {
  // A copy, because small elements are raised below. An empty list counts as all zero and so
  // selects solid.
  std::vector<double> elements = given;
  bool allZero = true, negative = false;
  double sum = 0;
  for (double& e : elements) {
    if (!std::isfinite(e)) raiseError(ERR_OUT_OF_RANGE);
    if (e != 0) allZero = false;
    if (e < 0) negative = true;
    // Zeros stay 0. Raising comes before the slot search, which compares exactly, so a tiny
    // element and one given as kDashFloor find the same slot.
    if (e > 0 && e < kDashFloor) e = kDashFloor;
    sum += e;
  }
  if (!allZero && (negative || sum == 0)) raiseError(ERR_OUT_OF_RANGE);
  DrawingLock lock;
  // Solid is in force during the search, and stays so if dashSlotFor raises its error for a full
  // table.
  gs().lineStyle = 0;
  if (allZero) {
    // Slot 0 is reserved for solid; the reset also drops a phase that pattoff stored there.
    dashTable[0] = DashSlot{};
  } else {
    gs().lineStyle = uint8_t(dashSlotFor(elements));
  }
  appendOptionItem(OPT_LINESTYLE, gs().lineStyle);
}

// Slots fill upwards from 1 without gaps, so the first count of 0 ends the search: with 1 and 2
// taken, a new pattern goes to 3. The list must not be empty, as a count of 0 would leave its slot
// marked free.
int dashSlotFor(const std::vector<double>& elements) {
  int slot = 1;
  for (; slot < kDashSlots && dashTable[slot].count != 0; ++slot) {
    DashSlot& s = dashTable[slot];
    // The lengths must agree first, since std::equal takes its length from the given list alone.
    if (s.count != elements.size()) continue;
    if (std::equal(elements.begin(), elements.end(), s.elements)) {
      s.phase = 0;
      return slot;
    }
  }
  if (slot == kDashSlots) raiseError(ERR_OUT_OF_RESOURCE);
  DashSlot& s = dashTable[slot];
  s.count = uint8_t(elements.size());
  s.phase = 0;
  std::copy(elements.begin(), elements.end(), s.elements);
  return slot;
}

// The script table is the way in to both functions, which have internal linkage.
void registerOptionBuiltins() {
  setBuiltinFunction("set", builtinSet);
  setBuiltinFunction("get", builtinGet);
}

}  // namespace kurvo
