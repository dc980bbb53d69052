// The built-ins that mirror the C library: mathematics, strings, memory,
// output and exit.
#pragma once

#include <string>
#include <string_view>

#include "script/builtin_table.h"

namespace kurvo {

// Fills the C library's rows of the built-in table.
void registerCLibraryBuiltins();

// Whether `function` is one of the C library's built-ins.  Each of them reads
// its argument list up to the `)` that closes it, or raises an error.
bool isCLibraryBuiltin(BuiltinFunction function);

// The computation of a mathematical built-in that takes one or two `double`
// arguments and returns a `double` (exactly one of the two is set).
struct MathBuiltin {
  double (*unary)(double);
  double (*binary)(double, double);
};
// The kernel of `function`, or null when it is not such a built-in.
const MathBuiltin* mathBuiltinOf(BuiltinFunction function);

// What malloc and free do once their argument is fetched, shared with
// compiled calls: a block of `n` zeroed chars, and the release of the block
// a pointer to its start reaches (error 7 for any other pointer).
ValueDescriptor* allocateChars(int32_t n);
void freeChars(const ValueDescriptor* target);
enum MemoryBuiltin { NOT_MEMORY, MEMORY_ALLOCATE, MEMORY_FREE };
MemoryBuiltin memoryBuiltinOf(BuiltinFunction function);

// The text of printf and sprintf: formats `format` with the argument
// expressions that follow in the token stream (after their `,`, already
// read when `argumentsFollow`), up to and including the closing `)`.  `%%` is a per cent sign;
// every other conversion takes one argument and accepts flags, a width, a precision and a letter
// that fits the argument's type (error 20 otherwise).  Each conversion gives at most 79 characters
// and the whole text at most 255.
void formatArgs(std::string& out, std::string_view format, bool argumentsFollow);

}  // namespace kurvo
