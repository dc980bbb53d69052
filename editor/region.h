// The marked region's bookkeeping that every command needs: clearing it,
// and keeping it valid when lines of its buffer are unlinked or freed.  The
// region commands themselves (marking, copy, move, delete, rectangles,
// reflow) build on these.
#pragma once

#include "text/linelist.h"

namespace kurvo {

// Unmark: clears the marks of the region's lines and forgets it.
void clearRegion();
// Before the lines first..last of `file` are unlinked: a region of only
// those lines is cleared, one that starts or ends among them shrinks, and
// one that they cut into otherwise is cleared.
void regionBeforeUnlink(const FileRecord* file, LineRecord* first, LineRecord* last);
// Before the lines of `file` are freed: the region there is forgotten.
void regionBeforeFree(const FileRecord* file);
// 0 none, 1 lines, 2 rectangle.
int regionKind();

}  // namespace kurvo
