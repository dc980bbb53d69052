// The line editor: edits a working copy of one line in place, handling
// typing and every key that changes or moves within the line, and returns
// the first key it does not handle itself.
#pragma once

#include <cstdint>

#include "text/keys.h"
#include "text/linelist.h"

namespace kurvo {

struct EditedSpan;

// Results below 0.
enum : int { EDIT_NO_COPY = -1, EDIT_NOT_STORED = -3 };

// Edits `line` of `file` in screen row `row`, its text from column `left`
// with `width` + 1 columns.  `commandLine` lifts the protection of marker
// lines (the command line edits its history with it).  Returns the key it
// did not handle (>= 0), or EDIT_NOT_STORED with "out of memory".  With
// `before`, the line's text as it was when the call began is handed there
// (the caller frees it) if the call replaced it, else null; with `changed`,
// where the call changed the text.
int editLine(LineRecord* line, FileRecord* file, Message& message, int left, int& cursorColumn,
             int width, int row, bool insertMode, bool commandLine, uint8_t attribute,
             char** before = nullptr, EditedSpan* changed = nullptr);

// Whether the line editor may change the text of `line`: not read only, not
// in a folded view, and (outside the command line) not a marker line.
bool lineEditable(const LineRecord* line, bool commandLine = false);

// Insert Ctrl Char: prompts and reads a letter (its control character) or
// up to three digits (a decimal code); 0 when cancelled.
int readControlCharacter();

// A separator for word moves and auto wrap: white space, "(", ")" or ",".
bool isSeparator(char c);

// The keys the command table gives to the command loop (whether or not the
// line editor handles them first).
bool isLoopKey(EditorKey code);

}  // namespace kurvo
