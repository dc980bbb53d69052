/*
 * Collects lines in chunks of memory and moves them to a temporary file when the next chunk could
 * pass the bound. appendLine fills the last chunk, spill empties all of them into the file in
 * order, and copyTo replays the whole. A failed append is remembered, and later appends and copies
 * then return false.
 */
#include "plotwindow/eps_body.h"

#include <algorithm>
#include <new>

namespace kurvo {

EpsBody::EpsBody(size_t memoryBound, size_t chunkBytes)
    : bound_(memoryBound), chunkBytes_(chunkBytes) {}

EpsBody::~EpsBody() {
  if (file_) std::fclose(file_);
}

bool EpsBody::writeChunks(FILE* out) const {
  for (const std::string& chunk : chunks_)
    if (std::fwrite(chunk.data(), 1, chunk.size(), out) != chunk.size()) return false;
  return true;
}

bool EpsBody::spill() {
  if (!file_) file_ = std::tmpfile();
  if (!file_ || !writeChunks(file_)) return false;
  chunks_.clear();
  heldBytes_ = 0;
  return true;
}

bool EpsBody::appendLine(std::string_view line) {
  if (failed_) return false;
  size_t n = line.size() + 1;
  try {
    // A new chunk is charged at its full reserved size, not at the line's: with the default sizes
    // the first spill comes once more than 31 MiB is held.
    if (chunks_.empty() || chunks_.back().size() + n > chunkBytes_) {
      // Once the lines go to the file, one chunk at a time is held.
      if ((file_ || heldBytes_ + std::max(n, chunkBytes_) > bound_) && !spill()) {
        failed_ = true;
        return false;
      }
      chunks_.emplace_back();
      chunks_.back().reserve(std::max(n, chunkBytes_));
    }
    chunks_.back().append(line);
    chunks_.back().push_back('\n');
    heldBytes_ += n;
  } catch (const std::bad_alloc&) {
    failed_ = true;
  }
  return !failed_;
}

bool EpsBody::copyTo(FILE* out) {
  if (failed_) return false;
  if (!file_) return writeChunks(out);
  // The file has only the older lines; the chunks still held must follow them before the rewind,
  // or the end of the body would be lost.
  if (!spill()) return false;
  std::rewind(file_);
  char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0)
    if (std::fwrite(buffer, 1, n, out) != n) return false;
  bool read = !std::ferror(file_);
  // Lines added later go after the others.
  return std::fseek(file_, 0, SEEK_END) == 0 && read;
}

}  // namespace kurvo
