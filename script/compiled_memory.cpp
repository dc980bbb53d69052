/*
 * Evaluates the argument as an int to allocate or as a pointer to free, and sets the site after
 * the closing parenthesis before touching storage, so an error there is reported past the call.
 */
#include "script/compiled_memory.h"

#include "script/errors.h"

namespace kurvo {

MemoryNode::MemoryNode(MemoryBuiltin kind, ArgumentPart argument, Site afterClose)
    : kind_(kind), argument_(argument), afterClose_(afterClose) {
  // Freeing yields the int 0.
  nonPointer = kind == MEMORY_FREE;
}

TypeCode MemoryNode::eval(ValueCell& cell) {
  ValueCell value;
  if (kind_ == MEMORY_ALLOCATE) {
    computedArgument(value, argument_, TYPE_INT, ERR_PARENS_EXPECTED);
    at(afterClose_);
    cell = ValueCell{};
    cell.target = allocateChars(value.i);
    cell.carriedSize = 1;  // a char's
    return TYPE_POINTER;
  }
  computedArgument(value, argument_, TYPE_POINTER, ERR_PARENS_EXPECTED);
  at(afterClose_);
  freeChars(value.target);
  cell = intCell(0);
  return TYPE_INT;
}

}  // namespace kurvo
