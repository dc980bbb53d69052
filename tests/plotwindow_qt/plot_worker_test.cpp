// The plot window's worker: jobs in order, redraw requests collapsing into
// one pass after the jobs, Stop draw dropping a redraw that has not begun.
#include "plotwindow/qt/plot_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "graphics/window_state.h"

namespace kurvo {
namespace {

struct Gate {
  std::mutex lock;
  std::condition_variable changed;
  bool open = false;
  void wait() {
    std::unique_lock hold(lock);
    changed.wait(hold, [this] { return open; });
  }
  void release() {
    {
      std::lock_guard hold(lock);
      open = true;
    }
    changed.notify_all();
  }
};

TEST(PlotWorker, JobsRunInOrderAndRedrawsCollapseIntoOneAfterThem) {
  std::vector<int> ran;  // written by the worker only
  std::atomic<int> redraws{0};
  Gate gate;
  PlotWorker worker([&] {
    ++redraws;
    ran.push_back(0);
  });
  worker.post([&] { gate.wait(); });
  for (int i = 1; i <= 3; ++i) {
    worker.requestRedraw();
    worker.post([&ran, i] { ran.push_back(i); });
  }
  gate.release();
  worker.waitIdle();
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 0}));
}

TEST(PlotWorker, StopDrawSetsTheRequestAtOnceAndDropsAWaitingRedraw) {
  std::atomic<int> redraws{0};
  Gate gate;
  PlotWorker worker([&] { ++redraws; });
  windowState.stopRequest = false;
  worker.post([&] { gate.wait(); });
  worker.requestRedraw();
  worker.stopDrawing();  // while the job above still runs
  EXPECT_TRUE(windowState.stopRequest);
  gate.release();
  worker.waitIdle();
  EXPECT_EQ(redraws, 0);
  worker.requestRedraw();
  worker.waitIdle();
  EXPECT_EQ(redraws, 1);
  windowState.stopRequest = false;
}

}  // namespace
}  // namespace kurvo
