// Installing the graphics engine: its rows of the built-in table and the
// runner's hooks.  The batch modes, the program and the tests call
// installGraphics() once before they run scripts.
#pragma once

#include <span>

#include "script/builtin_table.h"

namespace kurvo {

void installGraphics();
// Frees everything the engine holds (both lists, the state's paths, the
// saved states, the persistent highlights, the dash slots) and returns it
// to its state at start-up; at program end, and between tests.
void releaseGraphics();

struct NamedBuiltin {
  const char* name;
  BuiltinFunction function;
};
void registerBuiltins(std::span<const NamedBuiltin> rows);

// The rows of each group of built-ins.
void registerPathBuiltins();
void registerStateBuiltins();
void registerOptionBuiltins();

}  // namespace kurvo
