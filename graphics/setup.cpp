#include "graphics/setup.h"

#include "graphics/pages.h"
#include "graphics/state.h"
#include "graphics/view.h"
#include "graphics/window_state.h"
#include "script/builtin_table.h"
#include "script/runner.h"

namespace kurvo {

namespace {

void registerGraphicsBuiltins() {
  registerPathBuiltins();
  registerStateBuiltins();
  registerOptionBuiltins();
}

bool outputIsScreen() { return currentState.outputMode == OUTPUT_SCREEN; }

void selectScreen() {
  DrawingLock lock;
  currentState.outputMode = OUTPUT_SCREEN;
  selectDevice(DEVICE_SCREEN);
}

void clearWindowIfMarked() {
  if (windowState.clearMark.exchange(false)) clearView();
}

}  // namespace

void installGraphics() {
  addBuiltinRegistrar(registerGraphicsBuiltins);
  registerGraphicsBuiltins();
  runnerHooks.clearLists = clearLists;
  runnerHooks.outputIsScreen = outputIsScreen;
  runnerHooks.selectScreen = selectScreen;
  runnerHooks.perRunReset = perRunReset;
  runnerHooks.clearWindowIfMarked = clearWindowIfMarked;
  runnerHooks.markRun = markRun;
  runnerHooks.flushPage = flushPage;
  updateInverse();
}

}  // namespace kurvo
