// Running out of memory on demand: the test program's allocation functions
// fail while a FailAllocations object lives on the calling thread.
#pragma once

#include <cstddef>

namespace kurvo::test {

class FailAllocations {
 public:
  // Every allocation of at least `minimumSize` bytes fails (throwing forms
  // throw std::bad_alloc, nothrow forms return null).
  explicit FailAllocations(std::size_t minimumSize = 0);
  ~FailAllocations();
  FailAllocations(const FailAllocations&) = delete;
  FailAllocations& operator=(const FailAllocations&) = delete;

 private:
  std::size_t previous_;
};

}  // namespace kurvo::test
