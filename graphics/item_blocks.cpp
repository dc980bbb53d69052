#include "graphics/item_blocks.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define KURVO_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define KURVO_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define KURVO_POISON(p, n) ((void)(p), (void)(n))
#define KURVO_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace kurvo {

namespace {

constexpr size_t kGrain = 8;  // the alignment of doubles and pointers
constexpr size_t kLargestSlot = 256;
constexpr size_t kClasses = kLargestSlot / kGrain;
constexpr size_t kBlockBytes = 256 * 1024;
constexpr size_t kBlockLink = 16;  // the link to the block before, slots aligned after it

struct FreeSlot {
  FreeSlot* next;
};

// The slots of one size: those freed, then the rest of the newest block.
struct SlotClass {
  std::atomic_flag busy = ATOMIC_FLAG_INIT;
  FreeSlot* freed = nullptr;
  char* unused = nullptr;
  char* end = nullptr;
  // Its blocks, each linked to the one before in its first bytes: they stay
  // reachable (a leak checker sees them held).
  char* blocks = nullptr;

  void lock() {
    while (busy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  }
  void unlock() { busy.clear(std::memory_order_release); }
};

// Never destroyed: items may be freed while the program ends.
SlotClass classes[kClasses];

size_t classOf(size_t size) { return (size + kGrain - 1) / kGrain - 1; }

// The slots freed under the thread's outermost ItemReleaseBatch: a chain
// per size, newest first.
struct HeldBack {
  bool active = false;
  FreeSlot* newest[kClasses] = {};
  FreeSlot* oldest[kClasses] = {};
};
thread_local HeldBack heldBack;

// A new block with its pages present: one system call instead of a page
// fault for every 4 KiB that items fill.  Null when memory runs out.
char* newBlock() {
  auto* block = static_cast<char*>(std::malloc(kBlockBytes));
  if (!block) return nullptr;
  constexpr uintptr_t kPage = 4096;
  uintptr_t first = (reinterpret_cast<uintptr_t>(block) + kPage - 1) & ~(kPage - 1);
  uintptr_t last = (reinterpret_cast<uintptr_t>(block) + kBlockBytes) & ~(kPage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
  return block;
}

void* take(SlotClass& c, size_t slot) {
  if (FreeSlot* f = c.freed) {
    KURVO_UNPOISON(f, slot);
    c.freed = f->next;
    return f;
  }
  if (c.unused == c.end) {
    char* block = newBlock();
    if (!block) return nullptr;
    std::memcpy(block, &c.blocks, sizeof c.blocks);
    c.blocks = block;
    c.unused = block + kBlockLink;
    c.end = c.unused + (kBlockBytes - kBlockLink) / slot * slot;
    KURVO_POISON(c.unused, kBlockBytes - kBlockLink);
  }
  void* p = c.unused;
  c.unused += slot;
  KURVO_UNPOISON(p, slot);
  return p;
}

}  // namespace

void* allocateItemMemory(size_t size) {
  if (size == 0 || size > kLargestSlot) return ::operator new(size);
  size_t k = classOf(size);
  SlotClass& c = classes[k];
  c.lock();
  void* p = take(c, (k + 1) * kGrain);
  c.unlock();
  if (!p) throw std::bad_alloc();
  return p;
}

void releaseItemMemory(void* p, size_t size) noexcept {
  if (!p) return;
  if (size == 0 || size > kLargestSlot) {
    ::operator delete(p);
    return;
  }
  size_t k = classOf(size);
  auto* f = static_cast<FreeSlot*>(p);
  if (HeldBack& h = heldBack; h.active) {
    f->next = h.newest[k];
    h.newest[k] = f;
    if (!h.oldest[k]) h.oldest[k] = f;
    KURVO_POISON(p, (k + 1) * kGrain);
    return;
  }
  SlotClass& c = classes[k];
  c.lock();
  f->next = c.freed;
  c.freed = f;
  KURVO_POISON(p, (k + 1) * kGrain);
  c.unlock();
}

ItemReleaseBatch::ItemReleaseBatch() : outermost_(!heldBack.active) { heldBack.active = true; }

ItemReleaseBatch::~ItemReleaseBatch() {
  if (!outermost_) return;
  HeldBack& h = heldBack;
  h.active = false;
  for (size_t k = 0; k < kClasses; ++k) {
    FreeSlot* oldest = h.oldest[k];
    if (!oldest) continue;
    SlotClass& c = classes[k];
    c.lock();
    KURVO_UNPOISON(oldest, sizeof(FreeSlot));
    oldest->next = c.freed;
    KURVO_POISON(oldest, (k + 1) * kGrain);
    c.freed = h.newest[k];
    c.unlock();
    h.oldest[k] = h.newest[k] = nullptr;
  }
}

void* BlockAllocated::operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocateItemMemory(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace kurvo
