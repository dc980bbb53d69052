// The expression evaluator: one function per precedence level, reading
// straight from the token stream.
#pragma once

#include "script/values.h"

namespace kurvo {

// Reads the first token itself and puts back the token that ended the
// expression, so the caller reads it next.
TypeCode evalExpression(ValueCell& cell);
// The assignment level, entered with its first token read; returns with the
// token after the expression read.
TypeCode evalAssignment(ValueCell& cell);

// Brings two operands to one type, the type of the operation.
TypeCode balanceTypes(TypeCode left, ValueCell& l, TypeCode right, ValueCell& r);
// Applies a binary operator (`+ - * / % & | ^`, shifts as OP_SHL/OP_SHR,
// logical OP_LOGICAL_AND/OR) to balanced operands.
void applyOperator(ValueCell& cell, TypeCode type, const ValueCell& rhs, int op);

// Value of a cell as a condition or index.
int32_t cellToInt(TypeCode type, ValueCell cell);

// Guards the interpreter's own stack against runaway nesting (error 12).
void checkNesting();

}  // namespace kurvo
