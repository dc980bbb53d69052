// Memory for display items and display nodes, carved out of large blocks:
// a path of a million segments takes its items and nodes from blocks of
// thousands, instead of two million calls of the general allocator (whose
// arena on the interpreter's thread grows a few pages at a time, and
// every page of them is a fault of its own).  Freed slots are kept for the
// next items of their size; the blocks stay with the program.  Any thread may
// allocate and free; a thread takes fresh slots a chunk at a time for itself,
// so that a long path takes no lock per item.
#pragma once

#include <cstddef>
#include <new>

namespace kurvo {

// A slot of at least `size` bytes (std::bad_alloc when memory runs out);
// sizes beyond the largest slot come from the general allocator.
void* allocateItemMemory(size_t size);
// Frees what allocateItemMemory gave for the same `size`.
void releaseItemMemory(void* p, size_t size) noexcept;

// While one lives on a thread, the slots that the thread frees are kept
// aside and handed back to their sizes when it ends, each size locked once:
// freeing a long list then takes no lock per item.  They may nest.
class ItemReleaseBatch {
 public:
  ItemReleaseBatch();
  ~ItemReleaseBatch();
  ItemReleaseBatch(const ItemReleaseBatch&) = delete;
  ItemReleaseBatch& operator=(const ItemReleaseBatch&) = delete;

 private:
  bool outermost_;
};

// A base that places the objects of a class in the blocks (the size of the
// most derived class decides the slot).
struct BlockAllocated {
  static void* operator new(size_t size) { return allocateItemMemory(size); }
  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* p, size_t size) noexcept { releaseItemMemory(p, size); }
  static void operator delete(void* p, size_t size, const std::nothrow_t&) noexcept {
    releaseItemMemory(p, size);
  }
};

}  // namespace kurvo
