/*
 * Evaluates script expressions by recursive descent, straight from the shared `lexer`. A
 * precedence level is entered with its first token read, gets its operands from the tighter levels
 * and returns with the token after them current; evalExpression wraps this by reading the first
 * token and putting back the last, or runs a compiled form instead. The value travels in a
 * ValueCell and its type in the return value. Beside them, `operandIsVariable` tells the step
 * operators whether the last operand can be changed, and `variables.lastVariable` with `lastIndex`
 * gives an assignment its target. Errors leave through raiseError.
 */
#include "script/expressions.h"

#include "script/compile_cache.h"
#include "script/compiled_expressions.h"
#include "script/declarations.h"
#include "script/errors.h"
#include "script/interpreter.h"
#include "script/lexer.h"

namespace kurvo {

namespace {

// --- Token tests ---------------------------------------------------------

inline bool isRelational() {
  // The test is a range over the operator codes, so the constants from OP_LT to OP_NE must stay
  // contiguous and hold comparisons only.
  return lexer.tokenKind == TK_OPERATOR && lexer.tokenValue >= OP_LT && lexer.tokenValue <= OP_NE;
}

// Whether the operand just evaluated designates a variable or an element,
// the only things `++` and `--` may change.
bool operandIsVariable = false;

TypeCode evalConditional(ValueCell& cell);
TypeCode evalLogicalOr(ValueCell& cell);
TypeCode evalUnary(ValueCell& cell);
TypeCode evalDereference(ValueCell& cell);
TypeCode evalParentheses(ValueCell& cell);
TypeCode evalPrimary(ValueCell& cell);
void refuseStepOfValue();

// --- Levels --------------------------------------------------------------

using Level = TypeCode (*)(ValueCell&);

// One left-associative level of integer-only operators.
template <Level Next, class IsOp, class OpCode>
TypeCode evalIntegerLevel(ValueCell& cell, IsOp isOp, OpCode opCode) {
  // Folding each right operand into `cell` at once makes the level left-associative: `1 << 2 << 3`
  // becomes 4, then 32. The operator is read before nextToken replaces it in the lexer.
  TypeCode t = Next(cell);
  while (isOp()) {
    int op = opCode();
    nextToken();
    ValueCell rhs;
    TypeCode rt = Next(rhs);
    t = binaryOperation(cell, t, rhs, rt, op);
    operandIsVariable = false;
  }
  return t;
}

TypeCode evalMultiplicative(ValueCell& cell) {
  TypeCode t = evalUnary(cell);
  while (isDelimiterToken('*') || isDelimiterToken('/') || isDelimiterToken('%')) {
    int op = lexer.tokenText[0];
    nextToken();
    ValueCell rhs;
    TypeCode rt = evalUnary(rhs);
    t = binaryOperation(cell, t, rhs, rt, op);
    operandIsVariable = false;
  }
  return t;
}

TypeCode evalAdditive(ValueCell& cell) {
  TypeCode t = evalMultiplicative(cell);
  while (isDelimiterToken('+') || isDelimiterToken('-')) {
    int op = lexer.tokenText[0];
    nextToken();
    ValueCell rhs;
    TypeCode rt = evalMultiplicative(rhs);
    operandIsVariable = false;
    bool endsChain = false;
    t = additiveOperation(cell, t, rhs, rt, op, endsChain);
    // Pointer arithmetic ends the additive chain.
    if (endsChain) return t;
  }
  return t;
}

TypeCode evalShift(ValueCell& cell) {
  return evalIntegerLevel<evalAdditive>(
      cell, [] { return isOperatorToken(OP_SHL) || isOperatorToken(OP_SHR); },
      [] { return lexer.tokenValue; });
}

TypeCode evalRelational(ValueCell& cell) {
  TypeCode t = evalShift(cell);
  if (!isRelational()) return t;
  int op = lexer.tokenValue;
  nextToken();
  ValueCell rhs;
  TypeCode rt = evalShift(rhs);
  operandIsVariable = false;
  cell = intCell(relationalOperation(cell, t, rhs, rt, op));
  return TYPE_INT;
}

// `&`, `|` and `^` share one level and run from left to right: `1 | 2 & 2` is (1 | 2) & 2, which
// gives 2, where C's precedence would give 3.
TypeCode evalBitwise(ValueCell& cell) {
  return evalIntegerLevel<evalRelational>(
      cell, [] { return isDelimiterToken('&') || isDelimiterToken('|') || isDelimiterToken('^'); },
      [] { return int(lexer.tokenText[0]); });
}

// The right operand is read and evaluated whatever the left one gives, so a call in it runs even
// after a 0. The same holds for `||` below.
TypeCode evalLogicalAnd(ValueCell& cell) {
  return evalIntegerLevel<evalBitwise>(
      cell, [] { return isOperatorToken(OP_LOGICAL_AND); }, [] { return int(OP_LOGICAL_AND); });
}

TypeCode evalLogicalOr(ValueCell& cell) {
  return evalIntegerLevel<evalLogicalAnd>(
      cell, [] { return isOperatorToken(OP_LOGICAL_OR); }, [] { return int(OP_LOGICAL_OR); });
}

// Skips the unused operand of `?:`: up to the `;`, `)`, `,`, `]` or `}`
// that ends it at its own level, which becomes the current token.
void skipConditionalOperand() {
  // Entered on the operand's first token. Brackets raise `depth`, so in `f(1, 2), c` the first
  // comma is passed over at depth 1 and the second one, at depth 0, ends the skip.
  int depth = 0;
  while (true) {
    if (atEndOfSource()) raiseError(ERR_UNEXPECTED_END);
    if (depth == 0 &&
        (isDelimiterToken(';') || isDelimiterToken(')') || isDelimiterToken(',') ||
         isDelimiterToken(']') || (lexer.tokenKind == TK_BRACE && lexer.tokenText[0] == '}')))
      return;
    if (isDelimiterToken('(') || isDelimiterToken('[') ||
        (lexer.tokenKind == TK_BRACE && lexer.tokenText[0] == '{'))
      ++depth;
    else if (isDelimiterToken(')') || isDelimiterToken(']') || lexer.tokenKind == TK_BRACE)
      --depth;
    nextToken();
  }
}

// Skips the middle operand of a false condition up to its `:`.
void skipToColon() {
  int depth = 0;
  while (true) {
    if (atEndOfSource()) raiseError(ERR_UNEXPECTED_END);
    if (depth == 0 && isDelimiterToken(':')) return;
    if (depth == 0 && (isDelimiterToken(';') || isDelimiterToken(')') || isDelimiterToken(',')))
      raiseError(ERR_COLON_EXPECTED);
    if (isDelimiterToken('(') || isDelimiterToken('[')) ++depth;
    if (isDelimiterToken(')') || isDelimiterToken(']')) --depth;
    nextToken();
  }
}

TypeCode evalConditional(ValueCell& cell) {
  TypeCode t = evalLogicalOr(cell);
  if (!isDelimiterToken('?')) return t;
  operandIsVariable = false;
  bool condition = cellToInt(t, cell) != 0;
  // Only the chosen operand is evaluated; the other is passed over token by token, so its calls
  // and steps have no effect. evalExpression puts its end token back, hence the nextToken after
  // it, and both branches finish on the token that follows the whole conditional.
  if (condition) {
    t = evalExpression(cell);
    nextToken();
    if (!isDelimiterToken(':')) raiseError(ERR_COLON_EXPECTED);
    nextToken();
    skipConditionalOperand();
  } else {
    nextToken();
    skipToColon();
    t = evalExpression(cell);
    nextToken();
  }
  return t;
}

}  // namespace

// --- Public levels -------------------------------------------------------

TypeCode evalExpression(ValueCell& cell) {
  nextToken();
  if (atEndOfSource()) raiseError(ERR_NO_EXPRESSION);
  if (isDelimiterToken(';')) {
    cell = intCell(0);
    return TYPE_INT;
  }
  // A compiled form takes the place of both steps below, so it must leave the reader as they do,
  // with the ending token still to be read.
  if (CompiledExpression* compiled = compiledExpressionHere())
    return compiled->evaluateForReader(cell);
  TypeCode t = evalAssignment(cell);
  putBack();
  return t;
}

TypeCode evalAssignment(ValueCell& cell) {
  NestingLevel level;
  operandIsVariable = false;
  TypeCode t = evalConditional(cell);
  if (lexer.tokenKind != TK_ASSIGN) return t;
  // Copied before the right side is read, because its own variables can replace `lastVariable` and
  // `lastIndex`: in `a[1] = b` the store must still go to `a[1]`.
  ValueDescriptor* target = variables.lastVariable;
  int32_t index = variables.lastIndex;
  if (!target) raiseError(ERR_SYNTAX);
  int code = lexer.tokenValue;
  nextToken();
  ValueCell rhs;
  TypeCode rt = evalConditional(rhs);
  t = assignValue(target, index, code, cell, t, rhs, rt);
  operandIsVariable = false;
  return t;
}

namespace {

// A cast `(type)` or `(type *)`; the current token is `(`.
bool tryCast(ValueCell& cell, TypeCode& result) {
  SavedPosition afterParen = savePosition();
  if (nextToken() != TK_TYPE) {
    // Not a cast: the reader goes back to just after `(`, and the token fields are rebuilt by hand
    // because nextToken has overwritten them. evalParentheses then finds `(` current.
    restorePosition(afterParen);
    lexer.tokenKind = TK_DELIMITER;
    lexer.tokenText.assign(1, '(');
    lexer.tokenValue = '(';
    return false;
  }
  TypeCode to = typeOfName(lexer.tokenValue);
  nextToken();
  while (isDelimiterToken('*')) {
    to = TYPE_POINTER;
    nextToken();
  }
  if (!isDelimiterToken(')')) raiseError(ERR_PARENS_EXPECTED);
  nextToken();
  // The operand is a unary one, so in `(int) 2.5 * 2` the cast applies to 2.5 before the
  // multiplication.
  TypeCode from = evalUnary(cell);
  operandIsVariable = false;
  result = castValue(to, from, cell);
  return true;
}

TypeCode evalCastOrUnary(ValueCell& cell);

TypeCode evalUnary(ValueCell& cell) {
  if (isDelimiterToken('(')) {
    TypeCode result;
    if (tryCast(cell, result)) return result;
  }
  return evalCastOrUnary(cell);
}

TypeCode evalCastOrUnary(ValueCell& cell) {
  if (isDelimiterToken('+') || isDelimiterToken('-') || isDelimiterToken('!') ||
      isDelimiterToken('~')) {
    char op = lexer.tokenText[0];
    nextToken();
    TypeCode t = evalDereference(cell);
    operandIsVariable = false;
    return negate(t, cell, op);
  }
  if (isOperatorToken(OP_INCREMENT) || isOperatorToken(OP_DECREMENT)) {
    int32_t delta = isOperatorToken(OP_INCREMENT) ? 1 : -1;
    nextToken();
    evalDereference(cell);
    TypeCode t = prefixStep(cell, delta, operandIsVariable);
    operandIsVariable = false;
    return t;
  }
  return evalDereference(cell);
}

TypeCode evalDereference(ValueCell& cell) {
  if (isDelimiterToken('&')) {
    nextToken();
    evalDereference(cell);
    operandIsVariable = false;
    return addressOf(cell);
  }
  if (isDelimiterToken('*')) {
    int stars = 0;
    while (isDelimiterToken('*')) {
      ++stars;
      nextToken();
    }
    // The stars are counted first and applied in one call: `**p` reads `p`, then dereferences with
    // `stars` 2. The outcome designates storage, so `++*p` hands prefixStep a true flag.
    TypeCode t = evalParentheses(cell);
    t = dereference(cell, t, stars);
    operandIsVariable = true;
    return t;
  }
  return evalParentheses(cell);
}

TypeCode evalParentheses(ValueCell& cell) {
  if (!isDelimiterToken('(')) {
    TypeCode t = evalPrimary(cell);
    // A variable's own postfix step has been consumed by evalVariable by now; one that remains
    // after a value, as in `5++`, is an error.
    if (!operandIsVariable) refuseStepOfValue();
    return t;
  }
  nextToken();
  if (isDelimiterToken(')')) {
    nextToken();
    cell = intCell(0);
    operandIsVariable = false;
    return TYPE_INT;
  }
  TypeCode t = evalAssignment(cell);
  bool wasVariable = operandIsVariable;
  if (!isDelimiterToken(')')) raiseError(ERR_PARENS_EXPECTED);
  nextToken();
  operandIsVariable = wasVariable;
  return t;
}

int32_t indexValue() {
  ValueCell index;
  // evalExpression reads the token after `[` itself and puts back the one that ended the index, so
  // nextToken must bring up `]` again. It is still current on return.
  TypeCode t = evalExpression(index);
  int32_t i = indexNumber(t, index);
  nextToken();
  if (!isDelimiterToken(']')) raiseError(ERR_SYNTAX);
  return i;
}

TypeCode indexVariable(ValueCell& cell, TypeCode t) {
  ValueDescriptor* target = indexTarget(t, cell);
  int32_t i = indexValue();
  int64_t element = i;
  if (i < 0) raiseError(ERR_INDEX_RANGE);
  nextToken();
  if (isDelimiterToken('[')) {
    int32_t j = indexValue();
    if (j < 0) raiseError(ERR_INDEX_RANGE);
    // Row-major: with 4 columns, `a[2][3]` is element 2 * 4 + 3 = 11. The 64-bit product keeps
    // large indices from overflowing.
    element = int64_t(i) * target->columns + j;
    nextToken();
  }
  operandIsVariable = true;
  return loadIndexed(cell, target, element);
}

TypeCode evalPostfixStep(ValueCell& cell, TypeCode t, int32_t delta) {
  t = postfixStep(cell, t, delta);
  operandIsVariable = false;
  nextToken();
  return t;
}

TypeCode evalVariable(ValueCell& cell) {
  TypeCode t = readVariable(lexer.tokenValue, lexer.tokenKind, cell);
  operandIsVariable = true;
  nextToken();
  if (isOperatorToken(OP_INCREMENT)) return evalPostfixStep(cell, t, 1);
  if (isOperatorToken(OP_DECREMENT)) return evalPostfixStep(cell, t, -1);
  if (isDelimiterToken('[')) return indexVariable(cell, t);
  return t;
}

TypeCode evalCall(ValueCell& cell) {
  // Saved now because running the call moves the lexer on; the function is looked up by it
  // afterwards to fetch the result.
  int32_t name = lexer.tokenValue;
  callFunction();
  operandIsVariable = false;
  TypeCode t = callResult(cell, variables.functions.find(name));
  nextToken();
  return t;
}

TypeCode evalPrimary(ValueCell& cell) {
  switch (lexer.tokenKind) {
    case TK_INTEGER:
      cell = intCell(lexer.tokenValue);
      operandIsVariable = false;
      nextToken();
      return TYPE_INT;
    case TK_REAL:
      cell = ValueCell{};
      cell.d = lexer.tokenReal;
      operandIsVariable = false;
      nextToken();
      return TYPE_DOUBLE;
    case TK_CHAR:
      cell = ValueCell{};
      // The cast makes the char signed on every platform: a token value of 200 is stored as -56.
      cell.c = static_cast<int8_t>(lexer.tokenValue);
      operandIsVariable = false;
      nextToken();
      return TYPE_CHAR;
    case TK_GLOBAL:
    case TK_LOCAL:
      return evalVariable(cell);
    case TK_FUNCTION:
      return evalCall(cell);
    case TK_BUILTIN: {
      TypeCode t = callBuiltin(cell);
      operandIsVariable = false;
      nextToken();
      return t;
    }
    default:
      break;
  }
  // A missing operand before `)` counts as int 0 and the `)` stays current for the level that
  // opened it, so `(1 + )` gives 1.
  if (isDelimiterToken(')')) {
    cell = intCell(0);
    operandIsVariable = false;
    return TYPE_INT;
  }
  raiseError(ERR_SYNTAX);
}

// A postfix `++` or `--` after something that is not a variable.
void refuseStepOfValue() {
  if (isOperatorToken(OP_INCREMENT) || isOperatorToken(OP_DECREMENT))
    raiseError(ERR_NOT_INCREMENTABLE);
}

}  // namespace

}  // namespace kurvo
