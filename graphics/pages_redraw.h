// Drawing again what an incremental update's erase may have wiped: the kept
// items that meet the erased items, and those drawn over them in turn, so
// that the picture equals a full drawing of the displayed list.
#pragma once

#include "graphics/display_list.h"

namespace kurvo {

// Whether the item draws lines or areas of its own (not a run marker, a clip
// or an option change).
bool drawsPieces(const DisplayItem& item);

// Marks for drawing (state 2) every node of `displayed` that meets a node of
// `erased` in state 3, or a node of another colour before it that is to be
// drawn; a fill group is marked whole.  Items are compared by their boxes on
// the device, on a grid of small cells.
void markOverlappedForRedraw(DisplayList& displayed, const DisplayList& erased);

}  // namespace kurvo
