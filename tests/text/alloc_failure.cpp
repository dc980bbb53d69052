// Replaces the program's allocation functions so that a test can make them
// fail.  Everything goes to malloc and free, so that the sanitizers see one
// consistent allocator.
#include "alloc_failure.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Requests of this many bytes or more fail on this thread; other threads keep their own threshold.
// The initial SIZE_MAX lets ordinary requests through.
thread_local std::size_t failFrom = SIZE_MAX;

// malloc(0) may return null, which operator new would take for a failure, so an empty request asks
// for one byte.
void* allocate(std::size_t size) {
  if (size >= failFrom) return nullptr;
  return std::malloc(size ? size : 1);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  if (size >= failFrom) return nullptr;
  auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a multiple of the alignment: 100 bytes at alignment 64 become 128, and 0
  // becomes 64.
  std::size_t rounded = (size + align - 1) / align * align;
  return std::aligned_alloc(align, rounded ? rounded : align);
}

void* allocateOrThrow(std::size_t size) {
  void* block = allocate(size);
  if (!block) throw std::bad_alloc();
  return block;
}

void* allocateAlignedOrThrow(std::size_t size, std::align_val_t alignment) {
  void* block = allocateAligned(size, alignment);
  if (!block) throw std::bad_alloc();
  return block;
}

}  // namespace

namespace kurvo::test {

// Keeps the threshold in force, so that objects can be nested; destroyed in reverse order, each
// brings back the outer one's.
FailAllocations::FailAllocations(std::size_t minimumSize) : previous_(failFrom) {
  failFrom = minimumSize;
}

FailAllocations::~FailAllocations() { failFrom = previous_; }

}  // namespace kurvo::test

void* operator new(std::size_t size) { return allocateOrThrow(size); }
void* operator new[](std::size_t size) { return allocateOrThrow(size); }
// The nothrow forms call the helpers that return null, since an exception leaving a noexcept
// function would end the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return allocateAlignedOrThrow(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) {
  return allocateAlignedOrThrow(size, a);
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocateAligned(size, a);
}

// free takes blocks from malloc and aligned_alloc alike, so the delete forms can ignore size and
// alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
