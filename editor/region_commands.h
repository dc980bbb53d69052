// The region commands: marking lines and rectangles, copy, move, delete,
// fill, overlay, moving and shifting a rectangle, and reflow.
#pragma once

#include "editor/extensions.h"

namespace kurvo {

// Puts the region commands into the extension table.
void installRegionCommands(EditorExtensions& extensions);

}  // namespace kurvo
