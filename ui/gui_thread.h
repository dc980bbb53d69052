// Work handed to the GUI thread, the one thread that touches widgets.
#pragma once

#include <functional>

namespace kurvo {

// Whether the calling thread is the GUI thread (false before the
// application object exists).
bool onGuiThread();
// Runs `work` on the GUI thread: at once when called there, else queued to
// its event loop.  False when there is no application to run it.
bool postToGui(std::function<void()> work);
// Always queued, also from the GUI thread (after the current event).
bool queueToGui(std::function<void()> work);

}  // namespace kurvo
