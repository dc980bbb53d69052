// The command line on the status row: its history, its editing, and the
// small command language it carries out.
#pragma once

#include "editor/extensions.h"

namespace kurvo {

// Puts the command line into the extension table.
void installCommandLine(EditorExtensions& extensions);

}  // namespace kurvo
