// The operations of the expression evaluator, apart from reading tokens: the
// token-reading evaluator (expressions.cpp) and the compiled expressions
// (compiled_expressions.cpp) both apply them, so that they cannot differ.
#pragma once

#include <cstdint>

#include "script/errors.h"
#include "script/lexer.h"
#include "script/values.h"

namespace kurvo {

struct FunctionRecord;

// --- Primitive operations on values of one type -----------------------------------

// `+ - * / % & | ^`, shifts and logical operators on integers, with 32-bit
// wrap-around; errors 52 (zero divisor) and 2.
[[gnu::always_inline]] inline int32_t integerOperation(int32_t a, int32_t b, int op) {
  uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  switch (op) {
    case '+':
      return static_cast<int32_t>(ua + ub);
    case '-':
      return static_cast<int32_t>(ua - ub);
    case '*':
      return static_cast<int32_t>(ua * ub);
    case '/':
      if (b == 0) raiseError(ERR_ZERO_DATA);
      if (a == INT32_MIN && b == -1) return INT32_MIN;
      return a / b;
    case '%':
      if (b == 0) raiseError(ERR_ZERO_DATA);
      if (b == -1) return 0;
      return a % b;
    case '&':
      return a & b;
    case '|':
      return a | b;
    case '^':
      return a ^ b;
    case OP_SHL:
      return static_cast<int32_t>(ua << ((ub & 0xFF) & 31));
    case OP_SHR:
      return a >> ((ub & 0xFF) & 31);
    case OP_LOGICAL_AND:
      return (a != 0) & (b != 0);
    case OP_LOGICAL_OR:
      return (a != 0) | (b != 0);
    default:
      raiseError(ERR_SYNTAX);
  }
}

template <class Real>
inline Real realOperation(Real a, Real b, int op) {
  switch (op) {
    case '+':
      return a + b;
    case '-':
      return a - b;
    case '*':
      return a * b;
    case '/':
      if (b == 0) raiseError(ERR_ZERO_DATA);
      return a / b;
    default:
      raiseError(ERR_FLOAT_OPERATOR);
  }
}

template <class T>
[[gnu::always_inline]] inline int32_t compare(T a, T b, int op) {
  switch (op) {
    case OP_LT:
      return a < b;
    case OP_LE:
      return a <= b;
    case OP_GT:
      return a > b;
    case OP_GE:
      return a >= b;
    case OP_EQ:
      return a == b;
    case OP_NE:
      return a != b;
    default:
      return 0;
  }
}

[[gnu::always_inline]] inline int32_t relationalResult(TypeCode t, const ValueCell& l,
                                                       const ValueCell& r, int op) {
  switch (t) {
    case TYPE_CHAR:
      return compare<int32_t>(l.c, r.c, op);
    case TYPE_INT:
      return compare(l.i, r.i, op);
    case TYPE_FLOAT:
      return compare(l.f, r.f, op);
    case TYPE_DOUBLE:
      return compare(l.d, r.d, op);
    default:
      return 0;
  }
}

// The binary operator of a compound assignment code.
inline int compoundOperator(int code) {
  static const char operators[] = {0, '+', '-', '/', '%', '*', '&', '|', '^'};
  if (code >= OP_ADD_ASSIGN && code <= OP_XOR_ASSIGN) return operators[code];
  if (code == OP_SHL_ASSIGN) return OP_SHL;
  return OP_SHR;
}

// --- Operations of the evaluator's levels ----------------------------------------

// Brings two operands to one type, the type of the operation.
TypeCode balanceTypes(TypeCode left, ValueCell& l, TypeCode right, ValueCell& r);
// Applies a binary operator (`+ - * / % & | ^`, shifts as OP_SHL/OP_SHR,
// logical OP_LOGICAL_AND/OR) to balanced operands.
void applyOperator(ValueCell& cell, TypeCode type, const ValueCell& rhs, int op);
// Balances and applies: the multiplicative, shift, bitwise and logical levels.
TypeCode balancedOperation(ValueCell& cell, TypeCode t, ValueCell& rhs, TypeCode rt, int op);
[[gnu::always_inline]] inline TypeCode binaryOperation(ValueCell& cell, TypeCode t, ValueCell& rhs,
                                                       TypeCode rt, int op) {
  // Operands of one type need no balancing.
  if (t == rt && t == TYPE_INT) {
    cell.i = integerOperation(cell.i, rhs.i, op);
    return t;
  }
  if (t == rt && t == TYPE_DOUBLE) {
    cell.d = realOperation(cell.d, rhs.d, op);
    return t;
  }
  // An int and a double: the int widened, as balancing widens it.
  if (t == TYPE_INT && rt == TYPE_DOUBLE) {
    cell.d = realOperation(static_cast<double>(cell.i), rhs.d, op);
    return TYPE_DOUBLE;
  }
  if (t == TYPE_DOUBLE && rt == TYPE_INT) {
    cell.d = realOperation(cell.d, static_cast<double>(rhs.i), op);
    return TYPE_DOUBLE;
  }
  return balancedOperation(cell, t, rhs, rt, op);
}

// Stores into a pointer slot that holds a copy of its own the pointer
// `from` moved by `elements`, as storing that pointer arithmetic's result
// would leave the copy; false, with nothing done, where the slot holds no
// copy of its own, `from` is a variable's own cell or the arithmetic would
// raise an error.
bool moveIntoOwnCopy(void* slot, ValueDescriptor* from, int64_t elements);

// `+` or `-`; sets `endsChain` when a pointer took part, which ends the
// additive chain.
TypeCode pointerAddition(ValueCell& cell, TypeCode t, ValueCell& rhs, TypeCode rt, int op,
                         bool& endsChain);
[[gnu::always_inline]] inline TypeCode additiveOperation(ValueCell& cell, TypeCode t,
                                                         ValueCell& rhs, TypeCode rt, int op,
                                                         bool& endsChain) {
  if (t != TYPE_POINTER && rt != TYPE_POINTER) return binaryOperation(cell, t, rhs, rt, op);
  return pointerAddition(cell, t, rhs, rt, op, endsChain);
}

// A relational operator: 1 or 0.
int32_t mixedRelation(ValueCell& cell, TypeCode t, ValueCell& rhs, TypeCode rt, int op);
[[gnu::always_inline]] inline int32_t relationalOperation(ValueCell& cell, TypeCode t,
                                                          ValueCell& rhs, TypeCode rt, int op) {
  if (t == rt && (t == TYPE_INT || t == TYPE_DOUBLE)) return relationalResult(t, cell, rhs, op);
  return mixedRelation(cell, t, rhs, rt, op);
}

// Value of a cell as a condition or index.
int32_t otherCellToInt(TypeCode type, ValueCell cell);
// (By reference: a cell copied whole soon after it was made stalls on its
// stores.)
inline int32_t cellToInt(TypeCode type, const ValueCell& cell) {
  return type == TYPE_INT ? cell.i : otherCellToInt(type, cell);
}

// Stores an assignment (`code` '=' or a compound code) of `rhs` into the
// target whose value before is `cell`: storeAssigned leaves the stored value
// unread, assignValue reads it as the result.
void compoundStore(ValueDescriptor* target, int32_t index, int code, ValueCell& cell, TypeCode t,
                   ValueCell rhs, TypeCode rt);
[[gnu::always_inline]] inline void storeAssigned(ValueDescriptor* target, int32_t index, int code,
                                                 ValueCell& cell, TypeCode t, ValueCell rhs,
                                                 TypeCode rt) {
  if (code == '=') {
    storeElement(target, rhs, rt, index);
  } else if (t == rt && t == TYPE_INT && code >= OP_ADD_ASSIGN && code <= OP_SHR_ASSIGN) {
    // Integers combine without conversion.
    int32_t v = integerOperation(cell.i, rhs.i, compoundOperator(code));
    cell.i = v;
    storeIntElement(target, v, index);
  } else {
    compoundStore(target, index, code, cell, t, rhs, rt);
  }
}
inline TypeCode assignValue(ValueDescriptor* target, int32_t index, int code, ValueCell& cell,
                            TypeCode t, ValueCell rhs, TypeCode rt) {
  storeAssigned(target, index, code, cell, t, rhs, rt);
  return loadElement(cell, target, index);
}

// `(type)` applied to an operand.
TypeCode castValue(TypeCode to, TypeCode from, ValueCell& cell);
// Prefix `+ - ! ~`.
TypeCode negate(TypeCode t, ValueCell& cell, char op);
// Prefix `++`/`--` on the operand just read (`isVariable` when it designates
// a variable or element).
TypeCode prefixStep(ValueCell& cell, int32_t delta, bool isVariable);
// Postfix `++`/`--` on the variable just read; the result is the value before.
TypeCode postfixStep(ValueCell& cell, TypeCode t, int32_t delta);
// Changes lastVariable at lastIndex by `delta` (error 22 unless `isVariable`);
// the cell gets the new value.
TypeCode stepAnyVariable(ValueCell& cell, int32_t delta, bool isVariable);
[[gnu::always_inline]] inline TypeCode stepVariable(ValueCell& cell, int32_t delta,
                                                    bool isVariable) {
  // An int element that loadElement and storeElement reach at once.
  ValueDescriptor* d = variables.lastVariable;
  int32_t index = variables.lastIndex;
  void* p;
  if (isVariable && d && d->type == TYPE_INT && index >= 0 && index < d->count &&
      (p = directElement(d, index, 4))) {
    int32_t v;
    std::memcpy(&v, p, 4);
    v = static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(delta));
    std::memcpy(p, &v, 4);
    cell = intCell(v);
    return TYPE_INT;
  }
  return stepAnyVariable(cell, delta, isVariable);
}
// `&` of the operand just read.
TypeCode addressOf(ValueCell& cell);
// `stars` times `*` of an operand.
TypeCode dereferenceAny(ValueCell& cell, TypeCode t, int stars);
[[gnu::always_inline]] inline TypeCode dereference(ValueCell& cell, TypeCode t, int stars) {
  // One `*` of a pointer that points somewhere, the usual case, at once.
  if (stars != 1 || t != TYPE_POINTER || !cell.target) return dereferenceAny(cell, t, stars);
  ValueDescriptor* d = cell.target;
  variables.lastVariable = d;
  variables.lastIndex = 0;
  return loadElement(cell, d, 0);
}

// Indexing: the variable's target (checked), an index value (checked), and
// the element read (bounds checked), which becomes lastVariable/lastIndex.
inline ValueDescriptor* indexTarget(TypeCode t, const ValueCell& cell) {
  if (t != TYPE_POINTER) raiseError(ERR_POINTER_EXPECTED);
  if (!cell.target) raiseError(ERR_NULL_POINTER);
  return cell.target;
}
inline int32_t indexNumber(TypeCode t, const ValueCell& index) {
  if (!isArithmetic(t)) raiseError(ERR_TYPE_MISMATCH);
  return cellToInt(t, index);
}
inline void locateIndexed(ValueDescriptor* target, int64_t element) {
  if (element >= target->count) raiseError(ERR_INDEX_RANGE);
  variables.lastVariable = target;
  variables.lastIndex = static_cast<int32_t>(element);
}
inline TypeCode loadIndexed(ValueCell& cell, ValueDescriptor* target, int64_t element) {
  locateIndexed(target, element);
  return loadElement(cell, target, variables.lastIndex);
}

// The value a script function returned, converted to its declared type.
TypeCode callResult(ValueCell& cell, const FunctionRecord* f);

}  // namespace kurvo
