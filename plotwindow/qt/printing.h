// Printing the plot window's picture on a CUPS queue: the queues asked of
// Qt Print Support (which may block: call it on the worker), a choice when
// there are several, the page drawn through the screen back end on a QPrinter
// at a fixed resolution, the printable area in device pixels, the screen's
// view kept.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kurvo {

// The printer's resolution in dots per inch.
inline constexpr int kPrintResolution = 600;

// Picks one of the queues' names: its index, or -1 to print nothing.
using ChooseQueue = std::function<int(const std::vector<std::string>& queues)>;

// Prints the displayed picture as a job named `documentName`.  0 when it was
// printed or the choice was cancelled; otherwise non-zero with the reason in
// `message`.
int printPicture(const std::string& documentName, const ChooseQueue& choose, std::string& message);

}  // namespace kurvo
