// The editor frame's mouse clicks and scroll bars as editor key codes, and
// keeping the frame a whole number of character cells in size.
#pragma once

#include "plotwindow/key_sequence.h"
#include "plotwindow/scroll_bars.h"

namespace kurvo {

struct CellGeometry {
  int cellWidth = 8, cellHeight = 16;
  int clientWidth = 640, clientHeight = 400;
  // Text rows of the screen area (the status line is the row below them).
  int textRows() const { return clientHeight / cellHeight - 1; }
  int columns() const { return clientWidth / cellWidth; }
};

// The cell under a pixel of the client (y from the bottom), columns and rows
// from 1.
struct CellPosition {
  int column = 1, row = 1;
};
CellPosition cellAt(const CellGeometry& g, int x, int y);
// A window system's y (downwards from the client's top, where the first
// text row begins) as the y from the bottom that the pointer's cells use.
int yFromBottom(const CellGeometry& g, int yFromTop);

// A left click: the cursor moves to the cell (relative moves read before
// the end of the round), or a click on the status line or above the text
// opens the command line.
KeySequence clickKeys(const CellGeometry& g, CellPosition cursor, int x, int y);

// A relative-move code: its class and the count modulo 256.
EditorKey relativeMove(char kind, int count);

// A scroll-bar action of the editor frame as one code: U/D n lines, L/R n
// columns; KEY_NONE when it does nothing.
EditorKey verticalScrollCode(const CellGeometry& g, ScrollAction action, int sliderPosition,
                             int32_t currentLine);
EditorKey horizontalScrollCode(const CellGeometry& g, ScrollAction action, int sliderPosition,
                               int32_t hScroll);

// How much to widen (positive) or narrow the frame so that its client is a
// whole number of cells: a remainder of more than half a cell is filled up,
// a smaller one cut off.
struct FrameResize {
  int width = 0, height = 0;
  bool operator==(const FrameResize&) const = default;
};
FrameResize snapFrameToCells(const CellGeometry& g);

}  // namespace kurvo
