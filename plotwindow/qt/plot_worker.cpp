/*
 * Runs jobs one at a time on a single thread, in posting order, and serves the redraw flag when
 * the queue is empty. Posting and redraw requests change the state under lock_ and then wake the
 * loop, which releases the lock while a job runs so that other threads can keep queueing.
 */
#include "plotwindow/qt/plot_worker.h"

#include <locale.h>

#include <utility>

#include "graphics/window_state.h"

namespace kurvo {

PlotWorker::PlotWorker(Job redraw) : redraw_(std::move(redraw)) {
  thread_ = std::thread([this] { loop(); });
}

PlotWorker::~PlotWorker() {
  {
    std::lock_guard hold(lock_);
    ending_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void PlotWorker::post(Job job) {
  {
    std::lock_guard hold(lock_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_all();
}

void PlotWorker::requestRedraw() {
  {
    std::lock_guard hold(lock_);
    redrawPending_ = true;
  }
  wake_.notify_all();
}

void PlotWorker::stopDrawing() {
  {
    std::lock_guard hold(lock_);
    redrawPending_ = false;
  }
  // Set directly: a job would wait behind the drawing it is to stop.
  windowState.stopRequest = true;
}

void PlotWorker::waitIdle() {
  std::unique_lock hold(lock_);
  // A running job has already left the queue, so busy_ has to be tested too.
  idle_.wait(hold, [this] { return !busy_ && jobs_.empty() && !redrawPending_; });
}

void PlotWorker::loop() {
  // uselocale changes this thread alone, so jobs format numbers with a decimal point whatever the
  // program's locale.
  locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  if (c) uselocale(c);
  runJobs();
  if (c) {
    uselocale(LC_GLOBAL_LOCALE);
    freelocale(c);
  }
}

void PlotWorker::runJobs() {
  std::unique_lock hold(lock_);
  for (;;) {
    wake_.wait(hold, [this] { return ending_ || !jobs_.empty() || redrawPending_; });
    Job job;
    if (!jobs_.empty()) {
      job = std::move(jobs_.front());
      jobs_.pop_front();
    } else if (redrawPending_) {
      // Cleared before the redraw runs, so a request made during the pass causes another one.
      redrawPending_ = false;
      job = redraw_;
    } else {
      return;  // ending, with nothing left to run
    }
    busy_ = true;
    hold.unlock();
    if (job) job();
    hold.lock();
    busy_ = false;
    if (jobs_.empty() && !redrawPending_) idle_.notify_all();
  }
}

}  // namespace kurvo
