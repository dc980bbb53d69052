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

// translate and scale: two doubles applied to the CTM.
template <void (*Apply)(Matrix&, double, double)>
ValueDescriptor* ctmBuiltin() {
  double x = fetchDouble(ARG_FIRST);
  double y = fetchDouble(ARG_LAST);
  Apply(currentState.ctm, x, y);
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

constexpr NamedBuiltin kStateBuiltins[] = {
    {"translate", ctmBuiltin<translateMatrix>},
    {"scale", ctmBuiltin<scaleMatrix>},
    {"rotate", builtinRotate},
    {"gsave", noArgumentBuiltin<saveGraphicsState>},
    {"grestore", noArgumentBuiltin<restoreGraphicsState>},
    {"reset", noArgumentBuiltin<resetInScript>},
    {"clear", noArgumentBuiltin<clearView>},
    {"stroke", noArgumentBuiltin<stroke>},
    {"fill", noArgumentBuiltin<fillPath>},
    {"clip", noArgumentBuiltin<clipPath>},
    {"showpage", noArgumentBuiltin<flushPage>},
};

}  // namespace

void registerStateBuiltins() { registerBuiltins(kStateBuiltins); }

}  // namespace kurvo
