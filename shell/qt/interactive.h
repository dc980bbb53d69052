// The interactive program: the editor's frame and the plot frame on the
// window system, the editor thread, and the event loop until the editor ends.
#pragma once

namespace kurvo {

// Whether a window system can be reached: false (with the reason) when Qt
// would use X and DISPLAY is unset or no X server answers it.
bool displayAvailable(const char*& reason);

// `kurvo [FILE [OPTIONS]]...`: the exit status.  Makes the application
// object itself unless one exists (the widget tests make theirs).
int runInteractive(int argc, char** argv);

}  // namespace kurvo
