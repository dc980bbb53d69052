/*
 * Turns the current path of the graphics state into display items for pendingList, and sends fill
 * groups and clip paths to the drawing back end. Stroking and filling change the path's own items
 * to page coordinates, write the line attributes into them and splice them over, so the nodes move
 * and are not copied. Clipping keeps the path in the state and queues a transformed copy of it.
 * The style field means a dash slot on a stroked item but the fill rule on a filled item or a
 * piece of a clip, and fillGroup and applyClipPath read it back that way.
 */
#include "graphics/painting.h"

#include <new>

#include "graphics/backend/backend.h"
#include "graphics/items.h"
#include "graphics/pages.h"
#include "graphics/state.h"
#include "graphics/view.h"
#include "graphics/window_state.h"
#include "script/builtins.h"
#include "script/errors.h"

namespace kurvo {

DashSlot dashTable[kDashSlots];
int drawingDashSlot = 0;

namespace {

// Set while a clip path is emitted: the hit grid records nothing then.
bool emittingClip = false;
// Whether the device draws unclipped (selecting a device resets its clip); a
// device that draws nothing has no clip to keep.
bool deviceClipReset = true;

// The codes, colour, style and width of a stroked node; a closed subpath's
// last segment gets the stub that makes the device join the closing vertex
// (with whatever join is in force), which is returned so that the walk
// passes it.
DisplayNode* strokeCodes(DisplayNode* n, DisplayNode* subpathFirst) {
  GraphicsState& s = currentState;
  DisplayItem* item = n->item;
  DisplayNode* next = s.path.after(n);
  DisplayNode* last = n;
  // The end code depends on what follows: a joined successor gives a join, an open end a cap, and
  // the last segment of a closed subpath a join plus the stub. A closed triangle of three segments
  // thus becomes four nodes.
  if (next && next->joined) {
    item->endCode = s.lineJoin;
  } else if (!n->closed) {
    item->endCode = s.lineCap;
  } else {
    item->endCode = s.lineJoin;
    // strokePath has already transformed the first segment, even when it is n itself, so the clone
    // is in page coordinates. Its line attributes may not have been written yet, so they are set
    // here.
    DisplayItem* stub = subpathFirst->item->clone();
    if (!stub) raiseError(ERR_OUT_OF_MEMORY);
    stub->colour = int8_t(s.lineColour);
    stub->startCode = s.lineJoin;
    stub->endCode = s.lineCap;
    stub->style = -1;
    stub->dashCap = s.lineCap;
    stub->width = s.lineWidth;
    last = insertAfter(s.path, n, stub, nodeFieldsNow(true));
    if (!last) {
      freeItem(stub);
      raiseError(ERR_OUT_OF_MEMORY);
    }
  }
  item->colour = int8_t(s.lineColour);
  item->style = int8_t(s.lineStyle);
  item->dashCap = s.lineCap;
  item->width = s.lineWidth;
  return last;
}

}  // namespace

void strokePath() {
  GraphicsState& s = currentState;
  if (s.path.empty()) return;
  DisplayNode* subpathFirst = nullptr;
  for (DisplayNode* n = s.path.first(); n; n = s.path.after(n)) {
    DisplayItem* item = n->item;
    item->transform(s.ctm);
    bool opens = n == s.path.first() || !n->joined;
    if (opens) subpathFirst = n;
    if (n->fill)
      item->startCode = CODE_BUTT;
    else
      item->startCode = opens ? s.lineCap : s.lineJoin;
    // Going on from the returned node passes an inserted stub, which would otherwise be
    // transformed a second time and lose its style of -1.
    n = strokeCodes(n, subpathFirst);
  }
  spliceLists(pendingList, s.path);
}

void closeCurrentSubpath() {
  GraphicsState& s = currentState;
  // The path must not be empty, because newest is followed at once. The walk back ends at the
  // first node that is not joined or at the head of the list, so earlier subpaths keep their
  // flags.
  DisplayNode* n = s.path.newest;
  n->closed = 1;
  while (n->joined && n != s.path.first()) {
    n = n->prev;
    n->closed = 1;
  }
  if (differByHalfDeviceUnit(s.subpathStart, s.currentPoint)) {
    auto* closing = new LineItem(s.currentPoint, s.subpathStart);
    appendToPath(closing, s.subpathOpen)->closed = 1;
  }
}

void fillPath() {
  GraphicsState& s = currentState;
  if (!s.hasCurrentPoint) raiseError(ERR_NO_CURRENT_POINT);
  if (!s.path.empty() && !s.path.newest->closed) closeCurrentSubpath();
  for (DisplayNode* n = s.path.first(); n; n = s.path.after(n)) {
    DisplayItem* item = n->item;
    item->transform(s.ctm);
    item->colour = int8_t(s.lineColour);
    item->startCode = item->endCode = CODE_BUTT;
    item->style = int8_t(s.fillRule);
    n->fill = 1;
  }
  spliceLists(pendingList, s.path);
  // The path has moved to pendingList, so a lineto that follows must fail until something sets a
  // current point again.
  s.hasCurrentPoint = 0;
  s.autoPaint = 1;
}

void clipPath() {
  GraphicsState& s = currentState;
  if (s.path.empty()) raiseError(ERR_NO_CURRENT_PATH);
  if (!s.path.newest->closed) closeCurrentSubpath();
  // The clip keeps the fill rule it was taken with.
  for (DisplayNode* n = s.path.first(); n; n = s.path.after(n)) n->item->style = int8_t(s.fillRule);
  // The old clip is freed before its list is overwritten, and s.path is emptied after the handover
  // so that the nodes have one owner; otherwise newpath would free the clip's nodes.
  freeDisplayList(s.clipPath);
  s.clipPath = s.path;
  s.path = {};
  s.subpathOpen = 0;
  s.hasCurrentPoint = 0;
  paintClipItem(s.clipPath);
}

void paintClipItem(const DisplayList& clip) {
  GraphicsState& s = currentState;
  DisplayList copy;
  if (!copyDisplayList(clip, copy)) raiseError(ERR_OUT_OF_MEMORY);
  auto* item = new (std::nothrow) ClipItem(copy);
  // Until the item exists the copy has to be freed by itself; after that, freeing the item is
  // enough.
  if (!item) {
    freeDisplayList(copy);
    raiseError(ERR_OUT_OF_MEMORY);
  }
  item->transform(s.ctm);
  item->startCode = item->endCode = s.lineCap;
  item->colour = int8_t(s.lineColour);
  item->style = int8_t(s.lineStyle);
  item->width = s.lineWidth;
  if (!appendNode(pendingList, item, nodeFieldsNow(s.subpathOpen))) {
    freeItem(item);
    raiseError(ERR_OUT_OF_MEMORY);
  }
}

DisplayNode* nextFillMember(const DisplayList& list, const DisplayNode* member, FillMode mode) {
  DisplayNode* next = list.after(member);
  if (!next || next == list.newest || !next->fill || next->item->colour != member->item->colour)
    return nullptr;
  // Erasing stops at the first node not in state 3, so that a kept fill of the same colour is not
  // painted over along with its discarded neighbours.
  if (mode == FillMode::Erase && next->state() != STATE_TO_ERASE) return nullptr;
  return next;
}

DisplayNode* fillGroup(const DisplayList& list, DisplayNode* node, FillMode mode) {
  int colour = node->item->colour;
  bool erasing = mode == FillMode::Erase;
  auto nextMember = [&](DisplayNode* m) { return nextFillMember(list, m, mode); };
  // Colour -1 paints nothing, but the group is still walked to its end so that the caller goes on
  // after it and not in its middle.
  if (colour == -1) {
    DisplayNode* m = node;
    while (DisplayNode* next = nextMember(m)) {
      if (!erasing) next->setState(STATE_DRAWN);
      m = next;
    }
    return list.after(m);
  }
  Backend& device = drawingBackend();
  int paint = erasing ? 7 : colour;
  // The first member's rule serves the whole area, as the device fills all members in one call.
  FillRule rule = node->item->style == 1 ? FILL_EVEN_ODD : FILL_WINDING;
  device.beginFillGroup(paint);
  device.markNewSubpath();
  DisplayNode* m = node;
  while (true) {
    // Each member is its own in the hit grid (erasing leaves none).
    if (!erasing) device.setCurrentItem(m->item);
    m->item->emitPath();
    if (!erasing) m->setState(STATE_DRAWN);
    DisplayNode* next = nextMember(m);
    if (!next) break;
    if (!next->joined) device.markNewSubpath();
    m = next;
  }
  device.endFillGroup(paint, rule);
  return list.after(m);
}

void applyClipPath(const DisplayList& path) {
  DrawingLock lock;
  Backend& device = drawingBackend();
  emittingClip = true;
  device.beginClipPath();
  // The first piece starts a subpath also when it continues from a current
  // point that an earlier path left.
  device.markNewSubpath();
  for (DisplayNode* n = path.first(); n; n = path.after(n)) {
    if (!n->joined) device.markNewSubpath();
    n->item->emitPath();
  }
  bool evenOdd = !path.empty() && path.first()->item->style == 1;
  device.endClipPath(evenOdd ? FILL_EVEN_ODD : FILL_WINDING);
  emittingClip = false;
  // A device that draws nothing, such as the one used for tracing dashes, must not change the
  // flag, which describes the clip of the real device.
  if (!device.drawsNothing()) deviceClipReset = false;
}

void resetDeviceClip() {
  DrawingLock lock;
  Backend& device = drawingBackend();
  device.resetClip();
  if (!device.drawsNothing()) deviceClipReset = true;
}

bool deviceClipIsReset() { return deviceClipReset; }

// The back end is held by reference, so the destructor restores the clip on the same device even
// if another one was selected meanwhile.
UnclippedHighlights::UnclippedHighlights() : device_(drawingBackend()) { device_.liftClip(); }

UnclippedHighlights::~UnclippedHighlights() { device_.restoreClip(); }

bool hitRecordingOn() { return currentState.outputMode == OUTPUT_SCREEN && !emittingClip; }

}  // namespace kurvo
