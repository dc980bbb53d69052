/*
 * Keeps the live graphics state, its stack of saved copies and the inverse of its ctm. Both paths
 * in a state are owned lists, so saving copies them deeply and restoring hands the saved lists
 * back. The current axes are only pointers, which have to be redirected or cleared when a frame is
 * copied, replaced or freed. Code that changes the ctm has to call updateInverse afterwards.
 */
#include "graphics/state.h"

#include <new>

#include "graphics/items.h"
#include "graphics/pages.h"
#include "graphics/painting.h"
#include "graphics/window_state.h"
#include "script/builtins.h"
#include "script/errors.h"
#include "script/runner.h"
#include "text/settings.h"

namespace kurvo {

GraphicsState currentState;
Matrix inverseCtm;
StateStack stateStack;

void updateInverse() { invertMatrix(currentState.ctm, inverseCtm); }

void rotateCtm(double degrees) {
  rotateMatrix(currentState.ctm, degrees);
  // The sum is not reduced to one turn: 270 and then 180 gives 450.
  currentState.rotationSum += degrees;
  updateInverse();
}

namespace {

// The copy's current axes follow the frame into the copied path.
void followAxesIntoCopy(const DisplayList& path, const DisplayList& copy, GraphicsState& saved) {
  // Both lists have the same order, so walking them in step pairs a node with its copy. Without
  // this the saved state would point at a frame that goes away with the live path. Axes outside
  // the path keep their pointer.
  for (DisplayNode *n = path.first(), *c = copy.first(); n && c;
       n = path.after(n), c = copy.after(c))
    if (n->item == saved.currentAxes) saved.currentAxes = c->item;
}

void freePaths(GraphicsState& state) {
  freeDisplayList(state.path);
  freeDisplayList(state.clipPath);
}

}  // namespace

void saveGraphicsState() {
  // Depth 30 still fills the last slot; depth 31 is refused before anything is copied.
  if (stateStack.depth > kStateStackSize - 1) raiseError(ERR_STACK_OVERFLOW);
  GraphicsState copy = currentState;
  // The struct copy still refers to the live lists, so both start again empty before the deep
  // copy.
  copy.path = {};
  copy.clipPath = {};
  if (!copyDisplayList(currentState.path, copy.path)) raiseError(ERR_OUT_OF_MEMORY);
  if (!copyDisplayList(currentState.clipPath, copy.clipPath)) {
    freeDisplayList(copy.path);
    raiseError(ERR_OUT_OF_MEMORY);
  }
  followAxesIntoCopy(currentState.path, copy.path, copy);
  stateStack.saved[stateStack.depth++] = copy;
}

void restoreGraphicsState() {
  if (stateStack.depth == 0) raiseError(ERR_STACK_UNDERFLOW);
  DrawingLock lock;
  // Read before the paths are freed, since dropping a clip has to reach the picture too.
  bool hadClip = !currentState.clipPath.empty();
  freePaths(currentState);
  GraphicsState& top = stateStack.saved[--stateStack.depth];
  currentState = top;
  top = GraphicsState{};  // the lists belong to the live state now
  resetDeviceClip();
  if (!currentState.clipPath.empty()) applyClipPath(currentState.clipPath);
  // The picture takes the restored clip (or none) from here on.
  if (hadClip || !currentState.clipPath.empty()) paintClipItem(currentState.clipPath);
  updateInverse();
}

void resetGraphics() {
  DrawingLock lock;
  freePaths(currentState);
  currentState = GraphicsState{};
  resetDeviceClip();
  windowState.readoutAxes = nullptr;
  updateInverse();
  clearWindowToggles();
}

void resetInScript() {
  bool hadClip = !currentState.clipPath.empty();
  resetGraphics();
  // The picture drops the clip from here on, as the state did.
  if (hadClip) paintClipItem({});
}

void perRunReset() {
  resetGraphics();
  if (settingValue(&Settings::inc_update) == 0) clearLists();
  if (settingValue(&Settings::always_load) != 0 && runnerHooks.setAlwaysLoad)
    runnerHooks.setAlwaysLoad(true);
}

namespace {

template <class F>
void forEachAxesReference(F f) {
  f(currentState.currentAxes);
  for (int i = 0; i < stateStack.depth; ++i) f(stateStack.saved[i].currentAxes);
  DrawingLock lock;
  f(windowState.readoutAxes);
}

}  // namespace

void forgetAxes(const DisplayItem* item) {
  forEachAxesReference([item](DisplayItem*& ref) {
    if (ref == item) ref = nullptr;
  });
}

void replaceAxes(const DisplayItem* from, DisplayItem* to) {
  forEachAxesReference([from, to](DisplayItem*& ref) {
    if (ref == from) ref = to;
  });
}

NodeFields nodeFieldsNow(bool joined, NodeKind kind) {
  NodeFields f;
  f.line = currentSourceLine();
  f.callLine = callerSourceLine();
  f.ordinal = takeLineItem();
  f.joined = joined;
  f.kind = kind;
  return f;
}

DisplayNode* appendToPath(DisplayItem* item, bool joined, NodeKind kind) {
  // A null item, such as a failed allocation, ends in the same error and takes no item index,
  // since nodeFieldsNow is skipped.
  DisplayNode* node =
      item ? appendNode(currentState.path, item, nodeFieldsNow(joined, kind)) : nullptr;
  if (!node) {
    freeItem(item);
    raiseError(ERR_OUT_OF_MEMORY);
  }
  return node;
}

}  // namespace kurvo
