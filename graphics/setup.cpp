/*
 * Connects the graphics engine to the script runner and takes it down again. Installation enters
 * the built-ins in the table and fills runnerHooks, through which the runner asks for resets,
 * clearing and page output. Release frees the display lists and puts the graphics state, the
 * window's fields and the view back to their defaults.
 */
#include "graphics/setup.h"

#include "graphics/hooks.h"
#include "graphics/pages.h"
#include "graphics/painting.h"
#include "graphics/state.h"
#include "graphics/view.h"
#include "graphics/window_state.h"
#include "script/builtin_table.h"
#include "script/runner.h"

namespace kurvo {

GraphicsHooks graphicsHooks;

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
  // The exchange takes the mark down before the clearing starts, so a mark set while clearView
  // runs stays for the next call.
  if (windowState.clearMark.exchange(false)) clearView();
}

}  // namespace

void registerBuiltins(std::span<const NamedBuiltin> rows) {
  for (const NamedBuiltin& row : rows) setBuiltinFunction(row.name, row.function);
}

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

void releaseGraphics() {
  // Held to the end, so that code drawing under the same lock cannot meet a half-released state.
  DrawingLock lock;
  clearLists();
  freeDisplayList(currentState.path);
  freeDisplayList(currentState.clipPath);
  // A saved state owns its path and clip path, so both have to be freed before the slot is
  // overwritten.
  while (stateStack.depth > 0) {
    GraphicsState& saved = stateStack.saved[--stateStack.depth];
    freeDisplayList(saved.path);
    freeDisplayList(saved.clipPath);
    saved = GraphicsState{};
  }
  currentState = GraphicsState{};
  updateInverse();
  freeDisplayList(windowState.markerList);
  for (DashSlot& slot : dashTable) slot = DashSlot{};
  drawingDashSlot = 0;
  windowState.readoutAxes = nullptr;
  windowState.clientBox = ClientBox{};
  windowState.clearMark = false;
  windowState.stopRequest = false;
  clearWindowToggles();
  viewMapping = defaultView();
}

}  // namespace kurvo
