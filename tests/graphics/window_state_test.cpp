// The window state the engine shares with the plot window: the drawing
// mutex, the clear mark, the persistent highlights and the published
// read-out mapping.
#include "graphics/window_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "engine_fixture.h"
#include "graphics/items.h"
#include "graphics/state.h"
#include "support/waiting.h"

namespace kurvo {
namespace {

using namespace std::chrono_literals;
using Call = RecordingBackend::Call;

TEST(DrawingMutex, IsRecursiveAndTellsWhetherAnyoneHoldsIt) {
  DrawingMutex m;
  EXPECT_FALSE(m.isOwned());
  m.lock();
  m.lock();
  EXPECT_TRUE(m.heldByThisThread());
  m.unlock();
  EXPECT_TRUE(m.isOwned());
  bool seenOwned = false, gotIt = true;
  std::thread other([&] {
    seenOwned = m.isOwned() && !m.heldByThisThread();
    gotIt = m.tryLockFor(20ms);  // times out: the caller skips its drawing
  });
  other.join();
  EXPECT_TRUE(seenOwned);
  EXPECT_FALSE(gotIt);
  EXPECT_TRUE(m.heldByThisThread());  // a failed request leaves the owner alone
  m.unlock();
  EXPECT_FALSE(m.isOwned());

  std::thread waiter([&] {
    m.lock();
    m.unlock();
  });
  waiter.join();
  EXPECT_FALSE(m.isOwned());
}

// The drawer is seen asleep in its request while the owner holds the mutex,
// and draws only once the owner lets go.
TEST(DrawingMutex, ARequestThatMustDrawKeepsWaiting) {
  DrawingMutex m;
  std::atomic<bool> drew{false}, ownerHolds{true}, drewWhileHeld{false};
  std::atomic<pid_t> drawerThread{0};
  m.lock();
  std::thread drawer([&] {
    drawerThread = gettid();
    m.lock();
    drewWhileHeld = ownerHolds.load();
    drew = true;
    m.unlock();
  });
  bool settled = test::waitFor(
      [&] { return drew || (drawerThread != 0 && test::threadIsAsleep(drawerThread)); });
  EXPECT_TRUE(settled);
  EXPECT_FALSE(drew);
  ownerHolds = false;
  m.unlock();
  drawer.join();
  EXPECT_TRUE(drew);
  EXPECT_FALSE(drewWhileHeld);
}

using WindowStateTest = test::EngineTest;

TEST_F(WindowStateTest, ClearViewPaintsTheDeviceBoxAndDropsTheHighlights) {
  appendNode(windowState.markerList, new LineItem({1, 1}, {2, 2}), {});
  clearView();
  EXPECT_TRUE(windowState.markerList.empty());
  ASSERT_EQ(backend.records().size(), 1u);
  EXPECT_EQ(RecordingBackend::describe(backend.records()[0]), "clear 0 0 799 1039");
}

TEST_F(WindowStateTest, RemovingMarkersDrawsThemOnceMore) {
  appendNode(windowState.markerList, new LineItem({1, 1}, {2, 2}), {});
  removeMarkers();
  EXPECT_TRUE(windowState.markerList.empty());
  EXPECT_EQ(backend.recordsOf(Call::Highlight).size(), 1u);
}

TEST_F(WindowStateTest, ARunPublishesTheReadoutMapping) {
  ASSERT_EQ(runMain("translate(2, 3);"), 0);
  ReadoutMapping m = readoutSnapshot();
  EXPECT_EQ(m.inverseCtm.tx, -2);
  EXPECT_EQ(m.inverseCtm.ty, -3);
  EXPECT_EQ(m.view.box.xMax, 799);
  // A new device is published at once.
  windowState.clientBox = {0, 0, 401, 521};
  selectDevice(DEVICE_SCREEN);
  EXPECT_EQ(readoutSnapshot().view.box.xMax, 400);
}

TEST_F(WindowStateTest, ARunWithoutIncrementalUpdateClearsTheWindowFirst) {
  ASSERT_EQ(runMain("moveto(1, 1); lineto(2, 2); stroke();"), 0);
  auto lines = backend.lines();
  size_t clear = 0, segment = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("clear ", 0) == 0) clear = i + 1;
    if (lines[i].rfind("segment ", 0) == 0) segment = i + 1;
  }
  EXPECT_GT(clear, 0u);
  EXPECT_GT(segment, clear);
  EXPECT_FALSE(windowState.clearMark);
}

}  // namespace
}  // namespace kurvo
