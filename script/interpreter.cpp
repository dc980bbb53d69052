#include "script/interpreter.h"

#include <cstdlib>

#include "script/clibrary.h"
#include "script/errors.h"
#include "script/expressions.h"
#include "script/lexer.h"

namespace kurvo {

InterpreterState interp;

namespace {

uintptr_t stackPosition() { return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)); }

}  // namespace

void armStackGuard(size_t stackSize) {
  uintptr_t here = stackPosition();
  size_t usable = stackSize > 2 * kStackReserve ? stackSize - kStackReserve : stackSize / 2;
  interp.stackLimit = here > usable ? here - usable : 0;
}

void checkNesting() {
  if (interp.stackLimit && stackPosition() < interp.stackLimit) raiseError(ERR_NESTED_CALLS);
}

void enterBuiltins() {
  registerCLibraryBuiltins();
  runBuiltinRegistrars();
  if (!interp.builtins.empty()) return;
  static BuiltinRecord records[kBuiltinCount];
  for (int i = 0; i < kBuiltinCount; ++i) {
    records[i] = BuiltinRecord{builtinTable[i].name, i};
    interp.builtins.insert(nameHash(builtinTable[i].name), &records[i]);
  }
}

TypeCode callBuiltin(ValueCell& cell) {
  BuiltinRecord* b = interp.builtins.find(lex.tokenValue);
  if (!b) raiseError(ERR_FUNCTION_UNDEFINED);
  // The row is read at the call, so functions filled in later count.
  BuiltinFunction function = builtinTable[b->row].function;
  if (!function) raiseError(ERR_FUNCTION_UNDEFINED);
  ValueDescriptor* result = function();
  TypeCode t = loadElement(cell, result, 0);
  delete result;
  return t;
}

int32_t currentSourceLine() { return lex.line ? lex.line->number : 0; }
int32_t callerSourceLine() { return interp.callerLine ? interp.callerLine->number : 0; }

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
  vars.locals.push(2147483647, sentinel);
  FunctionRecord* f = vars.functions.find(mainHash);
  if (!f) raiseError(ERR_NO_MAIN);
  decodeProgram(program);
  // The caller line points into the program, which may be freed before the
  // next run asks for it (the run markers do).
  struct Discard {
    ~Discard() {
      discardCompiledProgram();
      discardDecodedProgram();
      interp.callerLine = nullptr;
    }
  } discard;
  startReader(f->definitionLine);
  lex.pos = f->definitionPos;
  interp.callerLine = f->definitionLine;
  nextToken();
  callFunction();
}

int runEncoded(LineRecord* source) {
  int code = 0;
  bool started = runOnThread(kInterpreterStackSize, [&] {
    armStackGuard(kInterpreterStackSize);
    try {
      freeLines(interp.program);
      interp.program = nullptr;
      releaseVariables();
      enterBuiltins();
      interp.program = buildEncodedProgram(source);
      removeComments(interp.program);
      declarationPass(interp.program);
      callMain(interp.program);
    } catch (const ScriptError& e) {
      code = e.code() == ERR_EXIT ? 0 : e.code();
    } catch (const std::bad_alloc&) {
      code = ERR_OUT_OF_MEMORY;
    }
    interp.callDepth = 0;
    interp.loopDepth = interp.switchDepth = 0;
  });
  return started ? code : ERR_OUT_OF_MEMORY;
}

}  // namespace kurvo
