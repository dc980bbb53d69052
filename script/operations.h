// The operations of the expression evaluator, apart from reading tokens: the
// token-reading evaluator (expressions.cpp) and the compiled expressions
// (compiled_expressions.cpp) both apply them, so that they cannot differ.
#pragma once

#include <cstdint>

#include "script/values.h"

namespace kurvo {

struct FunctionRecord;

// Brings two operands to one type, the type of the operation.
TypeCode balanceTypes(TypeCode left, ValueCell& l, TypeCode right, ValueCell& r);
// Applies a binary operator (`+ - * / % & | ^`, shifts as OP_SHL/OP_SHR,
// logical OP_LOGICAL_AND/OR) to balanced operands.
void applyOperator(ValueCell& cell, TypeCode type, const ValueCell& rhs, int op);
// Balances and applies: the multiplicative, shift, bitwise and logical levels.
TypeCode binaryOperation(ValueCell& cell, TypeCode t, ValueCell& rhs, TypeCode rt, int op);
// `+` or `-`; sets `endsChain` when a pointer took part, which ends the
// additive chain.
TypeCode additiveOperation(ValueCell& cell, TypeCode t, ValueCell& rhs, TypeCode rt, int op,
                           bool& endsChain);
// A relational operator: 1 or 0.
int32_t relationalOperation(ValueCell& cell, TypeCode t, ValueCell& rhs, TypeCode rt, int op);

// Value of a cell as a condition or index.
int32_t cellToInt(TypeCode type, ValueCell cell);

// Stores an assignment (`code` '=' or a compound code) of `rhs` into the
// target whose value before is `cell`; the result is the stored value.
TypeCode assignValue(ValueDescriptor* target, int32_t index, int code, ValueCell& cell, TypeCode t,
                     ValueCell rhs, TypeCode rt);

// `(type)` applied to an operand.
TypeCode castValue(TypeCode to, TypeCode from, ValueCell& cell);
// Prefix `+ - ! ~`.
TypeCode negate(TypeCode t, ValueCell& cell, char op);
// Prefix `++`/`--` on the operand just read (`isVariable` when it designates
// a variable or element).
TypeCode prefixStep(ValueCell& cell, int32_t delta, bool isVariable);
// Postfix `++`/`--` on the variable just read; the result is the value before.
TypeCode postfixStep(ValueCell& cell, TypeCode t, int32_t delta);
// `&` of the operand just read.
TypeCode addressOf(ValueCell& cell);
// `stars` times `*` of an operand.
TypeCode dereference(ValueCell& cell, TypeCode t, int stars);

// Indexing: the variable's target (checked), an index value (checked), and
// the element read (bounds checked), which becomes lastVariable/lastIndex.
ValueDescriptor* indexTarget(TypeCode t, const ValueCell& cell);
int32_t indexNumber(TypeCode t, const ValueCell& index);
TypeCode loadIndexed(ValueCell& cell, ValueDescriptor* target, int64_t element);

// The value a script function returned, converted to its declared type.
TypeCode callResult(ValueCell& cell, const FunctionRecord* f);

}  // namespace kurvo
