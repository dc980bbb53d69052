/*
 * Reads a built-in's argument list token by token: the opening parenthesis, then one expression
 * and one delimiter in turn until the closing parenthesis.
 */
#include "graphics/arguments.h"

#include "script/builtins.h"
#include "script/errors.h"

namespace kurvo {

void readNoArguments() {
  expectDelimiter('(', ERR_PARENS_EXPECTED);
  expectDelimiter(')', ERR_PARENS_EXPECTED);
}

namespace {

// One arithmetic expression converted to `type` (error 20 otherwise).
ValueCell evalAs(TypeCode type) {
  ValueCell cell;
  TypeCode given = evalArgument(cell);
  if (!isArithmetic(given)) raiseError(ERR_TYPE_MISMATCH);
  convertValue(given, type, cell);
  return cell;
}

}  // namespace

double evalDouble() { return evalAs(TYPE_DOUBLE).d; }

int32_t evalInt() { return evalAs(TYPE_INT).i; }

void readOpeningParenthesis() { expectDelimiter('(', ERR_PARENS_EXPECTED); }

// False means the closing parenthesis has already been read, so a caller must not expect it again.
bool moreArguments() {
  int delimiter = nextDelimiter();
  if (delimiter == ',') return true;
  if (delimiter == ')') return false;
  raiseError(ERR_PARENS_EXPECTED);
}

ValueDescriptor* noResult() { return makeIntResult(0); }

}  // namespace kurvo
