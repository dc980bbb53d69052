#include "graphics/pages.h"

#include <new>
#include <thread>

#include "graphics/backend/backend.h"
#include "graphics/drawing_observer.h"
#include "graphics/hooks.h"
#include "graphics/items.h"
#include "graphics/pages_redraw.h"
#include "graphics/painting.h"
#include "graphics/state.h"
#include "graphics/window_state.h"
#include "script/builtins.h"
#include "script/errors.h"
#include "script/lexer.h"
#include "script/values.h"
#include "text/settings.h"

namespace kurvo {

DisplayList pendingList;
DisplayList displayedList;
DisplayNode* resumeNode = nullptr;

namespace {

int runEndLine() {
  DisplayNode* shown = displayedList.newest;
  if (shown) return shown->kind() == KIND_RUN_END ? shown->line : shown->line + 1;
  return pendingList.newest ? pendingList.newest->line + 1 : 1;
}

}  // namespace

void markRun(int end) {
  // Markers belong to no line's drawing: their ordinal is 0 (the line item
  // count at the start of a run is what the previous run left).
  NodeFields f;
  f.callLine = callerSourceLine();
  f.kind = end ? KIND_RUN_END : KIND_RUN_START;
  if (end) {
    DrawingLock lock;
    f.line = runEndLine();
  }
  auto* marker = new (std::nothrow) MarkerItem;
  if (!marker || !appendNode(pendingList, marker, f)) {
    delete marker;
    raiseError(ERR_OUT_OF_MEMORY);
  }
}

namespace {

// Erases the drawn strokes whose dash pattern now starts elsewhere, to be
// drawn again (unclipped, as the erase of discarded items).
void eraseKept(std::span<DisplayNode* const> nodes) {
  if (nodes.empty()) return;
  drawingBackend().setCurrentItem(nullptr);
  resetDeviceClip();
  for (DisplayNode* n : nodes)
    if (n->item->colour != -1) eraseItem(*n->item);  // an invisible one left nothing
}

// The merge of a run into the picture, what it discards erased and what the
// erase may have wiped marked to be drawn again.
void mergeRunAndErase() {
  bool drawn = !drawingBackend().drawsNothing() && &drawingBackend() == &screenBackend();
  DashStarts dashes = drawn ? dashStartsOf(displayedList) : DashStarts{};
  mergeRun();
  std::vector<DisplayNode*> dashedAnew = strokesDashedAnew(displayedList, dashes);
  eraseDiscarded(pendingList);
  eraseKept(dashedAnew);
  if (drawn) markOverlappedForRedraw(displayedList, pendingList, dashedAnew);
  freeDisplayList(pendingList);
}

}  // namespace

void flushPage() {
  DrawingLock lock;
  ++windowState.pictureGeneration;
  windowState.mainLine = mainCallLine();
  if (!displayedList.empty()) {
    if (settingValue(&Settings::inc_update) != 0 && !pendingList.empty()) {
      mergeRunAndErase();
    } else {
      spliceLists(displayedList, pendingList);
    }
  } else if (!pendingList.empty()) {
    displayedList = pendingList;
    pendingList = {};
    resumeNode = nullptr;
  }
  drawPending();
  publishReadout();
}

namespace {

// Tells the observer, about every kProgressInterval, that more was drawn.
class DrawingProgress {
 public:
  void step() {
    if (++steps_ % 64 != 0) return;
    DrawingObserver* observer = drawingObserver();
    if (!observer) return;
    auto now = std::chrono::steady_clock::now();
    if (now - last_ < kProgressInterval) return;
    last_ = now;
    observer->drawingProgress();
  }

 private:
  unsigned steps_ = 0;
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// The clip of each place in the displayed list, as the walk passes its clip
// items: an item drawn again gets the clip in force where it stands, also when
// the clip items before it were drawn in an earlier pass, and whatever clip the
// device was left with.
class ClipOfPlace {
 public:
  ClipOfPlace() : onDevice_(nullptr), known_(deviceClipIsReset()) {}

  // A node the walk passes without drawing it.
  void pass(const DisplayNode& node) {
    if (node.item->itemClass() == ItemClass::Clip) wanted_ = node.item;
  }
  // Before a node is drawn: a clip item draws its clip itself, another
  // item is given the clip of its place.
  void beforeDrawing(const DisplayNode& node) {
    switch (node.item->itemClass()) {
      case ItemClass::Clip:
        wanted_ = onDevice_ = node.item;
        known_ = true;
        break;
      case ItemClass::Marker:
      case ItemClass::Option:
        break;
      default:
        establish();
    }
  }
  // The device keeps the clip of the list's end, as after a whole drawing.
  void establish() {
    if (known_ && onDevice_ == wanted_) return;
    if (wanted_)
      wanted_->draw();
    else
      resetDeviceClip();
    onDevice_ = wanted_;
    known_ = true;
  }

