#include "plotwindow/eps_body.h"

#include <new>

namespace kurvo {

namespace {

// What is held at most once the lines go to the temporary file.
constexpr size_t kFileChunk = 1u << 16;

}  // namespace

EpsBody::EpsBody(size_t memoryBound) : bound_(memoryBound) {}

EpsBody::~EpsBody() {
  if (file_) std::fclose(file_);
}

bool EpsBody::spill() {
  if (!file_) file_ = std::tmpfile();
  if (!file_ || std::fwrite(held_.data(), 1, held_.size(), file_) != held_.size()) return false;
  held_.clear();
  return true;
}

bool EpsBody::appendLine(std::string_view line) {
  if (failed_) return false;
  size_t limit = file_ ? kFileChunk : bound_;
  if (held_.size() + line.size() + 1 > limit && !spill()) {
    failed_ = true;
    return false;
  }
  try {
    held_.append(line);
    held_.push_back('\n');
  } catch (const std::bad_alloc&) {
    failed_ = true;
  }
  return !failed_;
}

bool EpsBody::copyTo(FILE* out) {
  if (failed_) return false;
  if (file_) {
    if (!held_.empty() && !spill()) return false;
    std::rewind(file_);
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0)
      if (std::fwrite(buffer, 1, n, out) != n) return false;
    bool read = !std::ferror(file_);
    // Lines added later go after the others.
    return std::fseek(file_, 0, SEEK_END) == 0 && read;
  }
  return std::fwrite(held_.data(), 1, held_.size(), out) == held_.size();
}

}  // namespace kurvo
