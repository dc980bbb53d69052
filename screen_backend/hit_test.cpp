#include "screen_backend/hit_test.h"

#include "graphics/items.h"
#include "graphics/pages.h"
#include "graphics/window_state.h"

namespace kurvo {

namespace {

// The displayed node holding `item`.  The grid's reference is only compared,
// never followed, until a node confirms that the item still exists.
DisplayNode* displayedNodeOf(const DisplayItem* item) {
  for (DisplayNode* n = displayedList.first(); n; n = displayedList.after(n))
    if (n->item == item) return n;
  return nullptr;
}

bool carriesAxes(DisplayItem& item) {
  AxesPart* axes = item.axesPart();
  return axes && axes->marker == AXES_MARKER;
}

}  // namespace

Hit findHit(const ScreenBackend& screen, int32_t x, int32_t y) {
  DrawingLock lock;
  const DisplayItem* hit = screen.hitGrid().at(x, y);
  DisplayNode* node = hit ? displayedNodeOf(hit) : nullptr;
  if (!node) return {};
  if (carriesAxes(*node->item)) windowState.readoutAxes = node->item;
  return {node->item, node->callLine == windowState.mainLine ? node->line : node->callLine};
}

int hitTest(const ScreenBackend& screen, int32_t x, int32_t y) {
  Hit hit = findHit(screen, x, y);
  if (hit.item) highlightItem(hit.item);
  return hit.line;
}

}  // namespace kurvo
