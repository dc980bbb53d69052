// The expression evaluator: one function per precedence level, reading
// straight from the token stream.
#pragma once

#include "script/operations.h"
#include "script/values.h"

namespace kurvo {

// Reads the first token itself and puts back the token that ended the
// expression, so the caller reads it next.
TypeCode evalExpression(ValueCell& cell);
// The assignment level, entered with its first token read; returns with the
// token after the expression read.
TypeCode evalAssignment(ValueCell& cell);

}  // namespace kurvo
