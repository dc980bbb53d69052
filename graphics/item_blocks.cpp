#include "graphics/item_blocks.h"

#include <sys/mman.h>

#include <algorithm>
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
// The fresh slots a thread takes at once for itself.
constexpr size_t kChunkBytes = 4096;

struct FreeSlot {
  FreeSlot* next;
};

// The slots of one size: those freed, then the rest of the newest block.
struct SlotClass {
  std::atomic_flag busy = ATOMIC_FLAG_INIT;
  // Written under the lock; read without it only to see whether any are there.
  std::atomic<FreeSlot*> freed{nullptr};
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

// Fresh slots that a thread carved out of its sizes' blocks for itself, handed out
// without a lock while no freed slot waits; those left when the thread ends are freed.
struct OwnChunks {
  char* unused[kClasses] = {};
  char* end[kClasses] = {};
  ~OwnChunks();
};
thread_local OwnChunks ownChunks;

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

void pushFreed(SlotClass& c, FreeSlot* f) {
  f->next = c.freed.load(std::memory_order_relaxed);
  c.freed.store(f, std::memory_order_relaxed);
}

FreeSlot* popFreed(SlotClass& c, size_t slot) {
  FreeSlot* f = c.freed.load(std::memory_order_relaxed);
  KURVO_UNPOISON(f, slot);
  c.freed.store(f->next, std::memory_order_relaxed);
  return f;
}

// Carves the thread's next chunk of class k out of the newest block (a new one when it
// is used up) and hands out its first slot.  Under the class's lock.
void* takeChunk(SlotClass& c, size_t k, size_t slot) {
  if (c.unused == c.end) {
    char* block = newBlock();
    if (!block) return nullptr;
    std::memcpy(block, &c.blocks, sizeof c.blocks);
    c.blocks = block;
    c.unused = block + kBlockLink;
    c.end = c.unused + (kBlockBytes - kBlockLink) / slot * slot;
    KURVO_POISON(c.unused, kBlockBytes - kBlockLink);
  }
  char* p = c.unused;
  size_t bytes = std::min<size_t>(std::max(kChunkBytes / slot, size_t{1}) * slot, c.end - p);
  c.unused += bytes;
  ownChunks.unused[k] = p + slot;
  ownChunks.end[k] = p + bytes;
  KURVO_UNPOISON(p, slot);
  return p;
}

OwnChunks::~OwnChunks() {
  for (size_t k = 0; k < kClasses; ++k) {
    const size_t slot = (k + 1) * kGrain;
    if (unused[k] == end[k]) continue;
    SlotClass& c = classes[k];
    c.lock();
    for (char* p = unused[k]; p != end[k]; p += slot) {
      KURVO_UNPOISON(p, sizeof(FreeSlot));
      pushFreed(c, reinterpret_cast<FreeSlot*>(p));
      KURVO_POISON(p, slot);
    }
    c.unlock();
    unused[k] = end[k] = nullptr;
  }
}

}  // namespace

namespace {

// A freed slot, or a fresh chunk's first: under the lock, kept apart so that the
// common case above saves and restores no registers.
[[gnu::noinline]] void* takeLocked(SlotClass& c, size_t k, size_t slot) {
  c.lock();
  void* p = c.freed.load(std::memory_order_relaxed) ? popFreed(c, slot) : takeChunk(c, k, slot);
  c.unlock();
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

void* allocateItemMemory(size_t size) {
  if (size == 0 || size > kLargestSlot) return ::operator new(size);
  const size_t k = classOf(size), slot = (k + 1) * kGrain;
  SlotClass& c = classes[k];
  OwnChunks& own = ownChunks;
  // Freed slots go first: the memory they hold is the next to be used again.
  if (c.freed.load(std::memory_order_relaxed) || own.unused[k] == own.end[k])
    return takeLocked(c, k, slot);
  char* p = own.unused[k];
  own.unused[k] = p + slot;
  KURVO_UNPOISON(p, slot);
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
  pushFreed(c, f);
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
    oldest->next = c.freed.load(std::memory_order_relaxed);
    KURVO_POISON(oldest, (k + 1) * kGrain);
    c.freed.store(h.newest[k], std::memory_order_relaxed);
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
