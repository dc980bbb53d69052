#include "screen_backend/hit_grid.h"

#include <algorithm>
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

void HitGrid::recordLine(GpiPoint a, GpiPoint b, const DisplayItem* item) {
  if (cells_.empty()) return;
  // Walked in cells counted from the box's lower-left cell; the walk visits
  // only the cells inside the box.
  GpiPoint from{(a.x >> kCellShift) - cellXMin_, (a.y >> kCellShift) - cellYMin_};
  GpiPoint to{(b.x >> kCellShift) - cellXMin_, (b.y >> kCellShift) - cellYMin_};
  int boxColumns = std::min(cellXMax_ - cellXMin_ + 1, columns_);
  int boxRows = std::min(cellYMax_ - cellYMin_ + 1, rows_);
  if (from == to) {  // most lines of a long recording: one cell, no walk to set up
    if (from.x >= 0 && from.y >= 0 && from.x < boxColumns && from.y < boxRows)
      cells_[size_t(from.y) * columns_ + from.x] = item;
    return;
  }
  rasterizeLine(from, to, LineRaster{}, boxColumns, boxRows,
                [&](int column, int row) { cells_[size_t(row) * columns_ + column] = item; });
}

void HitGrid::recordQuadrilateral(const GpiPoint (&corners)[4], const DisplayItem* item) {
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

const DisplayItem* HitGrid::at(int32_t x, int32_t y) const {
  int32_t column = (x >> kCellShift) - cellXMin_;
  int32_t row = (y >> kCellShift) - cellYMin_;
  if (column < 0 || row < 0 || column > cellXMax_ - cellXMin_ || row > cellYMax_ - cellYMin_ ||
      column >= columns_ || row >= rows_)
    return nullptr;
  return cells_[size_t(row) * columns_ + column];
}

}  // namespace kurvo
