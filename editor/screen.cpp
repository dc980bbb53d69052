// The character-cell screen.
#include "editor/screen.h"

#include <algorithm>

namespace kurvo {

// A row outside 1..rows gives an empty string; a row inside gives exactly `columns` characters,
// trailing blanks included. It reads only this copy, so it takes no lock.
std::string GridImage::rowText(int row) const {
  std::string text;
  if (row < 1 || row > rows) return text;
  for (int c = 1; c <= columns; ++c) text += at(c, row).ch;
  return text;
}

void ScreenGrid::resize(int columns, int rows) {
  columns = std::max(columns, 20);
  rows = std::max(rows, 3);
  {
    std::lock_guard hold(paintLock_);
    columns_ = columns;
    rows_ = rows;
    cells_.assign(static_cast<size_t>(columns) * rows, Cell{' ', attribute_});
    spans_.clear();
    // The old spans go because the row count may differ. Each new one covers its full row, so the
    // next image(true) hands over the whole grid.
    for (int r = 1; r <= rows; ++r) spans_.push_back({r, 1, columns});
  }
  ++generation_;
}

int ScreenGrid::columns() const {
  std::lock_guard hold(paintLock_);
  return columns_;
}

int ScreenGrid::rows() const {
  std::lock_guard hold(paintLock_);
  return rows_;
}

// The caller holds paintLock_ and passes a row within 1..rows_. A row keeps a single span: changes
// at 3..5 and then 10..12 merge into 3..12, with the untouched columns between them included.
void ScreenGrid::markChanged(int row, int first, int last) {
  ChangedSpan& span = spans_[row - 1];
  if (span.first > span.last) {
    span.first = first;
    span.last = last;
  } else {
    span.first = std::min(span.first, first);
    span.last = std::max(span.last, last);
  }
}

void ScreenGrid::drawText(int column, int row, uint8_t attribute, std::string_view text) {
  bool changed = false;
  {
    std::lock_guard hold(paintLock_);
    // Kept even when the row lies outside the grid and nothing is drawn.
    attribute_ = attribute;
    if (row < 1 || row > rows_) return;
    int first = std::max(column, 1);
    // With 80 columns, five characters at column 78 give last = min(80, 82) = 80, so three are
    // drawn. At column -1 they give 1..3, starting with text[2]. An empty text gives last = column
    // - 1, and the loop does not run.
    int last = std::min<long>(columns_, long(column) + long(text.size()) - 1);
    int changedFirst = columns_ + 1, changedLast = 0;
    for (int c = first; c <= last; ++c) {
      Cell cell{text[static_cast<size_t>(c - column)], attribute};
      Cell& target = cells_[static_cast<size_t>(row - 1) * columns_ + (c - 1)];
      // Drawing the same text again leaves both the span and the generation alone, so the renderer
      // gets no work from it.
      if (target == cell) continue;
      target = cell;
      changedFirst = std::min(changedFirst, c);
      changedLast = c;
    }
    if (changedLast > 0) {
      markChanged(row, changedFirst, changedLast);
      changed = true;
    }
  }
  // Outside the lock, because the listener runs on this thread and may call image(), which takes
  // paintLock_ again.
  if (changed) {
    ++generation_;
    notifyIfDue();
  }
}

void ScreenGrid::paintBackground(uint8_t attribute) {
  {
    std::lock_guard hold(paintLock_);
    std::fill(cells_.begin(), cells_.end(), Cell{' ', attribute});
    // Every row counts as changed, even one that was blank already; attribute_ stays that of the
    // last drawText.
    for (int r = 1; r <= rows_; ++r) markChanged(r, 1, columns_);
  }
  ++generation_;
}

uint8_t ScreenGrid::currentAttribute() const {
  std::lock_guard hold(paintLock_);
  return attribute_;
}

void ScreenGrid::setCursor(int column, int row) {
  {
    std::lock_guard hold(cursorLock_);
    if (cursor_.column == column && cursor_.row == row) return;
    cursor_.column = column;
    cursor_.row = row;
  }
  ++generation_;
}

void ScreenGrid::enableCursor(bool on) {
  {
    std::lock_guard hold(cursorLock_);
    if (cursor_.enabled == on) return;
    // Turning it off while shown erases the box.
    if (cursor_.shown && !on) cursor_.shown = false;
    cursor_.enabled = on;
  }
  ++generation_;
}

void ScreenGrid::blinkTick() {
  {
    std::lock_guard hold(cursorLock_);
    if (!cursor_.enabled) return;
    cursor_.shown = !cursor_.shown;
  }
  ++generation_;
}

CursorState ScreenGrid::cursor() const {
  std::lock_guard hold(cursorLock_);
  return cursor_;
}

void ScreenGrid::setScrollBars(const ScrollBar& horizontal, const ScrollBar& vertical) {
  {
    std::lock_guard hold(paintLock_);
    if (horizontal_ == horizontal && vertical_ == vertical) return;
    horizontal_ = horizontal;
    vertical_ = vertical;
  }
  ++generation_;
}

GridImage ScreenGrid::image(bool takeChanges) {
  GridImage copy;
  copy.cursor = cursor();  // before paintLock: never both at once
  std::lock_guard hold(paintLock_);
  copy.columns = columns_;
  copy.rows = rows_;
  copy.cells = cells_;
  copy.horizontal = horizontal_;
  copy.vertical = vertical_;
  // Read under the lock: cells are changed before their bump, so any drawing counted here is
  // already in the copied cells.
  copy.generation = generation_.load();
  if (takeChanges) {
    for (ChangedSpan& span : spans_) {
      if (span.first <= span.last) copy.changes.push_back(span);
      // With 80 columns this makes 81..0, the empty span that markChanged replaces outright
      // instead of widening.
      span.first = columns_ + 1;
      span.last = 0;
    }
  }
  return copy;
}

std::string ScreenGrid::rowText(int row) const {
  std::lock_guard hold(paintLock_);
  std::string text;
  if (row < 1 || row > rows_) return text;
  for (int c = 0; c < columns_; ++c) text += cells_[static_cast<size_t>(row - 1) * columns_ + c].ch;
  return text;
}

Cell ScreenGrid::cellAt(int column, int row) const {
  std::lock_guard hold(paintLock_);
  // Outside the grid the answer is a default cell: a blank with attribute 0.
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return {};
  return cells_[static_cast<size_t>(row - 1) * columns_ + (column - 1)];
}

void ScreenGrid::setListener(std::function<void(uint64_t)> listener) {
  std::lock_guard hold(listenerLock_);
  listener_ = std::move(listener);
}

bool ScreenGrid::watched() const {
  std::lock_guard hold(listenerLock_);
  return listener_ != nullptr;
}

void ScreenGrid::notify() { tell(false); }

void ScreenGrid::notifyAlways() { tell(true); }

void ScreenGrid::tell(bool always) {
  std::function<void(uint64_t)> listener;
  uint64_t now = generation_.load();
  {
    std::lock_guard hold(listenerLock_);
    // Set even when the call below is skipped, so the 50 ms of notifyIfDue run from the last
    // attempt.
    toldAt_ = std::chrono::steady_clock::now();
    if (!listener_ || (told_ == now && !always)) return;
    told_ = now;
    // Called through a copy once the lock is released, so the listener may itself call setListener
    // or notify. A listener just replaced can therefore still get one late call.
    listener = listener_;
  }
  listener(now);
}

// After a notification at 0 ms, a drawing at 20 ms is held back and one at 60 ms passes. Nothing
// is queued: a held-back change is told by the next notify. The lock ends before that call because
// tell takes it again.
void ScreenGrid::notifyIfDue() {
  {
    std::lock_guard hold(listenerLock_);
    if (!listener_) return;
    if (std::chrono::steady_clock::now() - toldAt_ < std::chrono::milliseconds(50)) return;
  }
  notify();
}

ScreenGrid& screen() {
  // Built on the first call, with 0 by 0 cells; until resize, drawText finds every row outside the
  // grid.
  static ScreenGrid grid;
  return grid;
}

}  // namespace kurvo
