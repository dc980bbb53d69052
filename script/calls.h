// Calls of script functions: the arguments on the local list, the activation
// that restores the caller, the parameters bound as the function's header
// declares them, and the body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "script/interpreter.h"
#include "script/values.h"

namespace kurvo {

// Pushes one argument as an unnamed local.
inline void pushArgument(TypeCode t, const ValueCell& cell) {
  ValueDescriptor* target = t == TYPE_POINTER ? keepPointer(cell.target) : nullptr;
  ValueDescriptor& d = variables.locals.push(0).value;
  makeScalar(d, t, 0);
  if (t == TYPE_POINTER)
    d.cell.target = target;
  else
    std::memcpy(&d.cell, &cell, sizeof d.cell);
}

// Runs `f` with the arguments that stand on the local list above
// `frameBase`; the reader stands after the call's `)` and is put back there.
// The returned value is left in the return value record.
void invokeFunction(FunctionRecord* f, size_t frameBase, size_t argumentCount);

class CompiledFunction;
// The same with the compiled form of `f` known (null: `f` is read token by
// token), as compiledFunction gives it for the running program.
void invokeFunction(FunctionRecord* f, const CompiledFunction* compiled, size_t frameBase,
                    size_t argumentCount);

// A parameter as the header declares it.
struct Parameter {
  bool typed = false;
  TypeCode type = TYPE_INT;
  int stars = 0;
  int32_t name = 0;
};

// What reading a function's header meets, in order; each call comes with the
// reader just after what it describes.
class HeaderVisitor {
 public:
  virtual void parameter(const Parameter& p) = 0;
  // An old-style declaration of a parameter between `)` and `{`.
  virtual void oldStyle(const Parameter& p, TypeCode type) = 0;

 protected:
  ~HeaderVisitor() = default;
};

// Reads a header from the function's name to its `{`, which is put back.
void readFunctionHeader(HeaderVisitor& visitor);

// Gives an argument the declared type of its parameter.
// (What declareParameter does not pass at once: a pointer parameter, or
// a typed one whose argument has another type.)
void convertParameter(ValueDescriptor& arg, bool typed, TypeCode type, bool pointer);
inline void declareParameter(ValueDescriptor& arg, bool typed, TypeCode type, bool pointer) {
  // An argument of the declared type, or of any type where none is
  // declared, stays as it is.
  if (!pointer && (!typed || arg.type == type)) return;
  convertParameter(arg, typed, type, pointer);
}

}  // namespace kurvo
