// The declaration pass and the declarations of globals and locals.
#pragma once

#include "script/values.h"

namespace kurvo {

// Declares globals, functions and string constants and resolves every
// variable token of the encoded program to a global or a local.
void declarationPass(LineRecord* program);
// A declaration at depth 0 that starts with a type (or `int` by default).
void declareGlobals(int32_t typeHash);
// A declaration statement inside a function body.
void declareLocals(int32_t typeHash);
// Runs the initialiser after `=` of a declared variable.
void initialise(int kind, int32_t hash, TypeCode type, int32_t count);

TypeCode typeOfName(int32_t typeHash);

}  // namespace kurvo
