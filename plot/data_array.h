// A script array read as a table of doubles: what the plotting built-ins
// take their data from.
#pragma once

#include <cstdint>

#include "script/values.h"

namespace kurvo {

struct DataArray {
  const double* data = nullptr;
  int64_t rows = 0;
  int cols = 0;
  double at(int64_t row, int col) const { return data[row * cols + col]; }
};

// The table behind a pointer target: error 20 when it is not `double`, 54
// when it holds no data.
DataArray dataArrayOf(const ValueDescriptor* target);
// Error 41 unless 0 <= col < cols.
void checkColumn(const DataArray& array, int col);

}  // namespace kurvo
