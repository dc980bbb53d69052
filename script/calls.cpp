/*
 * Runs a call of a script function from its name to its return value. The arguments are evaluated
 * onto the local list, an Activation saves the caller's state and installs the callee's, and the
 * body runs either compiled or token by token. The frame base, taken before the first argument is
 * pushed, is shared by all steps: the Binder finds the arguments from it and the Activation pops
 * back to it. Reading a header is kept apart from acting on it, so readFunctionHeader only reports
 * what it meets to a HeaderVisitor.
 */
#include "script/calls.h"

#include <cstring>

#include "script/compile_cache.h"
#include "script/compiled_function.h"
#include "script/declarations.h"
#include "script/errors.h"
#include "script/expressions.h"
#include "script/lexer.h"
#include "script/statements.h"

namespace kurvo {

namespace {

// Expects the reader just before `(` and leaves it after `)`. For `f(1, 2)` it pushes two unnamed
// locals and returns 2; for `f()` it returns 0.
size_t evaluateArguments() {
  nextToken();
  if (!isDelimiterToken('(')) raiseError(ERR_PARENS_EXPECTED);
  nextToken();
  if (isDelimiterToken(')')) return 0;
  // The token read to test for an empty list already belongs to the first expression, so it goes
  // back.
  putBack();
  size_t count = 0;
  while (true) {
    ValueCell cell;
    TypeCode t = evalExpression(cell);
    pushArgument(t, cell);
    ++count;
    nextToken();
    if (isDelimiterToken(')')) return count;
    if (!isDelimiterToken(',')) raiseError(ERR_PARENS_EXPECTED);
  }
}

// Reads `[type] {*} name {[...]}`; the first token is read.
Parameter readParameter() {
  // Leaves the token after the parameter as the current one, for the caller to test. `char
  // *names[]` gives type char and two stars, since each pair of brackets counts as one more
  // pointer level.
  Parameter p;
  if (lexer.tokenKind == TK_TYPE) {
    p.typed = true;
    p.type = typeOfName(lexer.tokenValue);
    nextToken();
  }
  while (isDelimiterToken('*')) {
    ++p.stars;
    nextToken();
  }
  if (lexer.tokenKind != TK_LOCAL && lexer.tokenKind != TK_VARIABLE && lexer.tokenKind != TK_GLOBAL)
    raiseError(ERR_PARAMETER);
  p.name = lexer.tokenValue;
  nextToken();
  while (isDelimiterToken('[')) {
    ++p.stars;
    // The contents of the brackets are skipped unread; the end-of-source test stops the loop when
    // `]` never comes.
    do {
      nextToken();
      if (atEndOfSource()) raiseError(ERR_PARAMETER);
    } while (!isDelimiterToken(']'));
    nextToken();
  }
  return p;
}

// Old-style declarations between the parameter list and the body.
void readOldStyleDeclarations(HeaderVisitor& visitor) {
  while (true) {
    nextToken();
    if (isBraceToken('{') || atEndOfSource()) {
      // The brace goes back because the body is run from it.
      putBack();
      return;
    }
    bool typed = lexer.tokenKind == TK_TYPE;
    // A declaration without a type counts as int. The type holds up to the `;`, so `char a, *b;`
    // reports both as char, with one star for b.
    TypeCode type = typed ? typeOfName(lexer.tokenValue) : TYPE_INT;
    if (typed) nextToken();
    while (true) {
      visitor.oldStyle(readParameter(), type);
      if (isDelimiterToken(';')) break;
      if (!isDelimiterToken(',')) raiseError(ERR_PARAMETER);
      nextToken();
    }
  }
}

// Binds the arguments as the header is read.
class Binder final : public HeaderVisitor {
 public:
  Binder(size_t frameBase, size_t argumentCount)
      : frameBase_(frameBase), argumentCount_(argumentCount) {}

  void parameter(const Parameter& p) override {
    // More parameters than arguments is an error; surplus arguments are accepted and stay on the
    // list unnamed.
    if (bound_ >= argumentCount_) raiseError(ERR_PARAMETER);
    Entry& arg = variables.locals.at(frameBase_ + bound_++);
    arg.name = p.name;
    declareParameter(arg.value, p.typed, p.type, p.stars > 0);
  }

  void oldStyle(const Parameter& p, TypeCode type) override {
    // Passed as typed even when the type was left out, since the int default must then be applied
    // too.
    declareParameter(boundParameter(p.name), true, type, p.stars > 0);
  }

 private:
  ValueDescriptor& boundParameter(int32_t name) {
    // Only parameters already bound from the list are searched, so declaring a name that is not
    // among them raises an error.
    for (size_t i = frameBase_; i < frameBase_ + bound_; ++i)
      if (variables.locals.at(i).name == name) return variables.locals.at(i).value;
    raiseError(ERR_PARAMETER);
  }

  size_t frameBase_;
  size_t argumentCount_;
  size_t bound_ = 0;
};

// Restores the caller's state whichever way the call ends; the reader goes
// back to the call only when it ends normally (finish), an error keeps it
// where the error was found, for its report.
struct Activation {
  FunctionRecord* function;
  FunctionRecord* previous;
  // A recursive call shares the same FunctionRecord, so the outer call's base must be saved before
  // it is overwritten.
  size_t previousBase;
  SavedPosition position;
  LineRecord* callerLine;
  int loopDepth, switchDepth, nestingDepth;
  size_t frameBase;

