/*
 * Reads a numeric text file in two passes over one stream. The first pass counts the data lines
 * and takes the column count from the first of them; then a zeroed table is allocated, and the
 * second pass fills it row by row. Lines arrive as views into a single reused buffer, so each must
 * be used before the next is read. The finished table passes to the caller, while a failure during
 * the second pass frees it.
 */
#include "plot/data_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "script/errors.h"

namespace kurvo {

namespace {

// Blanks after the comma and tab replacements.
bool isBlank(char c) { return c == ' ' || c == ',' || c == '\t'; }

bool isWhite(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Token separators of the column count: white space and commas.
bool separates(char c) { return isWhite(c) || c == ','; }

// strtod over one token (a copy, so that the scan stops at its end).
bool readWithStrtod(const char* start, const char* end, double& value) {
  const char* stop = start;
  while (stop < end && !isBlank(*stop)) ++stop;
  std::string text(start, stop);
  char* after;
  double v = std::strtod(text.c_str(), &after);
  if (after == text.c_str()) return false;
  value = v;
  return true;
}

// "%lf" at `p`: the value and true, or false when no number starts there.
bool readNumber(const char* p, const char* end, double& value) {
  const char* start = p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // from_chars accepts a minus sign itself, so without this test "+-5" would read as -5.
  if (p < end && (*p == '+' || *p == '-')) return false;
  // Hexadecimal numbers are left to strtod.
  if (end - p > 1 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    return readWithStrtod(start, end, value);
  double v;
  // Stops at the first character that does not fit, so "12abc" gives 12. On a range error `v` is
  // not set, hence the second reading with strtod.
  auto [next, ec] = std::from_chars(p, end, v);
  if (next == p) return false;
  // Overflow gives an infinity and underflow a zero, as strtod does.
  if (ec == std::errc::result_out_of_range) return readWithStrtod(start, end, value);
  value = negative ? -v : v;
  return true;
}

// Closes the stream however readDataFile is left, by return or by exception.
struct File {
  FILE* f;
  ~File() {
    if (f) std::fclose(f);
  }
};

// Lines of a stream without their line ends, read into one reused buffer.
class LineSource {
 public:
  explicit LineSource(FILE* f) : f_(f) {}
  ~LineSource() { std::free(buffer_); }
  bool next(std::string_view& line) {
    // getline may move the buffer when it grows, so views from earlier calls are no longer valid.
    ssize_t n = getline(&buffer_, &capacity_, f_);
    if (n < 0) {
      // getline returns -1 both at the end of the file and on failure; ferror tells them apart.
      if (std::ferror(f_)) raiseError(errno == ENOMEM ? ERR_OUT_OF_MEMORY : ERR_FILE_IO);
      return false;
    }
    if (n > 0 && buffer_[n - 1] == '\n') --n;
    line = std::string_view(buffer_, size_t(n));
    return true;
  }

 private:
  FILE* f_;
  char* buffer_ = nullptr;
  size_t capacity_ = 0;
};

FILE* openDataFile(const std::string& path) {
  // The checks run from the most specific error to the general one, so that a missing file and an
  // unreadable one are reported separately.
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) raiseError(ERR_FILE_NOT_FOUND);
  if (::access(path.c_str(), R_OK) != 0) raiseError(ERR_NO_PERMISSION);
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) raiseError(ERR_FILE_IO);
  return f;
}

}  // namespace

bool isDataLine(std::string_view line) {
  for (char c : line) {
    if (isWhite(c)) continue;
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-';
  }
  return false;
}

// A run of separators counts once, so "1, 2,,3" has three tokens.
int countTokens(std::string_view line) {
  int count = 0;
  bool inToken = false;
  for (char c : line) {
    bool sep = separates(c);
    if (!sep && !inToken) {
      if (count == std::numeric_limits<int>::max()) break;
      ++count;
    }
    inToken = !sep;
  }
  return count;
}

void scanDataLine(std::string_view line, double* row, int cols, double& last) {
  const char* p = line.data();
  const char* end = p + line.size();
  while (p < end && isBlank(*p)) ++p;
  for (int col = 0; col < cols && p < end; ++col) {
    double v;
    // With three columns "1 x 3" gives 1, 1, 3. As readDataFile keeps `last` across lines, a bad
    // first token repeats the last value of the line before.
    if (readNumber(p, end, v)) last = v;
    row[col] = last;
    while (p < end && !isBlank(*p)) ++p;
    while (p < end && isBlank(*p)) ++p;
  }
}

DataTable readDataFile(const std::string& path) {
  File file{openDataFile(path)};
  LineSource lines(file.f);
  std::string_view line;
  int64_t rows = 0;
  int tokens = 0;
  while (lines.next(line)) {
    if (!isDataLine(line)) continue;
    if (rows++ == 0) tokens = countTokens(line);
  }
  if (rows == 0) raiseError(ERR_NO_DATA);
  // The row numbers start at 0. A data line has at least one token, so `cols` is never 0 in the
  // division below.
  bool rowNumbers = tokens == 1;
  int cols = rowNumbers ? 2 : tokens;
  if (cols > kMaxDataColumns) raiseError(ERR_OUT_OF_RESOURCE);
  // Dividing the limit avoids overflow in rows * cols.
  if (rows > std::numeric_limits<int32_t>::max() / cols) raiseError(ERR_OUT_OF_RESOURCE);
  // calloc supplies the zeros for cells that short lines leave unset.
  auto* values = static_cast<double*>(std::calloc(size_t(rows) * cols, sizeof(double)));
  if (!values) raiseError(ERR_OUT_OF_MEMORY);
  DataTable table{values, rows, cols};
  try {
    std::rewind(file.f);
    double last = 0;
    int64_t r = 0;
    // The row limit keeps writes inside the table if the file has grown since the first pass.
    while (r < rows && lines.next(line)) {
      if (!isDataLine(line)) continue;
      double* row = values + r * cols;
      if (rowNumbers) {
        row[0] = double(r);
        scanDataLine(line, row + 1, 1, last);
      } else {
        scanDataLine(line, row, cols, last);
      }
      ++r;
    }
  } catch (...) {
    std::free(values);
    throw;
  }
  return table;
}

}  // namespace kurvo
