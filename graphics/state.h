// The graphics state that every graphics and plotting built-in reads and
// changes, the stack behind gsave and grestore, and the CTM operations.
#pragma once

#include <cstdint>

#include "graphics/display_list.h"
#include "graphics/geometry.h"

namespace kurvo {

// Values of outputMode.
enum OutputMode : uint8_t {
  OUTPUT_SCREEN = 0,
  OUTPUT_PRINTER = 7,
  OUTPUT_POSTSCRIPT = 8,
};

struct GraphicsState {
  uint8_t lineCap = 0;
  uint8_t lineJoin = 3;
  uint8_t hasCurrentPoint = 0;
  uint8_t fillRule = 0;
  uint8_t subpathOpen = 0;
  uint8_t outputMode = OUTPUT_SCREEN;
  uint8_t font = 0;
  uint8_t lineStyle = 0;  // dash slot in use, 0 solid
  uint8_t curSymbol = 9;
  uint8_t plotType = 0;
  uint8_t axesClip = 0;
  uint8_t pageRot = 0;
  uint8_t axesType = 0x11;
  uint8_t axesCoords = 0;
  uint8_t scaleAll = 0;
  uint8_t autoPaint = 1;
  int32_t lineColour = 0;
  int32_t flatness = 1;
  DisplayItem* currentAxes = nullptr;  // not owned
  DisplayList path;                    // owned, user coordinates
  DisplayList clipPath;                // owned, user coordinates
  Matrix ctm;
  Matrix textMatrix{0.35, 0, 0, -0.35, 0, 0};
  float scriptShift = 0.7f;
  float scriptScale = 0.5f;
  double rotationSum = 0;
  PagePoint currentPoint;
  PagePoint previousPoint;
  PagePoint subpathStart;
  double miterLimit = 10.0;
  double fontDir = 0;  // stored negated
  double fontAspect = 2.0;
  double fontSize = 0.35;
  double symMult = 1.0;
  double lineWidth = 0.05;
  double tickLength = 0.3;
  double labelMarg = 0.5;  // stored plus 0.5
  double tickLMarg = 0;
  double fontSpace = 0;
  double xShift = 0, yShift = 0;
  double xMult = 1.0, yMult = 1.0;
  double xRange[2] = {-1e307, 1e307};
  double yRange[2] = {-1e307, 1e307};
};

// The live state.  Written by the thread that runs scripts; the fields the
// drawing reads (caps, joins, fill rule, flatness, outputMode) change under
// drawingMutex.
extern GraphicsState currentState;
// Maps page coordinates back to user coordinates; kept by updateInverse.
extern Matrix inverseCtm;

inline constexpr int kStateStackSize = 31;
// The saved states behind gsave; they outlive runs.
struct StateStack {
  GraphicsState saved[kStateStackSize];
  int depth = 0;
};
extern StateStack stateStack;

void updateInverse();
void rotateCtm(double degrees);

// Pushes a copy of the state with its own copies of path and clip path
// (error 42 with 31 copies held, 26 when memory runs out).
void saveGraphicsState();
// Pops the last copy into the state (error 43 when there is none) and
// re-establishes its clip path.
void restoreGraphicsState();
// A fresh default state; the stack stays.
void resetGraphics();
// The built-in reset: resetGraphics, and a clip in force leaves the picture
// too.
void resetInScript();
// The reset at the start of every run: resetGraphics, and with inc_update
// off both display lists go and the window is marked for clearing.
void perRunReset();

// Clears every reference to a frame that is being freed: the current axes
// of the live and the saved states and the read-out axes.
void forgetAxes(const DisplayItem* item);
// Points every such reference at `to` instead of `from` (the merge keeps
// the displayed twin of a frame that the new run made again).
void replaceAxes(const DisplayItem* from, DisplayItem* to);

// Node fields for an item appended now: the interpreter's line numbers and
// the next item index of the line.
NodeFields nodeFieldsNow(bool joined, NodeKind kind = KIND_ITEM);
// Appends an item to the current path (error 26 when memory runs out; the
// item is freed then).
DisplayNode* appendToPath(DisplayItem* item, bool joined, NodeKind kind = KIND_ITEM);

}  // namespace kurvo
