// The hit grid: for each 4 by 4 pixel cell of the screen, the item that last
// drew there, so that a click can name the item and its source line.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "graphics/backend/backend.h"
#include "platform/gpi.h"

namespace kurvo {

class HitGrid {
 public:
  static constexpr int kCellShift = 2;  // cells are 4 pixels each way

  // A grid of (width / 4 + 1) by ((height + 16) / 4 + 1) cells for the device
  // box, all empty; false (and the grid empty) when it cannot be allocated.
  bool allocate(const DeviceBox& box);
  // Empties every cell.
  void clear();

  // A piece of an area's outline, in device points, and the item it belongs to.
  struct Edge {
    GpiPoint a, b;
    const DisplayItem* item = nullptr;
  };

  // Gives every cell that the line from `a` to `b` (device points) crosses
  // inside the device box to `item` (null: empty).
  void recordLine(GpiPoint a, GpiPoint b, const DisplayItem* item);
  // recordLine of each side of the quadrilateral through `corners`, whose sides 0-1 and
  // 2-3 are the long ones (a wide line's outline); with `inside`, its inner cells too.
  void recordQuadrilateral(const GpiPoint (&corners)[4], const DisplayItem* item,
                           bool inside = false);
  // Gives every cell whose centre lies inside the area that the closed outline
  // `edges` bounds (by the non-zero winding rule, or even-odd) to the item of
  // the edge that the cell's row last crossed to its left: in an area that
  // several items fill together, the cells of each are its own.
  void recordArea(std::span<const Edge> edges, bool evenOdd);

  // From now on only the cells of the area that `edges` bounds (those its outline
  // crosses included) are recorded, within the area of an earlier clipTo: what a
  // clip hides names no item.  resetClip lifts the limit.
  void clipTo(std::span<const Edge> edges, bool evenOdd);
  void resetClip() { clipped_.clear(); }
  // The item of the cell of device point (x, y); null when none or outside.
  const DisplayItem* at(int32_t x, int32_t y) const;

  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  static bool withinTwoCells(std::span<const Edge> edges);
  int boxColumns() const;
  int boxRows() const;
  // The index in the array of each cell the line crosses inside the box.
  template <class Visit>
  void forEachCellOnLine(GpiPoint a, GpiPoint b, Visit visit) const;
  // The index of each cell whose centre lies inside the area, with the item
  // of the edge crossed last before it.
  template <class Visit>
  void forEachCellInside(std::span<const Edge> edges, bool evenOdd, Visit visit);
  void put(size_t cell, const DisplayItem* item) {
    if (clipped_.empty() || clipped_[cell]) cells_[cell] = item;
  }

  // The cell box: the device box in cell units, and its lower-left cell's
  // place in the array.
  int32_t cellXMin_ = 0, cellXMax_ = -1, cellYMin_ = 0, cellYMax_ = -1;
  int columns_ = 0, rows_ = 0;
  std::vector<const DisplayItem*> cells_;
  // Empty without a clip; else 1 for each cell that the clip shows.
  std::vector<uint8_t> clipped_;
  // Where an area's outline crosses the rows' centres (reused between areas).
  struct Crossing {
    double x;
    int direction;
    const DisplayItem* item;
  };
  std::vector<int> rowStarts_;
  std::vector<Crossing> crossings_;
};

}  // namespace kurvo
