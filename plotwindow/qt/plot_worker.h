// The plot window's worker: one thread that runs, in order, every job that
// touches the graphics state, the views, the display lists, the hit grid or
// the markers (resizes, view commands, Redraw, Reset, clicks, blinks,
// printing, EPS export), so that the GUI thread never waits for
// drawingMutex.  Requests for a full redraw collapse into one pass, run when
// no job waits.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kurvo {

class PlotWorker {
 public:
  using Job = std::function<void()>;

  // `redraw` is what a full redraw does (on the worker).
  explicit PlotWorker(Job redraw);
  // Runs what is queued, then ends the thread.
  ~PlotWorker();
  PlotWorker(const PlotWorker&) = delete;
  PlotWorker& operator=(const PlotWorker&) = delete;

  // Queues a job behind the others (any thread).
  void post(Job job);
  // Asks for one full redraw after the queued jobs; asked again before it
  // starts, it is still one.
  void requestRedraw();
  // Ends the drawing in progress at its next item and drops a redraw that
  // has not started: the rest of the picture waits for the next Redraw.
  void stopDrawing();
  // Waits until nothing is queued or running (not on the worker itself).
  void waitIdle();
  bool onWorker() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void loop();
  void runJobs();

  Job redraw_;
  std::mutex lock_;  // guards jobs_, redrawPending_, busy_, ending_
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> jobs_;
  bool redrawPending_ = false;
  bool busy_ = false;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace kurvo
