// The command line: its entry with history, the commands typed on it, and
// Return on a name in a read-only buffer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/linelist.h"

namespace kurvo {

// Esc and &C: opens the command line and runs what is entered; non-zero with
// a message to show modally.
int runCommandLine(Message& message);
// A command line given as text, run without the history.
int runCommandText(const std::string& text, Message& message);
// A command line given as text (the Command Line Input dialog), run as if
// typed on the command line: it joins the history.
int runCommandLineText(const std::string& text, Message& message);
// The command line's "r NAME": the buffer takes the name, is no longer read
// only nor "ErrList" or "Output", and counts as changed.
int renameBuffer(std::string_view name, Message& message);
// What a rename changes in a buffer, kept so that a rename can be taken back.
struct BufferNaming {
  std::string name;
  uint8_t bufferFlags = 0;
  uint8_t openFlags = 0;
  int16_t changed = 0;
  std::vector<uint8_t> lineFlags;
};
BufferNaming namingOf(const FileRecord* file);
void restoreNaming(FileRecord* file, const BufferNaming& naming);
// Return on a read-only buffer: opens the file named under the cursor.
void openNameUnderCursor();

}  // namespace kurvo
