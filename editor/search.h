// Search and replace: Find Next (^F), the confirmed replace loop (&R) and
// the search behind the folded view of lines holding the search string.
#pragma once

#include "editor/extensions.h"

namespace kurvo {

// Puts the search commands into the extension table.
void installSearchCommands(EditorExtensions& extensions);

}  // namespace kurvo
