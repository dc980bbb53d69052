#include "screen_backend/hit_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "platform/line_raster.h"

namespace kurvo {

namespace {

// A device far larger than any screen or image (a client box gone wrong)
// gets no grid rather than gigabytes of one.
constexpr int64_t kMaxCells = int64_t{1} << 28;

}  // namespace

bool HitGrid::allocate(const DeviceBox& box) {
  int64_t width = int64_t{box.xMax} - box.xMin + 1;
  int64_t height = int64_t{box.yMax} - box.yMin + 1;
  cells_.clear();
  clipped_.clear();
  columns_ = rows_ = 0;
  cellXMax_ = cellYMax_ = -1;
  if (width <= 0 || height <= 0) return false;
  int64_t columns = width / 4 + 1;
  int64_t rows = (height + 16) / 4 + 1;
  if (columns * rows > kMaxCells) return false;
  try {
    cells_.assign(size_t(columns) * size_t(rows), nullptr);
  } catch (const std::exception&) {  // no memory, or more cells than a vector holds
    cells_ = {};
    return false;
  }
  columns_ = int(columns);
  rows_ = int(rows);
  cellXMin_ = box.xMin >> kCellShift;
  cellXMax_ = box.xMax >> kCellShift;
  cellYMin_ = box.yMin >> kCellShift;
  cellYMax_ = box.yMax >> kCellShift;
  return true;
}

void HitGrid::clear() { std::fill(cells_.begin(), cells_.end(), nullptr); }

int HitGrid::boxColumns() const { return std::min(cellXMax_ - cellXMin_ + 1, columns_); }
int HitGrid::boxRows() const { return std::min(cellYMax_ - cellYMin_ + 1, rows_); }

// Whether the outline spans at most two cells across or up: then each cell
// inside it holds a piece of the outline, which has been recorded.
bool HitGrid::withinTwoCells(std::span<const Edge> edges) {
  int32_t lowX = INT32_MAX, highX = INT32_MIN, lowY = INT32_MAX, highY = INT32_MIN;
  for (const Edge& e : edges) {
    lowX = std::min({lowX, e.a.x, e.b.x});
    highX = std::max({highX, e.a.x, e.b.x});
    lowY = std::min({lowY, e.a.y, e.b.y});
    highY = std::max({highY, e.a.y, e.b.y});
  }
  return (highX >> kCellShift) - (lowX >> kCellShift) <= 1 ||
         (highY >> kCellShift) - (lowY >> kCellShift) <= 1;
}

template <class Visit>
void HitGrid::forEachCellOnLine(GpiPoint a, GpiPoint b, Visit visit) const {
  // Walked in cells counted from the box's lower-left cell; the walk visits
  // only the cells inside the box.
  GpiPoint from{(a.x >> kCellShift) - cellXMin_, (a.y >> kCellShift) - cellYMin_};
  GpiPoint to{(b.x >> kCellShift) - cellXMin_, (b.y >> kCellShift) - cellYMin_};
  int columns = boxColumns(), rows = boxRows();
  if (from == to) {  // most lines of a long recording: one cell, no walk to set up
    if (from.x >= 0 && from.y >= 0 && from.x < columns && from.y < rows)
      visit(size_t(from.y) * columns_ + from.x);
    return;
  }
  rasterizeLine(from, to, LineRaster{}, columns, rows,
                [&](int column, int row) { visit(size_t(row) * columns_ + column); });
}

// A scan of the rows' centres: each row's crossings with the outline, in
// order along the row, with the winding number between them.
template <class Visit>
void HitGrid::forEachCellInside(std::span<const Edge> edges, bool evenOdd, Visit visit) {
  const int rows = boxRows(), columns = boxColumns();
  if (rows <= 0 || columns <= 0 || edges.empty()) return;
  constexpr double kCell = 1 << kCellShift, kCentre = kCell / 2 - 0.5;
  // The rows (from the box's lowest) whose centres lie in [low, high) of device y.
  auto rowSpan = [&](const Edge& e, int& first, int& last) {
    if (e.a.y == e.b.y) return false;
    double low = std::min(e.a.y, e.b.y), high = std::max(e.a.y, e.b.y);
    first = std::max(0, int(std::ceil((low - kCentre) / kCell)) - cellYMin_);
    last = std::min(rows - 1, int(std::ceil((high - kCentre) / kCell)) - 1 - cellYMin_);
    return first <= last;
  };
  // Only the rows the outline spans are counted.
  int lowest = rows, highest = -1;
  for (const Edge& e : edges) {
    int first, last;
    if (!rowSpan(e, first, last)) continue;
    lowest = std::min(lowest, first);
    highest = std::max(highest, last);
  }
  if (lowest > highest) return;
  const size_t spanned = size_t(highest - lowest + 1);
  // Counted into rowStarts_[r + 1]; summed, rowStarts_[r] is where row r
  // begins; placed with rowStarts_[r] as the cursor, it ends where row r ends.
  rowStarts_.assign(spanned + 1, 0);
  for (const Edge& e : edges) {
    int first, last;
    if (rowSpan(e, first, last))
      for (int r = first; r <= last; ++r) ++rowStarts_[size_t(r - lowest) + 1];
  }
  for (size_t r = 0; r < spanned; ++r) rowStarts_[r + 1] += rowStarts_[r];
  crossings_.resize(size_t(rowStarts_[spanned]));
  for (const Edge& e : edges) {
    int first, last;
    if (!rowSpan(e, first, last)) continue;
    double slope = double(e.b.x - e.a.x) / double(e.b.y - e.a.y);
    int direction = e.b.y > e.a.y ? 1 : -1;
    for (int r = first; r <= last; ++r) {
      double y = (cellYMin_ + r) * kCell + kCentre;
      crossings_[size_t(rowStarts_[size_t(r - lowest)]++)] = {e.a.x + (y - e.a.y) * slope,
                                                              direction, e.item};
    }
  }
  for (size_t r = 0; r < spanned; ++r) {
    auto begin = crossings_.begin() + (r == 0 ? 0 : rowStarts_[r - 1]);
    auto end = crossings_.begin() + rowStarts_[r];
    std::sort(begin, end, [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
    size_t row = r + size_t(lowest);
    int winding = 0;
    for (auto c = begin; c != end && c + 1 != end; ++c) {
      winding += evenOdd ? 1 : c->direction;
      if (evenOdd ? winding % 2 == 0 : winding == 0) continue;
      // The columns whose centres lie in [c.x, next.x).
      int from = std::max(0, int(std::ceil((c->x - kCentre) / kCell)) - cellXMin_);
      int to =
          std::min(columns - 1, int(std::ceil(((c + 1)->x - kCentre) / kCell)) - 1 - cellXMin_);
      for (int column = from; column <= to; ++column)
        visit(row * columns_ + size_t(column), c->item);
    }
  }
}

void HitGrid::recordLine(GpiPoint a, GpiPoint b, const DisplayItem* item) {
  if (cells_.empty()) return;
  forEachCellOnLine(a, b, [&](size_t cell) { put(cell, item); });
}

void HitGrid::recordQuadrilateral(const GpiPoint (&corners)[4], const DisplayItem* item,
                                  bool inside) {
  if (inside) {
    const Edge sides[4] = {{corners[0], corners[1], item},
                           {corners[1], corners[2], item},
                           {corners[2], corners[3], item},
                           {corners[3], corners[0], item}};
    recordArea(sides, false);
  }
  recordLine(corners[0], corners[1], item);
  recordLine(corners[2], corners[3], item);
  // A short side whose ends lie in the same or neighbouring cells gives only its ends'
  // cells, which the long sides have given already.
  auto apart = [](GpiPoint a, GpiPoint b) {
    return std::abs((a.x >> kCellShift) - (b.x >> kCellShift)) > 1 ||
           std::abs((a.y >> kCellShift) - (b.y >> kCellShift)) > 1;
  };
  if (apart(corners[1], corners[2])) recordLine(corners[1], corners[2], item);
  if (apart(corners[3], corners[0])) recordLine(corners[3], corners[0], item);
}

void HitGrid::recordArea(std::span<const Edge> edges, bool evenOdd) {
  if (cells_.empty() || withinTwoCells(edges)) return;
  forEachCellInside(edges, evenOdd, [&](size_t cell, const DisplayItem* item) { put(cell, item); });
}

void HitGrid::clipTo(std::span<const Edge> edges, bool evenOdd) {
  if (cells_.empty()) return;
  std::vector<uint8_t> shown(cells_.size(), 0);
  forEachCellInside(edges, evenOdd, [&](size_t cell, const DisplayItem*) { shown[cell] = 1; });
  for (const Edge& e : edges) forEachCellOnLine(e.a, e.b, [&](size_t cell) { shown[cell] = 1; });
  if (!clipped_.empty())
    for (size_t i = 0; i < shown.size(); ++i) shown[i] &= clipped_[i];
  clipped_ = std::move(shown);
}

const DisplayItem* HitGrid::at(int32_t x, int32_t y) const {
  int32_t column = (x >> kCellShift) - cellXMin_;
  int32_t row = (y >> kCellShift) - cellYMin_;
  if (column < 0 || row < 0 || column > cellXMax_ - cellXMin_ || row > cellYMax_ - cellYMin_ ||
      column >= columns_ || row >= rows_)
    return nullptr;
  return cells_[size_t(row) * columns_ + column];
}

}  // namespace kurvo
