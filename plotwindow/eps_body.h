// The page body of an EPS file while it is drawn: its lines held in memory
// up to a bound, beyond which they go on into an anonymous temporary file,
// so that a picture of any size is written without holding all of it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kurvo {

class EpsBody {
 public:
  static constexpr size_t kMemoryBound = 32u << 20;
  static constexpr size_t kChunkBytes = 1u << 20;

  // Holds up to `memoryBound` bytes in memory, in chunks of `chunkBytes`
  // (a longer line has a chunk of its own).
  explicit EpsBody(size_t memoryBound = kMemoryBound, size_t chunkBytes = kChunkBytes);
  ~EpsBody();
  EpsBody(const EpsBody&) = delete;
  EpsBody& operator=(const EpsBody&) = delete;

  // Adds `line` and a line end; false (and from then on) when memory or
  // the temporary file failed.
  bool appendLine(std::string_view line);
  // Writes every line added to `out`; false when reading or writing failed.
  bool copyTo(FILE* out);

 private:
  // Moves the chunks held into the temporary file.
  bool spill();
  bool writeChunks(FILE* out) const;

  std::vector<std::string> chunks_;
  size_t heldBytes_ = 0;
  FILE* file_ = nullptr;
  size_t bound_;
  size_t chunkBytes_;
  bool failed_ = false;
};

}  // namespace kurvo
