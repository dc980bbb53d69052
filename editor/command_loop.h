// The editor's command loop: each round hands the current line to the line
// editor, records the line's change, and carries out the key it returned as
// a buffer-level command.
#pragma once

#include "text/keys.h"
#include "text/linelist.h"

namespace kurvo {

// The editor thread's body.  First entry (a ring given): edits the ring's
// buffers from the first one and returns 0 when the last one is closed, -1
// when the ring cannot be set up.  Nested entry (no ring, the line number of
// a breakpoint as text): edits in the current buffer from that line and
// returns 0 when Exec or Step continues the script.
int runEditor(FileRecord* ring, const char* lineNumberText, Message& message);

// Carries out one key as the command loop does; true when the editor ends
// (the last buffer was closed) or the nested loop returns to the script.
bool dispatchKey(EditorKey key);

}  // namespace kurvo
