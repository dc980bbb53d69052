/*
 * Runs a function on a POSIX thread and waits for it. The two sides share a ThreadWork on the
 * caller's stack, which outlives the thread because the caller joins it before returning.
 */
#include "platform/thread.h"

#include <locale.h>
#include <pthread.h>

#include <exception>

namespace kurvo {

namespace {

struct ThreadWork {
  const std::function<void()>* work;
  std::exception_ptr error;
};

void* threadMain(void* arg) {
  auto* w = static_cast<ThreadWork*>(arg);
  locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  locale_t previous = c ? uselocale(c) : nullptr;
  try {
    (*w->work)();
  } catch (...) {
    // An exception leaving a thread's start function would end the program, so it is kept for the
    // caller.
    w->error = std::current_exception();
  }
  // The earlier locale goes back first: one still in use must not be freed.
  if (c) {
    uselocale(previous);
    freelocale(c);
  }
  return nullptr;
}

}  // namespace

bool runOnThread(size_t stackSize, const std::function<void()>& work) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setstacksize(&attr, stackSize);
  ThreadWork w{&work, nullptr};
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, threadMain, &w);
  pthread_attr_destroy(&attr);
  if (rc != 0) return false;
  pthread_join(thread, nullptr);
  if (w.error) std::rethrow_exception(w.error);
  return true;
}

}  // namespace kurvo
