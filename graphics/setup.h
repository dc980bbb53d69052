// Installing the graphics engine: its rows of the built-in table and the
// runner's hooks.  The batch modes, the program and the tests call
// installGraphics() once before they run scripts.
#pragma once

namespace kurvo {

void installGraphics();

// The rows of each group of built-ins.
void registerPathBuiltins();
void registerStateBuiltins();
void registerOptionBuiltins();

}  // namespace kurvo
