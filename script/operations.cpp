/*
 * Applies the script language's operators to operands that have already been read: a ValueCell
 * holds the left operand and receives the result, and the TypeCode returned tells how to read it.
 * The inline functions of the header settle the common int and double cases and pass the rest
 * here, where operands are balanced to one type or handled as pointers. Pointer arithmetic yields
 * moved copies of a descriptor, whereas stepping and compound assignment move the stored pointer
 * itself. Steps, `&` and `*` share variables.lastVariable and lastIndex, so the operand must be
 * read just before a step or `&`, and `*` sets the pair for what follows.
 */
#include "script/operations.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "script/errors.h"
#include "script/interpreter.h"
#include "script/lexer.h"

namespace kurvo {

namespace {

// Offsets are computed wide; one beyond the int range is kept at the end
// of the range, outside every block, so that using it is error 50.
int32_t saturatedOffset(int64_t elements) {
  return static_cast<int32_t>(std::clamp<int64_t>(elements, INT32_MIN, INT32_MAX));
}

// Moves the data address, once the move is known to be allowed.
[[gnu::always_inline]] inline void shiftTarget(ValueDescriptor* target, int64_t elements) {
  // Offset and count move in opposite directions, so the end of the block stays put: offset 2 and
  // count 8 moved by 3 become offset 5 and count 5.
  target->offset = saturatedOffset(target->offset + elements);
  target->count = saturatedOffset(target->count - elements);
}

// Moves a descriptor in place, so everything that refers to it sees the move. A variable's own
// cell accepts only a move by 0. Unlike in moveCopy, the count may go below 0 here, which lets a
// later move back restore it.
void moveTarget(ValueDescriptor* target, int64_t elements) {
  if (!target) raiseError(ERR_NULL_POINTER);
  if (target->ownCell && elements != 0) raiseError(ERR_INDEX_RANGE);
  shiftTarget(target, elements);
}

// A copy of a pointer, moved: its count is kept from going below 0.
[[gnu::always_inline]] inline void moveCopy(ValueDescriptor* copy, int64_t elements) {
  shiftTarget(copy, elements);
  if (copy->count < 0) copy->count = 0;
}

// A copy of `target` moved by `elements`, valid for the statement.
[[gnu::always_inline]] inline ValueDescriptor* offsetCopy(ValueDescriptor* target,
                                                          int64_t elements) {
  if (!target) raiseError(ERR_NULL_POINTER);
  if (target->ownCell) {
    if (elements != 0) raiseError(ERR_INDEX_RANGE);
    return target;  // a copy would not share the variable's cell
  }
  // The copy points where the original does.
  if (!target->block && !target->identity) pointerIdentity(target);
  ValueDescriptor* copy = &variables.temporaries.push(*target);
  copy->temporary = true;
  copy->kept = KEPT_BY_MANY;
  moveCopy(copy, elements);
  return copy;
}

// Decides whether two pointers may be subtracted. Null shares storage with nothing; without a
// block on either side, only the very same descriptor counts.
bool sameStorage(const ValueDescriptor* a, const ValueDescriptor* b) {
  if (!a || !b) return false;
  if (a->block || b->block) return a->block == b->block;
  return a == b;
}

// --- Increment and decrement ---------------------------------------------

// --- Arithmetic ----------------------------------------------------------

uint32_t pointerOrInteger(TypeCode t, const ValueCell& c) {
  // Both sides of a pointer comparison become unsigned, so an integer -1 compares as 4294967295.
  return t == TYPE_POINTER ? pointerIdentity(c.target) : static_cast<uint32_t>(cellToInt(t, c));
}

TypeCode pointerSum(ValueCell& cell, TypeCode t, ValueCell& rhs, TypeCode rt, int op) {
  if (t == TYPE_POINTER && rt == TYPE_POINTER) {
    if (op == '+' || !sameStorage(cell.target, rhs.target)) raiseError(ERR_POINTER_OPERATION);
    // sameStorage has already ruled out null on both sides. The result counts elements: offsets 7
    // and 4 give 3.
    cell = intCell(static_cast<int32_t>(int64_t{cell.target->offset} - rhs.target->offset));
    return TYPE_INT;
  }
  if (t != TYPE_POINTER) {  // n + p is p + n
    if (op == '-') raiseError(ERR_POINTER_OPERATION);
    std::swap(cell, rhs);
    std::swap(t, rt);
  }
  // Held in 64 bits so that negating -2147483648 for `-` cannot overflow.
  int64_t n = cellToInt(rt, rhs);
  int32_t carried = cell.carriedSize;
  cell.target = offsetCopy(cell.target, op == '-' ? -n : n);
  cell.carriedSize = carried;
  return TYPE_POINTER;
}

// `p += n` and `p -= n` on the pointer `value` read from element `index`
// of `d` move that pointer.
void movePointerAssign(ValueDescriptor* d, int32_t index, ValueCell& value, int code, TypeCode rt,
                       ValueCell rhs) {
  if (code != OP_ADD_ASSIGN && code != OP_SUB_ASSIGN) raiseError(ERR_POINTER_OPERATION);
  if (!isIntegral(rt)) raiseError(rt == TYPE_POINTER ? ERR_POINTER_OPERATION : ERR_ILLEGAL_CAST);
  int64_t n = cellToInt(rt, rhs);
  moveTarget(ownTargetToMove(d, index, value.target), code == OP_ADD_ASSIGN ? n : -n);
}

// The right operand is converted to the target's type before the operation, not balanced with it:
// an int target combined with a double is computed in int.
TypeCode combineCompound(ValueCell& cell, TypeCode t, int code, TypeCode rt, ValueCell rhs) {
  if (rt == TYPE_POINTER) raiseError(ERR_ILLEGAL_CAST);
  convertValue(rt, t, rhs);
  if ((code == OP_SHL_ASSIGN || code == OP_SHR_ASSIGN) && !isIntegral(t))
    raiseError(ERR_FLOAT_OPERATOR);
  applyOperator(cell, t, rhs, compoundOperator(code));
  return t;
}

}  // namespace

TypeCode stepAnyVariable(ValueCell& cell, int32_t delta, bool isVariable) {
  if (!isVariable || !variables.lastVariable) raiseError(ERR_NOT_INCREMENTABLE);
  ValueDescriptor* d = variables.lastVariable;
  TypeCode t = loadElement(cell, d, variables.lastIndex);
  switch (t) {
    case TYPE_CHAR:
      // Wraps within 8 bits: 127 plus 1 gives -128.
      cell.c = static_cast<int8_t>(cell.c + delta);
      break;
    case TYPE_INT:
      // Added as unsigned because signed overflow is undefined: 2147483647 plus 1 gives
      // -2147483648.
      cell.i = static_cast<int32_t>(static_cast<uint32_t>(cell.i) + static_cast<uint32_t>(delta));
      break;
    case TYPE_FLOAT:
      cell.f += static_cast<float>(delta);
      break;
    case TYPE_DOUBLE:
      cell.d += delta;
      break;
    case TYPE_POINTER:
      // The stored pointer is moved in place, so the storeElement below is skipped. The cell is
      // not read again, which is why prefixStep reloads it.
      moveTarget(ownTargetToMove(d, variables.lastIndex, cell.target), delta);
      return t;
    default:
      break;
  }
  storeElement(d, cell, t, variables.lastIndex);
  return t;
}

// Takes the cell by value, so the conversion leaves the caller's operand as it was.
int32_t otherCellToInt(TypeCode type, ValueCell cell) {
  if (type == TYPE_POINTER) return static_cast<int32_t>(pointerIdentity(cell.target));
  convertValue(type, TYPE_INT, cell);
  return cell.i;
}

TypeCode balanceTypes(TypeCode left, ValueCell& l, TypeCode right, ValueCell& r) {
  // Equal types are not promoted: two chars stay chars, and applyOperator cuts their sum to 8
  // bits, so 100 + 100 gives -56.
  if (left == right) return left;
  if (left == TYPE_POINTER || right == TYPE_POINTER) {
    TypeCode other = left == TYPE_POINTER ? right : left;
    if (!isIntegral(other)) raiseError(ERR_ILLEGAL_CAST);
    // The integer beside a pointer keeps its own cell; only a char is widened, so that cell can be
    // read as an int although the type returned is the pointer's.
    if (other == TYPE_CHAR) convertValue(TYPE_CHAR, TYPE_INT, left == TYPE_CHAR ? l : r);
    return TYPE_POINTER;
  }
  // Relies on the numeric order of the type codes: the higher code is taken as the wider type.
  TypeCode wider = left > right ? left : right;
  if (left != wider) convertValue(left, wider, l);
  if (right != wider) convertValue(right, wider, r);
  return wider;
}

void applyOperator(ValueCell& cell, TypeCode type, const ValueCell& rhs, int op) {
  switch (type) {
    case TYPE_CHAR:
      cell.c = static_cast<int8_t>(integerOperation(cell.c, rhs.c, op) & 0xFF);
      break;
    case TYPE_INT:
      cell.i = integerOperation(cell.i, rhs.i, op);
      break;
    case TYPE_FLOAT:
      cell.f = realOperation(cell.f, rhs.f, op);
      break;
    case TYPE_DOUBLE:
      cell.d = realOperation(cell.d, rhs.d, op);
      break;
    case TYPE_POINTER:
      // Reached by operators such as `*` with a pointer operand, for which balanceTypes returns
      // the pointer type.
      raiseError(ERR_POINTER_OPERATION);
    default:
      raiseError(ERR_SYNTAX);
  }
}

TypeCode balancedOperation(ValueCell& cell, TypeCode t, ValueCell& rhs, TypeCode rt, int op) {
  t = balanceTypes(t, cell, rt, rhs);
  applyOperator(cell, t, rhs, op);
  return t;
}

bool moveIntoOwnCopy(void* slot, ValueDescriptor* from, int64_t elements) {
  if (!from || from->ownCell) return false;                    // as offsetCopy
  if (!from->block && !from->identity) pointerIdentity(from);  // as offsetCopy
  ValueDescriptor* own = keepInOwnCopy(slot, *from);
  if (!own) return false;
  moveCopy(own, elements);
  return true;
}

TypeCode pointerAddition(ValueCell& cell, TypeCode t, ValueCell& rhs, TypeCode rt, int op,
                         bool& endsChain) {
  endsChain = true;
  // A pointer moved by an int, the usual case, at once.
  if (t == TYPE_POINTER && rt == TYPE_INT) {
    // Widened before negation, as -2147483648 has no 32-bit opposite.
    cell.target = offsetCopy(cell.target, op == '-' ? -int64_t{rhs.i} : rhs.i);
    return TYPE_POINTER;
  }
  if (!isIntegral(t) && t != TYPE_POINTER) raiseError(ERR_ILLEGAL_CAST);
  if (!isIntegral(rt) && rt != TYPE_POINTER) raiseError(ERR_ILLEGAL_CAST);
  return pointerSum(cell, t, rhs, rt, op);
}

int32_t mixedRelation(ValueCell& cell, TypeCode t, ValueCell& rhs, TypeCode rt, int op) {
  if (t == TYPE_POINTER || rt == TYPE_POINTER) {
    if (!isIntegral(t) && t != TYPE_POINTER) raiseError(ERR_ILLEGAL_CAST);
    if (!isIntegral(rt) && rt != TYPE_POINTER) raiseError(ERR_ILLEGAL_CAST);
    return compare(pointerOrInteger(t, cell), pointerOrInteger(rt, rhs), op);
  }
  t = balanceTypes(t, cell, rt, rhs);
  return relationalResult(t, cell, rhs, op);
}

void compoundStore(ValueDescriptor* target, int32_t index, int code, ValueCell& cell, TypeCode t,
                   ValueCell rhs, TypeCode rt) {
  // A pointer target is moved where it is stored, so nothing is written back through storeElement.
  if (t == TYPE_POINTER) return movePointerAssign(target, index, cell, code, rt, rhs);
  TypeCode combined = combineCompound(cell, t, code, rt, rhs);
  storeElement(target, cell, combined, index);
}

TypeCode castValue(TypeCode to, TypeCode from, ValueCell& cell) {
  if (to == TYPE_POINTER && from == TYPE_POINTER) return TYPE_POINTER;
  return convertValue(from, to, cell);
}

TypeCode negate(TypeCode t, ValueCell& cell, char op) {
  switch (t) {
    case TYPE_CHAR:
      // The result stays a char, so negating -128 gives -128 again.
      if (op == '-') cell.c = static_cast<int8_t>(-cell.c);
      if (op == '!') cell.c = !cell.c;
      if (op == '~') cell.c = static_cast<int8_t>(~cell.c);
      return t;
    case TYPE_INT:
      // Subtracting as unsigned keeps -2147483648 unchanged instead of overflowing.
      if (op == '-') cell.i = static_cast<int32_t>(0u - static_cast<uint32_t>(cell.i));
      if (op == '!') cell.i = !cell.i;
      if (op == '~') cell.i = ~cell.i;
      return t;
    case TYPE_FLOAT:
    case TYPE_DOUBLE:
      if (op == '!' || op == '~') raiseError(ERR_FLOAT_OPERATOR);
      if (op == '-') {
        if (t == TYPE_FLOAT)
          cell.f = -cell.f;
        else
          cell.d = -cell.d;
      }
      return t;
    case TYPE_POINTER:
      raiseError(ERR_POINTER_OPERATION);
    default:
      return t;
  }
}

TypeCode evalCastOrUnary(ValueCell& cell);

TypeCode prefixStep(ValueCell& cell, int32_t delta, bool isVariable) {
  TypeCode t = stepVariable(cell, delta, isVariable);
  if (t == TYPE_POINTER) loadElement(cell, variables.lastVariable, variables.lastIndex);
  return t;
}

TypeCode postfixStep(ValueCell& cell, TypeCode t, int32_t delta) {
  // Saved first because stepVariable overwrites the cell with the new value.
  ValueCell before = cell;
  if (t == TYPE_POINTER && before.target) {
    // The value before the move is a copy that stays where it was.
    before.target = offsetCopy(before.target, 0);
  }
  stepVariable(cell, delta, true);
  cell = before;
  return t;
}

TypeCode addressOf(ValueCell& cell) {
  if (!variables.lastVariable) raiseError(ERR_SYNTAX);
  cell.target = variables.lastVariable;
  // The cell carries the variable's element size along with the pointer.
  cell.carriedSize = variables.lastVariable->size;
  return TYPE_POINTER;
}

TypeCode dereferenceAny(ValueCell& cell, TypeCode t, int stars) {
  if (t != TYPE_POINTER) raiseError(ERR_SYNTAX);
  ValueDescriptor* d = cell.target;
  // Follows all but the last star: with two stars the loop runs once, and the final load reads
  // through the pointer it found. A null met before another level is ERR_POINTER_EXPECTED; one
  // left for the final load is ERR_NULL_POINTER.
  for (int level = 1; level < stars; ++level) {
    if (!d || d->type != TYPE_POINTER) raiseError(ERR_POINTER_EXPECTED);
    ValueCell next;
    loadElement(next, d, 0);
    d = next.target;
  }
  if (!d) raiseError(ERR_NULL_POINTER);
  // Recorded so that an assignment, step or `&` applied to the result reaches the element pointed
  // to.
  variables.lastVariable = d;
  variables.lastIndex = 0;
  return loadElement(cell, d, 0);
}

TypeCode callResult(ValueCell& cell, const FunctionRecord* f) {
  ReturnValue& r = interpreter.returnValue;
  copyCell(cell, r.cell);
  TypeCode t = r.type;
  // Marks the return value as consumed. The cell already holds its copy, so the conversion below
  // does not touch the shared one.
  r.set = false;
  if (f && f->returnType != t) t = convertValue(t, f->returnType, cell);
  return t;
}

}  // namespace kurvo
