// The calling convention every built-in follows: reading its arguments,
// building the result descriptor, reading and writing script
// texts safely, and the context a built-in may consult.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "script/interpreter.h"
#include "script/values.h"

namespace kurvo {

// Where an argument stands in the call's list.
enum ArgPosition : int {
  ARG_FIRST = 0,   // `(` before it, `,` after it
  ARG_MIDDLE = 1,  // `,` after it
  ARG_LAST = 2,    // `)` after it
  ARG_ONLY = 3,    // `(` before it, `)` after it
};

// Reads one argument of `type`: `int` and `char` need an `int` expression
// (error 20), `float` and `double` take any arithmetic value (error 20
// otherwise), a pointer needs a pointer (error 25) and leaves the target
// descriptor in `cell.target`.  Returns `type`.
TypeCode fetchArg(ValueCell& cell, TypeCode type, ArgPosition position);
// The check and conversion fetchArg applies to an argument's value.
void convertArgument(ValueCell& cell, TypeCode given, TypeCode wanted);
// Shorthands for the common argument types.
int32_t fetchInt(ArgPosition position);
double fetchDouble(ArgPosition position);
ValueDescriptor* fetchPointer(ArgPosition position);

// A built-in reads its argument list only through these (and the fetch
// functions above, which use them), up to and with the list's `)`: a call
// that was compiled serves them from the compiled form of its arguments.
//
// Reads the next token and raises `error` unless it is the delimiter `c`.
void expectDelimiter(char c, int error);
// Reads the next token: consumes it and returns true when it is `c`,
// otherwise puts it back.
bool acceptDelimiter(char c);
// Reads the next token: the delimiter's character, 0 for other tokens.
int nextDelimiter();
// Evaluates the expression that follows, as evalExpression does.
TypeCode evalArgument(ValueCell& cell);
// Reads the next token, which must name a variable (error `error`
// otherwise), and the variable's value, as the evaluator reads a variable.
TypeCode evalVariableArgument(ValueCell& cell, int error);
// The built-in reads the rest of its list token by token (a type name, a
// variable's name): the reader is placed where the list has been read to.
void readArgumentTokens();

// The result descriptor of the call, holding a copy of the value; for a
// pointer the cell's carried size becomes the element size the caller sees.
// The evaluator reads its element 0 at once: it stays valid only until the
// next built-in returns.
ValueDescriptor* makeResult(const ValueCell& cell, TypeCode type);
ValueDescriptor* makeIntResult(int32_t value);
ValueDescriptor* makeDoubleResult(double value);

// --- Script texts ------------------------------------------------------------
// A text is the data of a `char` target from its element 0 up to the first
// NUL, or up to the end of its block when no NUL comes first.

// The bytes a `char` target reaches: from its element 0 to its block's end.
struct TextStorage {
  char* data;
  size_t capacity;
};

// Error 16 when the target is not `char`, 51 when it has no storage, 50 when
// it points outside its block.
TextStorage textStorage(const ValueDescriptor* target);
// The same checks, without raising: false where they fail.
bool tryTextStorage(const ValueDescriptor* target, TextStorage& storage);

std::string scriptText(const ValueDescriptor* target);
// Writes `text` and a NUL into the target; error 50 when they do not fit in
// the block (nothing is written then).
void storeScriptText(const ValueDescriptor* target, std::string_view text);
// The same for the target's text followed by `tail`, written after it.
void appendScriptText(const ValueDescriptor* target, std::string_view tail);

// A pointer argument whose target is `char` (error 16 otherwise).
ValueDescriptor* fetchTextTarget(ArgPosition position);
// The text of a pointer argument.
std::string fetchText(ArgPosition position);

// --- Formatting ----------------------------------------------------------------

// printf-style formatting in the "C" locale whatever the user's locale, cut
// at `limit` characters and at the first NUL.
std::string formatInCLocale(size_t limit, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// The same appended to `out`, for a limit below 256.
void appendInCLocale(std::string& out, size_t limit, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// strtod in the "C" locale: the number at the start of `text` after white
// space, 0.0 when there is none.
double scanDouble(const char* text);

// --- Context -----------------------------------------------------------------

// currentSourceLine() and callerSourceLine() (interpreter.h) give the number
// of the line being executed and of the caller's line.

// The index of the next display item drawn by the current line; each call
// takes one.
uint32_t takeLineItem();

}  // namespace kurvo
