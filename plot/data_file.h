// The data file reader: numeric text tables, read straight from the file.
//
// A line is a data line when its first character that is not white space is
// a digit, ".", "+" or "-"; every other line is dropped.  Commas count as
// blanks, and so do tabs (the editor's reader makes each tab 8 blanks).  The
// first data line's token count gives the columns; a single column gets a
// row-number column in front.  Each value is read as "%lf" reads it; a token
// that is not a number repeats the value read before it, extra values are
// ignored and the cells a short line leaves unset are 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kurvo {

// The largest column count a script array can describe.
inline constexpr int kMaxDataColumns = 32767;

struct DataTable {
  double* values = nullptr;  // rows * cols, row by row; malloc'ed, the caller frees it
  int64_t rows = 0;
  int cols = 0;
};

// Reads the table of `path`.  Errors: 39 file not found, 40 no permission,
// 29 file I/O error, 54 no data line, 46 more columns or values than an
// array holds, 26 out of memory.
DataTable readDataFile(const std::string& path);

// The parts of the reader, for the tests.
bool isDataLine(std::string_view line);
int countTokens(std::string_view line);
// Fills `row` (cols cells) from a data line; `last` carries the value a
// token that is not a number repeats.
void scanDataLine(std::string_view line, double* row, int cols, double& last);

}  // namespace kurvo
