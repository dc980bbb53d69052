// The page body of an EPS file while it is drawn: its lines held in memory
// up to a bound, beyond which they go on into an anonymous temporary file,
// so that a picture of any size is written without holding all of it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace kurvo {

class EpsBody {
 public:
  // Holds up to `memoryBound` bytes in memory.
  explicit EpsBody(size_t memoryBound = kMemoryBound);
  ~EpsBody();
  EpsBody(const EpsBody&) = delete;
  EpsBody& operator=(const EpsBody&) = delete;

  // Adds `line` and a line end; false (and from then on) when memory or
  // the temporary file failed.
  bool appendLine(std::string_view line);
  // Writes every line added to `out`; false when reading or writing failed.
  bool copyTo(FILE* out);

  static constexpr size_t kMemoryBound = 32u << 20;

 private:
  // Moves what is held into the temporary file.
  bool spill();

  std::string held_;
  FILE* file_ = nullptr;
  size_t bound_;
  bool failed_ = false;
};

}  // namespace kurvo
