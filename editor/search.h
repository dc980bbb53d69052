// Search and replace: Find Next, the replace loop and the folded view's search.
#pragma once

#include "text/keys.h"
#include "text/linelist.h"

namespace kurvo {

// ^F (Find Next) and &R (the replace loop).
void searchCommand(EditorKey key);

// The search of the folded view of lines with the search string: the record
// holding the next match from `from` on, within the current buffer, or null.
LineRecord* foldSearch(LineRecord* from);

}  // namespace kurvo
