// The region commands: marking lines and rectangles, copy, move, delete,
// overlay, reflow, fill and the rectangle moves and shifts.
#pragma once

#include "text/keys.h"

namespace kurvo {

// %L %B %C %M %D %F %O %R, the rectangle moves #t #v #x #r and the shifts ^^ ^_.
void regionCommand(EditorKey key);

}  // namespace kurvo
