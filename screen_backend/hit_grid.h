// The hit grid: for each 4 by 4 pixel cell of the screen, the item that last
// drew there, so that a click can name the item and its source line.
#pragma once

#include <cstdint>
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

  // Gives every cell that the line from `a` to `b` (device points) crosses
  // inside the device box to `item` (null: empty).
  void recordLine(GpiPoint a, GpiPoint b, const DisplayItem* item);
  // recordLine of each side of the quadrilateral through `corners`, whose sides 0-1 and
  // 2-3 are the long ones (a wide line's outline).
  void recordQuadrilateral(const GpiPoint (&corners)[4], const DisplayItem* item);
  // The item of the cell of device point (x, y); null when none or outside.
  const DisplayItem* at(int32_t x, int32_t y) const;

  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  // The cell box: the device box in cell units, and its lower-left cell's
  // place in the array.
  int32_t cellXMin_ = 0, cellXMax_ = -1, cellYMin_ = 0, cellYMax_ = -1;
  int columns_ = 0, rows_ = 0;
  std::vector<const DisplayItem*> cells_;
};

}  // namespace kurvo
