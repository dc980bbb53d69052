// The command line: its entry with history, the commands typed on it, and
// Return on a name in a read-only buffer.
#pragma once

#include <string>

#include "text/linelist.h"

namespace kurvo {

// Esc and &C: opens the command line and runs what is entered; non-zero with
// a message to show modally.
int runCommandLine(Message& message);
// A command line given as text (the Command Line Input dialog).
int runCommandText(const std::string& text, Message& message);
// Return on a read-only buffer: opens the file named under the cursor.
void openNameUnderCursor();

}  // namespace kurvo
