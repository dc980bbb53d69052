// Waiting for what another thread does: a condition polled until it holds or
// a time-out passes, so that a test that would hang fails instead.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>

namespace kurvo::test {

// Whether `ready` held within `timeout`.
bool waitFor(const std::function<bool()>& ready,
             std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Whether the thread `tid` of this process is asleep (waiting on a lock or a
// condition) rather than running.
bool threadIsAsleep(pid_t tid);

}  // namespace kurvo::test
