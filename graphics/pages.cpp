#include "graphics/pages.h"

#include <new>
#include <thread>

#include "graphics/backend/backend.h"
#include "graphics/items.h"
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

void flushPage() {
  DrawingLock lock;
  if (!displayedList.empty()) {
    if (settingValue(&Settings::inc_update) != 0 && !pendingList.empty()) {
      mergeRun();
      eraseDiscarded(pendingList);
      freeDisplayList(pendingList);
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

void drawPending() {
  DrawingLock lock;
  windowState.stopRequest = false;
  Backend& device = drawingBackend();
  for (DisplayNode* n = displayedList.first(); n && !windowState.stopRequest;) {
    if (n->state() != STATE_TO_DRAW) {
      n = displayedList.after(n);
      continue;
    }
    n->setState(STATE_DRAWN);
    device.setCurrentItem(n->item);
    if (n->fill) {
      n = fillGroup(displayedList, n, FillMode::Draw);
    } else {
      n->item->draw();
      n = displayedList.after(n);
    }
  }
  device.setCurrentItem(nullptr);
  if (currentState.outputMode != OUTPUT_SCREEN) {
    setAllStates(STATE_TO_DRAW);
    windowState.clearMark = true;
  } else {
    windowState.clearMark = false;
  }
}

void eraseDiscarded(DisplayList& list) {
  DrawingLock lock;
  drawingBackend().setCurrentItem(nullptr);
  for (DisplayNode* n = list.first(); n;) {
    DisplayItem* item = n->item;
    // Never-drawn invisible items have nothing to erase.
    if (n->state() != STATE_TO_ERASE || item->colour == -1) {
      n = list.after(n);
    } else if (n->fill) {
      n = fillGroup(list, n, FillMode::Erase);
    } else {
      item->colour = 7;
      if (item->style > 0) item->style = 0;
      item->draw();
      n = list.after(n);
    }
  }
}

void highlightItem(const DisplayItem* item) {
  TimedDrawingLock lock;
  if (!lock.owns()) return;
  removeMarkers();
  item->highlight(8);
  std::this_thread::sleep_for(kBlinkTime);
  item->highlight(8);
}

namespace {

void highlightNodesOfLine(int line, int mainLine) {
  for (DisplayNode* n = displayedList.first(); n; n = displayedList.after(n)) {
    bool calledFrom = n->callLine == line && n->callLine != mainLine;
    if (n->line == line || calledFrom) n->item->highlight(8);
  }
}

}  // namespace

void highlightLine(int line) {
  TimedDrawingLock lock;
  if (!lock.owns()) return;
  removeMarkers();
  int mainLine = mainCallLine();
  highlightNodesOfLine(line, mainLine);
  std::this_thread::sleep_for(kBlinkTime);
  highlightNodesOfLine(line, mainLine);
}

void clearLists() {
  DrawingLock lock;
  freeDisplayList(displayedList);
  freeDisplayList(pendingList);
  resumeNode = nullptr;
  windowState.clearMark = true;
  screenBackend().clearHitGrid();
}

void setAllStates(NodeState state) {
  DrawingLock lock;
  for (DisplayNode* n = displayedList.first(); n; n = displayedList.after(n)) n->setState(state);
}

int mainCallLine() {
  FunctionRecord* main = variables.functions.find(nameHash("main"));
  return main && main->definitionLine ? main->definitionLine->number : 0;
}

}  // namespace kurvo
