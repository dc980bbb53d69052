/*
 * Turns a script pointer target into a row-by-row view of its doubles, without copying them, and
 * checks column indices against that view.
 */
#include "plot/data_array.h"

#include "script/errors.h"

namespace kurvo {

DataArray dataArrayOf(const ValueDescriptor* target) {
  if (!target || target->type != TYPE_DOUBLE) raiseError(ERR_TYPE_MISMATCH);
  if (target->count <= 0 || target->ownCell || !blockData(target)) raiseError(ERR_NO_DATA);
  DataArray a;
  a.cols = target->columns > 0 ? target->columns : 1;
  // Left-over elements are dropped: 7 values in 2 columns give 3 rows. Fewer values than columns
  // give none, which is an error.
  a.rows = target->count / a.cols;
  if (a.rows == 0) raiseError(ERR_NO_DATA);
  // The whole table must lie in the block.
  if (!elementAddress(target, int32_t(a.rows * a.cols - 1), false)) raiseError(ERR_NO_DATA);
  a.data = static_cast<const double*>(elementAddress(target, 0, false));
  return a;
}

void checkColumn(const DataArray& array, int col) {
  if (col < 0 || col >= array.cols) raiseError(ERR_OUT_OF_RANGE);
}

}  // namespace kurvo
