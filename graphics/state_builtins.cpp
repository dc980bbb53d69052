// The built-ins of the graphics state and of painting: transforms, gsave
// and grestore, reset, clear, stroke, fill, clip and showpage.
#include "graphics/arguments.h"
#include "graphics/pages.h"
#include "graphics/painting.h"
#include "graphics/setup.h"
#include "graphics/state.h"
#include "graphics/window_state.h"
#include "script/builtin_table.h"
#include "script/builtins.h"

namespace kurvo {

namespace {

ValueDescriptor* builtinTranslate() {
  double tx = fetchDouble(ARG_FIRST);
  double ty = fetchDouble(ARG_LAST);
  translateMatrix(currentState.ctm, tx, ty);
  updateInverse();
  return noResult();
}

ValueDescriptor* builtinScale() {
  double sx = fetchDouble(ARG_FIRST);
  double sy = fetchDouble(ARG_LAST);
  scaleMatrix(currentState.ctm, sx, sy);
  updateInverse();
  return noResult();
}

ValueDescriptor* builtinRotate() {
  rotateCtm(fetchDouble(ARG_ONLY));
  return noResult();
}

// The built-ins without arguments, each a call of the engine.
template <void (*Operation)()>
ValueDescriptor* noArgumentBuiltin() {
  readNoArguments();
  Operation();
  return noResult();
}

void stroke() {
  strokePath();
  currentState.hasCurrentPoint = 0;
  currentState.autoPaint = 1;
}

struct Row {
  const char* name;
  BuiltinFunction function;
};

constexpr Row kStateBuiltins[] = {
    {"translate", builtinTranslate},
    {"scale", builtinScale},
    {"rotate", builtinRotate},
    {"gsave", noArgumentBuiltin<saveGraphicsState>},
    {"grestore", noArgumentBuiltin<restoreGraphicsState>},
    {"reset", noArgumentBuiltin<resetGraphics>},
    {"clear", noArgumentBuiltin<clearView>},
    {"stroke", noArgumentBuiltin<stroke>},
    {"fill", noArgumentBuiltin<fillPath>},
    {"clip", noArgumentBuiltin<clipPath>},
    {"showpage", noArgumentBuiltin<flushPage>},
};

}  // namespace

void registerStateBuiltins() {
  for (const Row& row : kStateBuiltins) setBuiltinFunction(row.name, row.function);
}

}  // namespace kurvo
