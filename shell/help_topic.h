// kurvo --help-topic NAME: a topic of the language help, for a terminal.
#pragma once

namespace kurvo {

// Opens the help file beside the executable and prints the lines of the
// topic `name` to standard output: 0.  A name that is no topic: "no help
// found for NAME" on standard error, 1.  A help file that cannot be opened:
// its message on standard error, 2.
int printHelpTopic(const char* name);

}  // namespace kurvo
