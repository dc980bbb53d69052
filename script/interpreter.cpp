/*
 * Runs a script from its source lines to the end of `main`, and holds the shared `interpreter`
 * state. runEncoded does the work on a thread with its own stack: it drops the previous program
 * and variables, enters the built-ins, encodes and declares the new program, then callMain decodes
 * it and calls `main`. Script errors travel as exceptions up to runEncoded, which turns them into
 * a return code. armStackGuard sets the limit that checkNesting tests against during the run.
 */
#include "script/interpreter.h"

#include <cstdlib>

#include "script/clibrary.h"
#include "script/errors.h"
#include "script/expressions.h"
#include "script/lexer.h"

namespace kurvo {

InterpreterState interpreter;

namespace {

uintptr_t stackPosition() { return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)); }

}  // namespace

void armStackGuard(size_t stackSize) {
  uintptr_t here = stackPosition();
  // With a stack of 1000 and a reserve of 100, 900 is usable; with a reserve of 600, half the
  // stack, 500, is taken instead. The limit lies below `here` because the stack grows downwards,
  // and 0 switches the check off.
  size_t usable = stackSize > 2 * kStackReserve ? stackSize - kStackReserve : stackSize / 2;
  interpreter.stackLimit = here > usable ? here - usable : 0;
}

void checkNesting() {
  if (interpreter.stackLimit && stackPosition() < interpreter.stackLimit)
    raiseError(ERR_NESTED_CALLS);
}

void NestingLevel::raiseNestingError() { raiseError(ERR_NESTED_CALLS); }

void enterBuiltins() {
  registerCLibraryBuiltins();
  runBuiltinRegistrars();
  // The map is filled once; its pointers stay valid because `records` is static.
  if (!interpreter.builtins.empty()) return;
  static BuiltinRecord records[kBuiltinCount];
  for (int i = 0; i < kBuiltinCount; ++i) {
    records[i] = BuiltinRecord{builtinTable[i].name, i};
    interpreter.builtins.insert(nameHash(builtinTable[i].name), &records[i]);
  }
}

const BuiltinRecord* findBuiltin(int32_t hash) {
  const BuiltinRecord* b = interpreter.builtins.find(hash);
  if (!b) raiseError(ERR_FUNCTION_UNDEFINED);
  return b;
}

TypeCode callBuiltin(ValueCell& cell) { return callBuiltin(cell, findBuiltin(lexer.tokenValue)); }

TypeCode callBuiltin(ValueCell& cell, const BuiltinRecord* b) {
  // The row is read at the call, so functions filled in later count.
  BuiltinFunction function = builtinTable[b->row].function;
  if (!function) raiseError(ERR_FUNCTION_UNDEFINED);
  return loadElement(cell, function(), 0);
}

int32_t currentSourceLine() { return lexer.line ? lexer.line->number : 0; }
int32_t callerSourceLine() { return interpreter.callerLine ? interpreter.callerLine->number : 0; }

}  // namespace kurvo

#include "platform/thread.h"
#include "script/compile_cache.h"
#include "script/declarations.h"
#include "script/decoded_program.h"
#include "script/statements.h"

namespace kurvo {

void callMain(LineRecord* program) {
  static const int32_t mainHash = nameHash("main");
  ValueDescriptor sentinel{};
  variables.locals.push(2147483647, sentinel);
  FunctionRecord* f = variables.functions.find(mainHash);
  if (!f) raiseError(ERR_NO_MAIN);
  decodeProgram(program);
  // The caller line points into the program, which may be freed before the
  // next run asks for it (the run markers do).
  struct Discard {
    // A destructor does this so that it also happens when a script error unwinds callMain.
    ~Discard() {
      discardCompiledProgram();
      discardDecodedProgram();
      interpreter.callerLine = nullptr;
    }
  } discard;
  startReader(f->definitionLine);
  lexer.pos = f->definitionPos;
  interpreter.callerLine = f->definitionLine;
  nextToken();
  callFunction();
}

void resetCallState() {
  // An exception leaves these counters at whatever depth it was raised; they must be 0 before the
  // next run.
  interpreter.callDepth = 0;
  interpreter.nestingDepth = 0;
  interpreter.loopDepth = interpreter.switchDepth = 0;
  interpreter.callerLine = nullptr;
}

int runEncoded(LineRecord* source) {
  int code = 0;
  bool started = runOnThread(kInterpreterStackSize, [&] {
    armStackGuard(kInterpreterStackSize);
    try {
      freeLines(interpreter.program);
      // Cleared at once, so an error in the steps below cannot leave a pointer to freed lines.
      interpreter.program = nullptr;
      releaseVariables();
      enterBuiltins();
      interpreter.program = buildEncodedProgram(source);
      removeComments(interpreter.program);
      declarationPass(interpreter.program);
      callMain(interpreter.program);
    } catch (const ScriptError& e) {
      // ERR_EXIT ends the run without counting as an error.
      code = e.code() == ERR_EXIT ? 0 : e.code();
    } catch (const std::bad_alloc&) {
      code = ERR_OUT_OF_MEMORY;
    }
    resetCallState();
  });
  return started ? code : ERR_OUT_OF_MEMORY;
}

}  // namespace kurvo
