// Item memory: slots freed one by one and in batches come back for the
// next items of their size.
#include "graphics/item_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace kurvo {
namespace {

std::vector<void*> allocate(size_t size, int count) {
  std::vector<void*> slots;
  for (int i = 0; i < count; ++i) {
    slots.push_back(allocateItemMemory(size));
    std::memset(slots.back(), 0x5a, size);  // the whole slot is the caller's
  }
  return slots;
}

void release(const std::vector<void*>& slots, size_t size) {
  for (void* p : slots) releaseItemMemory(p, size);
}

std::vector<void*> sorted(std::vector<void*> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(ItemBlocks, FreedSlotsComeBackAlsoAfterABatch) {
  // Two sizes, more slots than one block holds; freed alone, in a batch,
  // in batches nested in one another.
  for (int way = 0; way < 3; ++way) {
    std::vector<void*> small = allocate(24, 20000), large = allocate(200, 3000);
    if (way == 0) {
      release(small, 24);
      release(large, 200);
    } else {
      ItemReleaseBatch batch;
      release(small, 24);
      if (way == 2) {
        ItemReleaseBatch inner;
        release(large, 200);
      } else {
        release(large, 200);
      }
    }
    EXPECT_EQ(sorted(allocate(24, 20000)), sorted(small)) << way;
    EXPECT_EQ(sorted(allocate(200, 3000)), sorted(large)) << way;
    release(small, 24);
    release(large, 200);
  }
}

TEST(ItemBlocks, AThreadThatEndsGivesBackTheFreshSlotsItTookForItself) {
  // A size no item has: only this test's slots are in play.
  constexpr size_t kSize = 248;
  char* first = nullptr;
  std::thread([&] { first = static_cast<char*>(allocateItemMemory(kSize)); }).join();
  // The rest of the thread's chunk comes back before anything new is carved.
  std::vector<void*> next = allocate(kSize, 8);
  for (void* p : next) {
    EXPECT_GT(static_cast<char*>(p), first);
    EXPECT_LT(static_cast<char*>(p), first + 4096);
  }
  release(next, kSize);
  releaseItemMemory(first, kSize);
}

}  // namespace
}  // namespace kurvo
