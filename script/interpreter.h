// The interpreter's run state shared by the evaluator and the statement
// executor, and the calls of script functions and built-ins.
#pragma once

#include <cstdint>

#include "script/builtin_table.h"
#include "script/values.h"

namespace kurvo {

// Completion codes of the statement executor.
enum Completion : int {
  COMPLETE_NORMAL = 0,
  COMPLETE_RETURN = 12,
  COMPLETE_BREAK = 16,
  COMPLETE_CONTINUE = 17,
};

// Statement contexts.
enum StatementContext : int {
  CONTEXT_BODY = 0,
  CONTEXT_BRANCH = 1,
  CONTEXT_LOOP = 2,
  CONTEXT_SWITCH = 3,
};

struct ReturnValue {
  TypeCode type;
  ValueCell cell;
  bool set;
};

struct BuiltinRecord {
  const char* name;
  int row;  // index in the built-in table
};

struct InterpreterState {
  ReturnValue returnValue{};
  LineRecord* callerLine = nullptr;
  LineRecord* program = nullptr;  // the encoded program
  SymbolTree<BuiltinRecord> builtins;
  int loopDepth = 0;    // loops of the current activation around the statement
  int switchDepth = 0;  // switches likewise
  int callDepth = 0;
  int nestingDepth = 0;  // levels of NestingLevel open in the current call
  // Lowest stack address the interpreter may reach before it reports error 12.
  uintptr_t stackLimit = 0;
};

extern InterpreterState interpreter;

// Script calls nest at most this deep.
inline constexpr int kMaxCallDepth = 100000;
// Expressions and statements nest at most this deep within one call, the
// same in every build: how deep the stack itself would allow depends on the
// size of the interpreter's frames, which the compiler's optimisation changes.
inline constexpr int kMaxNesting = 10000;
// Stack the interpreter's thread is given, and the reserve kept below the
// nesting guard for built-ins and the error path.
// AddressSanitizer cannot unwind an exception on a stack above 64 MiB (GCC
// tells of it by a macro, clang by a feature).
#if defined(__SANITIZE_ADDRESS__)
#define KURVO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KURVO_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(KURVO_ADDRESS_SANITIZER)
inline constexpr size_t kInterpreterStackSize = size_t(60) << 20;
#else
inline constexpr size_t kInterpreterStackSize = size_t(1) << 30;
#endif
inline constexpr size_t kStackReserve = size_t(8) << 20;

// Sets the nesting guard for a run that starts at the current stack depth
// on a stack of `stackSize` bytes.
void armStackGuard(size_t stackSize);

// Guards the interpreter's own stack against runaway nesting (error 12).
void checkNesting();

// One level of the interpreter's own recursion (an expression, a statement
// list, a compiled body); error 12 beyond kMaxNesting levels in one call or
// when the stack guard is reached.
class NestingLevel {
 public:
  NestingLevel() {
    if (interpreter.nestingDepth >= kMaxNesting) raiseNestingError();
    checkNesting();
    ++interpreter.nestingDepth;
  }
  ~NestingLevel() { --interpreter.nestingDepth; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;

 private:
  [[noreturn]] static void raiseNestingError();
};

void callFunction();
// Calls the built-in of the current TK_BUILTIN token; returns its result.
TypeCode callBuiltin(ValueCell& cell);
// The same for the built-in's record, found already (findBuiltin).
TypeCode callBuiltin(ValueCell& cell, const BuiltinRecord* b);
// The record of the built-in named by `hash`; error 10 when there is none.
const BuiltinRecord* findBuiltin(int32_t hash);
void enterBuiltins();

// Line numbers offered to built-ins.
int32_t currentSourceLine();
int32_t callerSourceLine();

}  // namespace kurvo

namespace kurvo {

// Runs the declared program's `main` (the sentinel, the lookup and the call);
// raises error 35 when there is none.
void callMain(LineRecord* program);

// What a run leaves of its calls, also after an error: no depth of calls,
// loops or switches, and no caller line (it points into the program, which
// may be freed before the next run asks for it).
void resetCallState();

// Encodes `source`, runs the declaration pass and calls `main`, on a thread
// with the interpreter's stack.  Returns 0 after a normal end (also
// `exit(0)`), else the error code.  The encoded program is left in
// interpreter.program until the next call.
int runEncoded(LineRecord* source);

}  // namespace kurvo
