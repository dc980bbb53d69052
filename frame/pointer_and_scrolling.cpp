/*
 * Converts mouse and scroll-bar input into editor key codes by arithmetic on the cell geometry,
 * keeping no state. Clicks and scrolling both end in signedMove, which picks a direction letter
 * and leaves relativeMove to encode the distance. Cell sizes must not be zero, as they are
 * divisors throughout.
 */
#include "frame/pointer_and_scrolling.h"

#include <cstdlib>

namespace kurvo {

namespace {

// Pixels between the client's top and the first text row.
constexpr int kTopMargin = 4;

// A signed count as the code of its direction.
EditorKey signedMove(int count, char negative, char positive) {
  if (count == 0) return KEY_NONE;
  return relativeMove(count < 0 ? negative : positive, std::abs(count));
}

// Lines (columns) an action scrolls by: one, a page, or to the slider.
int scrollCount(ScrollAction action, int page, int toSlider) {
  switch (action) {
    case ScrollAction::LINE_BACK:
      return -1;
    case ScrollAction::LINE_FORWARD:
      return 1;
    case ScrollAction::PAGE_BACK:
      return -page;
    case ScrollAction::PAGE_FORWARD:
      return page;
    case ScrollAction::SLIDER_TRACK:
    case ScrollAction::SLIDER_POSITION:
      return toSlider;
    default:
      return 0;
  }
}

// With 8-pixel cells a remainder of 5 gives +3, while 4, exactly half, gives -4.
int snapped(int remainder, int cell) {
  if (remainder * 2 > cell) return cell - remainder;
  return -remainder;
}

}  // namespace

CellPosition cellAt(const CellGeometry& g, int x, int y) {
  // At a height of 400 with 16-pixel rows, y = 380 gives 16 / 16 + 1 = row 2. Division truncates
  // toward zero, so the top margin still counts as row 1.
  return {x / g.cellWidth + 1, (g.clientHeight - y - kTopMargin) / g.cellHeight + 1};
}

int yFromBottom(const CellGeometry& g, int yFromTop) {
  return g.clientHeight - yFromTop - kTopMargin;
}

// The count wraps: 300 is encoded as 44.
EditorKey relativeMove(char kind, int count) { return keyCode(kind, char(count % 256)); }

KeySequence clickKeys(const CellGeometry& g, CellPosition cursor, int x, int y) {
  KeySequence keys;
  keys.pushed.push_back(eventKey('L'));
  CellPosition cell = cellAt(g, x, y);
  int statusRow = g.textRows() + 1;
  if (cell.row >= statusRow || cell.row < 1) {
    keys.queued = eventKey('C');
    return keys;
  }
  if (EditorKey c = signedMove(cell.column - cursor.column, 'l', 'r')) keys.pushed.push_back(c);
  if (EditorKey r = signedMove(cell.row - cursor.row, 'u', 'd')) keys.pushed.push_back(r);
  keys.queued = eventKey('@');
  return keys;
}

EditorKey verticalScrollCode(const CellGeometry& g, ScrollAction action, int sliderPosition,
                             int32_t currentLine) {
  // A client of 25 rows has 24 text rows and pages by 23, keeping one line in view.
  int page = g.clientHeight / g.cellHeight - 2;
  return signedMove(scrollCount(action, page, sliderPosition - currentLine), 'U', 'D');
}

EditorKey horizontalScrollCode(const CellGeometry& g, ScrollAction action, int sliderPosition,
                               int32_t hScroll) {
  int page = g.columns() / 2;
  // The slider counts from 1 and hScroll from 0, so slider 1 at hScroll 0 means no move.
  return signedMove(scrollCount(action, page, sliderPosition - hScroll - 1), 'L', 'R');
}

FrameResize snapFrameToCells(const CellGeometry& g) {
  int rx = g.clientWidth % g.cellWidth, ry = g.clientHeight % g.cellHeight;
  if (rx == 0 && ry == 0) return {};
  return {snapped(rx, g.cellWidth), snapped(ry, g.cellHeight)};
}

}  // namespace kurvo
