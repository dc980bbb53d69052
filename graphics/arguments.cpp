#include "graphics/arguments.h"

#include "script/builtins.h"
#include "script/errors.h"
#include "script/expressions.h"
#include "script/lexer.h"

namespace kurvo {

void readNoArguments() {
  expectDelimiter('(', ERR_PARENS_EXPECTED);
  expectDelimiter(')', ERR_PARENS_EXPECTED);
}

double evalDouble() {
  ValueCell cell;
  TypeCode type = evalExpression(cell);
  if (!isArithmetic(type)) raiseError(ERR_TYPE_MISMATCH);
  convertValue(type, TYPE_DOUBLE, cell);
  return cell.d;
}

int32_t evalInt() {
  ValueCell cell;
  TypeCode type = evalExpression(cell);
  if (!isArithmetic(type)) raiseError(ERR_TYPE_MISMATCH);
  convertValue(type, TYPE_INT, cell);
  return cell.i;
}

void readOpeningParenthesis() { expectDelimiter('(', ERR_PARENS_EXPECTED); }

bool moreArguments() {
  nextToken();
  if (isDelimiterToken(',')) return true;
  if (isDelimiterToken(')')) return false;
  raiseError(ERR_PARENS_EXPECTED);
}

ValueDescriptor* noResult() { return makeIntResult(0); }

}  // namespace kurvo
