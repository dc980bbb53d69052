// The run's pending list, the displayed picture, and handing one to the
// other: run markers, flushing a page (merging a new run into the old
// picture), drawing what is pending, erasing what was discarded, and the
// highlights that lead from the picture back to the script.
#pragma once

#include <chrono>

#include "graphics/display_list.h"

namespace kurvo {

// What the running script has painted since the last flush (script thread).
extern DisplayList pendingList;
// What the plot window shows (under drawingMutex).
extern DisplayList displayedList;
// A node of displayedList at which a merge continues after an intermediate
// showpage (under drawingMutex).
extern DisplayNode* resumeNode;

// Appends a run start (0) or run end (1) marker to pendingList.
void markRun(int end);
// Hands pendingList to displayedList (merging with inc_update set) and
// draws what is pending.
void flushPage();
// Draws every displayed node in state 2 on the drawing device.
void drawPending();
// Draws the item (not a fill) in the background colour, solid; it keeps its
// colour and style.
void eraseItem(DisplayItem& item);
// Draws every node of `list` in state 3 in the background colour.
void eraseDiscarded(DisplayList& list);
// Merges pendingList into displayedList (both non-empty).
void mergeRun();

// 1 identical, 2 same place but changed, 0 same line but another call or
// ordinal, 3 old before new, 4 new before old.
int compareNodes(const DisplayNode* old, const DisplayNode* fresh);

// How long a highlight stays before it is drawn again (which removes it).
inline constexpr std::chrono::milliseconds kBlinkTime{300};

// A blink in two halves, each under drawingMutex, the wait between them
// outside it: the first draws the highlight of an item or of every item
// drawn by a source line, the second removes it again unless the picture
// was changed or drawn anew meanwhile.
struct Blink {
  const DisplayItem* item = nullptr;
  int line = 0;
  uint64_t generation = 0;
  bool shown = false;  // false when the drawing lock was not had in time
};
Blink beginItemBlink(const DisplayItem* item);
Blink beginLineBlink(int line);
void endBlink(const Blink& blink);
// Both halves with kBlinkTime between them, on the calling thread.
void highlightItem(const DisplayItem* item);
void highlightLine(int line);

// Frees both lists, marks the window for clearing and empties the hit grid.
void clearLists();
void setAllStates(NodeState state);

// The source line of `main`'s definition (the call line of code in main),
// or 0 when no program is loaded.
int mainCallLine();

}  // namespace kurvo
