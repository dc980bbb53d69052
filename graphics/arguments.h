// Argument reading shared by the graphics built-ins, on top of the calling
// convention of script/builtins.h.
#pragma once

#include <cstdint>

#include "script/values.h"

namespace kurvo {

// Reads "(" and ")" (error 14 when either is missing).
void readNoArguments();
// Evaluates one expression as a double without reading a delimiter after
// it (error 20 when it is not arithmetic).
double evalDouble();
// The same, converted to int.
int32_t evalInt();
// Reads "(" (error 14).
void readOpeningParenthesis();
// Reads the token after an argument: true for ",", false for ")", error 14
// for anything else.
bool moreArguments();

// The result of every graphics built-in that has none of its own.
ValueDescriptor* noResult();

}  // namespace kurvo
