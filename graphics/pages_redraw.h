// Drawing again what an incremental update's erase may have wiped: the kept
// items that meet the erased items, and those drawn over them in turn, so
// that the picture equals a full drawing of the displayed list.
#pragma once

#include <span>
#include <vector>

#include "graphics/display_list.h"

namespace kurvo {

// Whether the item draws lines or areas of its own (not a run marker, a clip
// or an option change).
bool drawsPieces(const DisplayItem& item);

// Whether drawing the node moves a dash pattern on.
bool movesDashPhase(const DisplayNode& node);
// Draws the node on a device that draws nothing, for what it leaves to the
// items after it: the dash slot and phase.
void traceOnNothing(const DisplayNode& node);

// Where the dash pattern of each dashed stroke of a list starts when the
// whole list is drawn, in the list's order.
struct DashStart {
  const DisplayNode* node;
  double phase;   // within the pattern
  double length;  // of the whole pattern
};
using DashStarts = std::vector<DashStart>;
DashStarts dashStartsOf(const DisplayList& list);
// The drawn dashed strokes of `list` that were there before (`before`, taken
// from the list then) and now start their pattern elsewhere: an edit changed
// a dashed stroke before them.
std::vector<DisplayNode*> strokesDashedAnew(const DisplayList& list, const DashStarts& before);

// Marks for drawing (state 2) every node of `displayed` that meets a node of
// `erased` in state 3 or one of `erasedKept` (kept nodes erased to be drawn
// again, marked themselves), or a node of another colour before it that is to
// be drawn; a fill group is marked whole.  Items are compared by their boxes
// on the device, on a grid of small cells.
void markOverlappedForRedraw(DisplayList& displayed, const DisplayList& erased,
                             std::span<DisplayNode* const> erasedKept = {});

}  // namespace kurvo