  Activation(FunctionRecord* f, size_t base)
      : function(f),
        previous(variables.currentFunction),
        previousBase(f->frameBase),
        position(savePosition()),
        callerLine(interpreter.callerLine),
        loopDepth(interpreter.loopDepth),
        switchDepth(interpreter.switchDepth),
        nestingDepth(interpreter.nestingDepth),
        frameBase(base) {
    // A destructor does not run for an object whose constructor fails, so the depth is taken back
    // by hand, before any other state has changed.
    if (++interpreter.callDepth > kMaxCallDepth) {
      --interpreter.callDepth;
      raiseError(ERR_NESTED_CALLS);
    }
    f->frameBase = base;
    variables.currentFunction = f;
    variables.locals.touch();
    // Must be set while the reader is still at the call; running the body moves lexer.line.
    interpreter.callerLine = lexer.line;
    // The callee counts its loops and switches from zero, whatever the call itself is nested in.
    interpreter.loopDepth = interpreter.switchDepth = interpreter.nestingDepth = 0;
  }
  void finish() {
    restorePosition(position);
    interpreter.callerLine = callerLine;
  }
  ~Activation() {
    // Drops the arguments and whatever the body added above them; the return value is kept
    // elsewhere and survives.
    variables.locals.popTo(frameBase);
    variables.currentFunction = previous;
    function->frameBase = previousBase;
    variables.locals.touch();
    interpreter.loopDepth = loopDepth;
    interpreter.switchDepth = switchDepth;
    interpreter.nestingDepth = nestingDepth;
    --interpreter.callDepth;
  }
};

// Runs the function of the activation on its arguments.
[[gnu::always_inline]] inline void runActivation(Activation& activation,
                                                 const CompiledFunction* compiled,
                                                 size_t argumentCount) {
  FunctionRecord* f = activation.function;
  checkUserBreak();  // Ctrl+Break also stops a runaway recursion
  if (compiled) {
    compiled->run(activation.frameBase, argumentCount);
  } else {
    // Without a compiled form the reader itself jumps to the definition; finish() brings it back.
    lexer.line = f->definitionLine;
    lexer.pos = f->definitionPos;
    Binder binder(activation.frameBase, argumentCount);
    readFunctionHeader(binder);
    variables.locals.touch();
    runStatements(CONTEXT_BODY);
  }
  // A function that ends without returning a value yields int 0.
  if (!interpreter.returnValue.set)
    interpreter.returnValue = ReturnValue{TYPE_INT, intCell(0), true};
  activation.finish();
}

}  // namespace

void convertParameter(ValueDescriptor& arg, bool, TypeCode type, bool pointer) {
  if (pointer) {
    // Only being a pointer is checked, not what it points to.
    if (arg.type != TYPE_POINTER) raiseError(ERR_TYPE_MISMATCH);
    return;
  }
  if (arg.type == TYPE_POINTER) raiseError(ERR_TYPE_MISMATCH);
  ValueCell cell{};
  // The descriptor's cell is copied out, converted and copied back, with type and size updated to
  // match. An int 3 passed to a double parameter becomes 3.0 with the element size of a double.
  std::memcpy(&cell, &arg.cell, sizeof arg.cell);
  convertValue(arg.type, type, cell);
  arg.type = type;
  arg.size = elementSize(type);
  std::memcpy(&arg.cell, &cell, sizeof arg.cell);
}

void readFunctionHeader(HeaderVisitor& visitor) {
  // The reader is at the definition line: read up to its `(`.
  do {
    nextToken();
    if (atEndOfSource()) raiseError(ERR_UNEXPECTED_END);
  } while (!isDelimiterToken('('));
  nextToken();
  // On each test the current token is the one after a parameter or comma, so an empty list skips
  // the loop and a comma directly before `)` is accepted.
  while (!isDelimiterToken(')')) {
    visitor.parameter(readParameter());
    if (isDelimiterToken(',')) {
      nextToken();
    } else if (!isDelimiterToken(')')) {
      raiseError(ERR_PARENS_EXPECTED);
    }
  }
  readOldStyleDeclarations(visitor);
}

void invokeFunction(FunctionRecord* f, size_t frameBase, size_t argumentCount) {
  Activation activation(f, frameBase);
  // The compiled form is looked up with the activation in place, so an error raised there also
  // restores the caller.
  runActivation(activation, compiledFunction(f), argumentCount);
}

void invokeFunction(FunctionRecord* f, const CompiledFunction* compiled, size_t frameBase,
                    size_t argumentCount) {
  Activation activation(f, frameBase);
  runActivation(activation, compiled, argumentCount);
}

void callFunction() {
  // The name must be looked up first, because reading the arguments replaces the current token.
  FunctionRecord* f = variables.functions.find(lexer.tokenValue);
  if (!f) raiseError(ERR_FUNCTION_UNDEFINED);
  interpreter.returnValue.set = false;
  size_t frameBase = variables.locals.top();
  size_t argumentCount = evaluateArguments();
  invokeFunction(f, frameBase, argumentCount);
}

}  // namespace kurvo
