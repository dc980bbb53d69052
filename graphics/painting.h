// Painting: moving the current path into the pending list with the line
// attributes of the state, the dash table, the clipping of segments
// against the view, fill groups and device clips.
#pragma once

#include <cstdint>

#include "graphics/display_list.h"
#include "graphics/geometry.h"

namespace kurvo {

class Backend;
class LineItem;

// --- Dash patterns -----------------------------------------------------------------

inline constexpr int kDashSlots = 10;
inline constexpr int kDashElements = 32;
// Dash elements shorter than this (but not 0) are held to it, so that no
// segment breaks into millions of pieces.
inline constexpr double kDashFloor = 0.001;

struct DashSlot {
  uint8_t count = 0;  // 0: free
  double phase = 0;   // page units, advanced by every dashed piece drawn
  double elements[kDashElements] = {};
};

// Slot 0 is solid.  The slots live as long as the program; they are read
// and written under drawingMutex.
extern DashSlot dashTable[kDashSlots];
// The slot that option items last selected while drawing (pattoff applies
// to it).
extern int drawingDashSlot;

// --- Painting operators --------------------------------------------------------------

// Maps the path to page coordinates with the state's line attributes and
// moves it to pendingList.
void strokePath();
// The built-ins' bodies.
void fillPath();
void clipPath();

// Paints a clip item holding a copy of `clip` (empty: no clip), so that
// drawing the display list establishes that clip there, whatever the
// current path holds or becomes.
void paintClipItem(const DisplayList& clip);

// Marks the current subpath closed and adds a closing segment when its
// start and the current point differ by more than half a device unit.
void closeCurrentSubpath();

// --- Drawing ---------------------------------------------------------------------

enum class FillMode { Draw, Erase };
// Fills `node` with the following fill-flagged nodes of its colour as one
// area; returns the node after the group (null at the list's end).  Erasing
// groups only nodes that are to be erased and fills them white.
DisplayNode* fillGroup(const DisplayList& list, DisplayNode* node, FillMode mode);
// The member of `member`'s fill group that follows it, or null at the group's end.
DisplayNode* nextFillMember(const DisplayList& list, const DisplayNode* member, FillMode mode);
// Intersects the device clip with the path, by the fill rule the clip was
// taken with (held in its items' style).
void applyClipPath(const DisplayList& path);
void resetDeviceClip();
// Whether no clip path was applied to the device since its clip was last reset.
bool deviceClipIsReset();
// While it lives, highlights (blinks, markers) reach the whole device
// whatever clip the picture left in force; that clip is back afterwards.
class UnclippedHighlights {
 public:
  UnclippedHighlights();
  ~UnclippedHighlights();
  UnclippedHighlights(const UnclippedHighlights&) = delete;
  UnclippedHighlights& operator=(const UnclippedHighlights&) = delete;

 private:
  Backend& device_;
};
// Whether the screen's hit grid records what is drawn now (screen output,
// and not while a clip path is emitted).
bool hitRecordingOn();

// How a segment lies against the view window: 0 inside, 1 start outside,
// 2 end outside, 3 both outside (may cross), 4 both beyond the same edge.
int outcode(PagePoint a, PagePoint b);

// Draws one line item (solid, stub or dashed) through the back end.
void drawLineItem(const LineItem& line);

}  // namespace kurvo
