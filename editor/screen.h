// The editor's screen: a grid of character cells with their attributes, the
// text cursor and the two scroll bars.  The editor thread draws into it; a
// window renders it.  Drawing holds paintLock, the cursor cursorLock, and
// cursorLock is never taken while paintLock is held.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kurvo {

struct Cell {
  char ch = ' ';
  uint8_t attribute = 0;  // low 4 bits foreground, high 4 bits background colour
  bool operator==(const Cell&) const = default;
};

struct CursorState {
  int column = 1;
  int row = 1;
  bool enabled = true;
  bool shown = false;  // the current blink phase
  bool operator==(const CursorState&) const = default;
};

struct ScrollBar {
  int minimum = 0;
  int maximum = 0;
  int position = 0;
  int thumb = 0;  // thumb size ...
  int total = 0;  // ... of this many
  bool operator==(const ScrollBar&) const = default;
};

// The columns of one row that changed since the renderer last looked.
struct ChangedSpan {
  int row;
  int first;
  int last;
};

// What a renderer reads: the whole grid at one moment.
struct GridImage {
  int columns = 0;
  int rows = 0;
  std::vector<Cell> cells;  // row by row
  CursorState cursor;
  ScrollBar horizontal;
  ScrollBar vertical;
  uint64_t generation = 0;
  std::vector<ChangedSpan> changes;

  const Cell& at(int column, int row) const { return cells[(row - 1) * columns + (column - 1)]; }
  std::string rowText(int row) const;
};

class ScreenGrid {
 public:
  // Columns and rows of cells (the last row is the status line); at least
  // 20 by 3.  Clears every cell.
  void resize(int columns, int rows);
  int columns() const;
  int rows() const;

  // Draws `text` from the cell (column, row); whatever falls outside the
  // grid is cut off.
  void drawText(int column, int row, uint8_t attribute, std::string_view text);
  // Fills every cell with blanks of `attribute`.
  void paintBackground(uint8_t attribute);
  // The attribute of the last drawText.
  uint8_t currentAttribute() const;

  void setCursor(int column, int row);
  void enableCursor(bool on);
  // The blink: flips `shown` when the cursor is enabled.
  void blinkTick();
  CursorState cursor() const;

  void setScrollBars(const ScrollBar& horizontal, const ScrollBar& vertical);

  // Bumped by every change of a cell, the cursor or a scroll bar.
  uint64_t generation() const { return generation_.load(); }

  // The grid as it stands; with `takeChanges` the changed spans since the
  // last such call are handed over and forgotten.
  GridImage image(bool takeChanges = false);
  std::string rowText(int row) const;
  Cell cellAt(int column, int row) const;

  // The listener is told the generation (with no lock held) by notify when
  // anything changed since it was last told.
  void setListener(std::function<void(uint64_t)> listener);
  // Whether a listener watches the grid: without one, a drawing that is
  // drawn again before the editor waits for a key is seen by no one.
  bool watched() const;
  void notify();
  // The same even when nothing changed (the editor has ended).
  void notifyAlways();
  // notify, at most every 50 ms (while the editor is busy).
  void notifyIfDue();

 private:
  void markChanged(int row, int first, int last);
  void tell(bool always);

  mutable std::mutex paintLock_;
  mutable std::mutex cursorLock_;
  int columns_ = 0;
  int rows_ = 0;
  std::vector<Cell> cells_;
  std::vector<ChangedSpan> spans_;  // one per row, first > last when unchanged
  uint8_t attribute_ = 0;
  CursorState cursor_;
  ScrollBar horizontal_;
  ScrollBar vertical_;
  std::atomic<uint64_t> generation_{0};

  mutable std::mutex listenerLock_;
  std::function<void(uint64_t)> listener_;
  uint64_t told_ = 0;
  std::chrono::steady_clock::time_point toldAt_{};
};

// The editor's one screen.
ScreenGrid& screen();

}  // namespace kurvo
