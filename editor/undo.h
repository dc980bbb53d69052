// Undo, redo and undelete.  Every change to a buffer is an UndoRecord in the
// buffer's undo list, holding the affected lines themselves; undoing records
// the inverse in the redo list.  Each record is reported to the script runner
// once the change is applied.
#pragma once

#include <cstdint>

#include "text/linelist.h"

namespace kurvo {

enum UndoKind : int32_t {
  LINE_CHANGED = 0,
  LINES_DELETED = 1,
  LINES_INSERTED = 2,
  BLOCK_CHANGED = 3,
  RECT_MOVED = 4,
};

struct UndoRecord {
  // LINE_CHANGED, RECT_MOVED: the saved copy (a one-record list with the old
  // text); the others: the first affected line.
  LineRecord* first;
  // LINES_DELETED, LINES_INSERTED, BLOCK_CHANGED: the last affected line.
  LineRecord* last;
  // LINE_CHANGED, RECT_MOVED: the buffer line; LINES_DELETED: the line that
  // followed the range; LINES_INSERTED: the line before it; BLOCK_CHANGED:
  // the saved copies.
  LineRecord* third;
  // BLOCK_CHANGED: the last of the saved copies.
  LineRecord* count;
  FileRecord* file;
  int32_t kind;
  int32_t chain;  // 0 for a command's first record, k for the (k+1)-th
  UndoRecord* newer;
  UndoRecord* older;
};

// Records a change that has just been applied to `file`, as the newest
// record of its undo list (the redo list while undoing), and reports it to
// the runner.  A negative chain c means chain -c - 1 without trimming.
// Returns the list's new count, or -1 with the message.  With undo_limit
// below 1 nothing is kept: the lists of every buffer are freed, what the
// record would own is freed, and the runner parses everything again.
int recordUndo(LineRecord* first, LineRecord* last, LineRecord* third, LineRecord* count,
               FileRecord* file, int kind, int chain, Message& message);

// A change of one line made by the line editor: `snapshot` (a copy of the
// line before) becomes a LINE_CHANGED record unless the newest record is
// already one for this line; the runner hears of it either way.  Takes
// `snapshot`.  0, or -1 with the message.
int recordLineChange(LineRecord* snapshot, LineRecord* line, FileRecord* file, Message& message);

// Undo (redo false) or Redo of the newest step; the cursor line follows.
int undoStep(LineRecord*& cursorLine, FileRecord* file, FileRecord* placeMarks, Message& message,
             bool redo);
// Copies the lines of the newest deletion back after the cursor line, in
// their former order.
int undelete(LineRecord*& cursorLine, FileRecord* file, FileRecord* placeMarks, Message& message);

// Converts the texts the undo and redo lists keep of their own (saved and
// deleted lines), all or none, when a binary buffer switches between its
// hex and alternate representations (to the alternate one when
// `toAlternate`), their flags with them.  Non-zero when memory runs out.
int convertUndoTexts(FileRecord* file, bool toAlternate);

void dropOldest(FileRecord* file, bool redo);
// Frees both lists of a buffer (Quit).
void freeUndoLists(FileRecord* file);

// The newest LINE_CHANGED record of the undo list for `line`, or null.
UndoRecord* newestLineChange(FileRecord* file, const LineRecord* line);
// Whether the undo list holds a LINE_CHANGED record for `line` (cheap).
bool hasLineChange(const LineRecord* line);

// Whether a further edit may be merged into the newest undo record: not when
// the buffer was read or written since that record was made, for then the
// save point would still match a buffer that differs from the file.
bool mayExtendNewest(const FileRecord* file);

// The buffer as it was when last written: its save point is here.
void markSaved(FileRecord* file);
// An edit that left no record: the saved state can no longer be reached.
void loseSavePoint(FileRecord* file);

}  // namespace kurvo