 private:
  DisplayItem* wanted_ = nullptr;  // null: no clip
  DisplayItem* onDevice_;
  bool known_;
};

// An axes frame passed is the one that the data plots after it clip to, as
// when it is drawn.
void noteFramePassed(const DisplayNode& node) {
  if (node.item->itemClass() == ItemClass::AxesFrame && graphicsHooks.axesDrawn)
    graphicsHooks.axesDrawn(static_cast<const AxesFrameItem&>(*node.item));
}

// What drawing a node that the walk passes would leave for the items after
// it: an option change (the dash slot and phase), and the phase that a
// dashed stroke moves on, traced on a device that draws nothing.  So an item
// drawn again is dashed as in a whole drawing.
void replayPassed(const DisplayNode& node) {
  if (node.item->itemClass() == ItemClass::Option) {
    node.item->draw();
  } else if (movesDashPhase(node) && &drawingBackend() == &screenBackend()) {
    traceOnNothing(node);
  } else {
    noteFramePassed(node);
  }
}

void markDrawn(DisplayList& list) {
  for (DisplayNode* n = list.first(); n; n = list.after(n))
    if (n->state() == STATE_TO_DRAW) n->setState(STATE_DRAWN);
}

void tellHighlightChanged() {
  if (DrawingObserver* observer = drawingObserver()) observer->highlightChanged();
}

}  // namespace

void drawPending() {
  DrawingLock lock;
  windowState.stopRequest = false;
  Backend& device = drawingBackend();
  DrawingProgress progress;
  // Without a window (a batch run) the items are only marked drawn: a
  // million points drawn on nothing take as long as drawn on a file.
  if (device.drawsNothing()) markDrawn(displayedList);
  ClipOfPlace clip;
  DisplayNode* n = device.drawsNothing() ? nullptr : displayedList.first();
  for (; n && !windowState.stopRequest; progress.step()) {
    if (n->state() != STATE_TO_DRAW) {
      clip.pass(*n);
      replayPassed(*n);
      n = displayedList.after(n);
      continue;
    }
    n->setState(STATE_DRAWN);
    clip.beforeDrawing(*n);
    device.setCurrentItem(n->item);
    if (n->fill) {
      n = fillGroup(displayedList, n, FillMode::Draw);
    } else {
      n->item->draw();
      n = displayedList.after(n);
    }
  }
  device.setCurrentItem(nullptr);
  if (!n && !device.drawsNothing()) clip.establish();
  if (currentState.outputMode != OUTPUT_SCREEN) {
    setAllStates(STATE_TO_DRAW);
    windowState.clearMark = true;
  } else {
    windowState.clearMark = false;
  }
}

void eraseItem(DisplayItem& item) {
  auto colour = item.colour;
  auto style = item.style;
  item.colour = 7;
  if (item.style > 0) item.style = 0;
  item.draw();
  item.colour = colour;
  item.style = style;
}

void eraseDiscarded(DisplayList& list) {
  DrawingLock lock;
  drawingBackend().setCurrentItem(nullptr);
  bool unclipped = false;
  for (DisplayNode* n = list.first(); n;) {
    DisplayItem* item = n->item;
    // Never-drawn invisible items have nothing to erase; a data plot is
    // erased within the frame before it.
    if (n->state() != STATE_TO_ERASE || item->colour == -1) {
      noteFramePassed(*n);
      n = list.after(n);
      continue;
    }
    // Erased whole, whatever clip it was drawn under: what the erase wipes
    // beyond its pixels is drawn again with the kept items it meets.
    if (!unclipped) resetDeviceClip();
    unclipped = true;
    if (n->fill) {
      n = fillGroup(list, n, FillMode::Erase);
    } else {
      eraseItem(*item);
      n = list.after(n);
    }
  }
}

namespace {

void highlightNodesOfLine(int line, int mainLine) {
  for (DisplayNode* n = displayedList.first(); n; n = displayedList.after(n)) {
    bool calledFrom = n->callLine == line && n->callLine != mainLine;
    if (n->line == line || calledFrom) n->item->highlight(8);
  }
}

// Draws the blink's highlight (exclusive-or: drawing it again removes it).
void drawBlink(const Blink& blink) {
  UnclippedHighlights unclipped;
  if (blink.item)
    blink.item->highlight(8);
  else
    highlightNodesOfLine(blink.line, windowState.mainLine);
  tellHighlightChanged();
}

Blink beginBlink(Blink blink) {
  TimedDrawingLock lock;
  if (!lock.owns()) return {};
  removeMarkers();
  blink.generation = windowState.pictureGeneration;
  blink.shown = true;
  drawBlink(blink);
  return blink;
}

}  // namespace

Blink beginItemBlink(const DisplayItem* item) {
  Blink blink;
  blink.item = item;
  return item ? beginBlink(blink) : Blink{};
}

Blink beginLineBlink(int line) {
  Blink blink;
  blink.line = line;
  return beginBlink(blink);
}

void endBlink(const Blink& blink) {
  if (!blink.shown) return;
  DrawingLock lock;
  // A picture changed or drawn anew meanwhile took the highlight with it.
  if (windowState.pictureGeneration == blink.generation) drawBlink(blink);
}

void highlightItem(const DisplayItem* item) {
  Blink blink = beginItemBlink(item);
  if (!blink.shown) return;
  std::this_thread::sleep_for(kBlinkTime);
  endBlink(blink);
}

void highlightLine(int line) {
  Blink blink = beginLineBlink(line);
  if (!blink.shown) return;
  std::this_thread::sleep_for(kBlinkTime);
  endBlink(blink);
}

void clearLists() {
  DrawingLock lock;
  ++windowState.pictureGeneration;
  freeDisplayList(displayedList);
  freeDisplayList(pendingList);
  resumeNode = nullptr;
  windowState.clearMark = true;
  screenBackend().clearHitGrid();
}

void setAllStates(NodeState state) {
  DrawingLock lock;
  ++windowState.pictureGeneration;
  for (DisplayNode* n = displayedList.first(); n; n = displayedList.after(n)) n->setState(state);
}

int mainCallLine() {
  FunctionRecord* main = variables.functions.find(nameHash("main"));
  return main && main->definitionLine ? main->definitionLine->number : 0;
}

}  // namespace kurvo
