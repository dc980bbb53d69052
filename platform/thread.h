// Threads with an explicit stack size, for the interpreter's deep recursion.
#pragma once

#include <cstddef>
#include <functional>

namespace kurvo {

// Runs `work` on a new thread with a stack of `stackSize` bytes, in the "C"
// numeric locale, and waits for it.  Exceptions escaping `work` are passed
// back to the caller.  Returns false when the thread could not be started.
bool runOnThread(size_t stackSize, const std::function<void()>& work);

}  // namespace kurvo
