#include "script/expressions.h"

#include <cmath>
#include <cstring>

#include "script/declarations.h"
#include "script/errors.h"
#include "script/interpreter.h"
#include "script/lexer.h"

namespace kurvo {

namespace {

// --- Token tests ---------------------------------------------------------

inline bool isRelational() {
  return lex.tokenKind == TK_OPERATOR && lex.tokenValue >= OP_LT && lex.tokenValue <= OP_NE;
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

// --- Pointers ------------------------------------------------------------

// The descriptor whose data address `++`, `--`, `+=` and `-=` on a pointer
// move: the innermost non-pointer target.
ValueDescriptor* movableTarget(ValueDescriptor* target) {
  for (int guard = 0; target && target->type == TYPE_POINTER && guard < 64; ++guard) {
    ValueCell next;
    loadElement(next, target, 0);
    if (!next.target) break;
    target = next.target;
  }
  return target;
}

void moveTarget(ValueDescriptor* target, int32_t elements) {
  if (!target) raiseError(ERR_NULL_POINTER);
  if (target->ownCell && elements != 0) raiseError(ERR_INDEX_RANGE);
  target->offset =
      static_cast<int32_t>(static_cast<uint32_t>(target->offset) + static_cast<uint32_t>(elements));
  target->count -= elements;
}

// A copy of `target` moved by `elements`, valid for the statement.
ValueDescriptor* offsetCopy(ValueDescriptor* target, int32_t elements) {
  if (!target) raiseError(ERR_NULL_POINTER);
  if (target->ownCell && elements != 0) raiseError(ERR_INDEX_RANGE);
  vars.temporaries.push_back(*target);
  ValueDescriptor* copy = &vars.temporaries.back();
  copy->temporary = true;
  moveTarget(copy, elements);
  if (copy->count < 0) copy->count = 0;
  return copy;
}

bool sameStorage(const ValueDescriptor* a, const ValueDescriptor* b) {
  if (!a || !b) return false;
  if (a->block || b->block) return a->block == b->block;
  return a == b;
}

// --- Increment and decrement ---------------------------------------------

// Changes lastVariable at lastIndex by `delta`; returns the new value.
TypeCode stepVariable(ValueCell& cell, int32_t delta) {
  if (!operandIsVariable || !vars.lastVariable) raiseError(ERR_NOT_INCREMENTABLE);
  ValueDescriptor* d = vars.lastVariable;
  TypeCode t = loadElement(cell, d, vars.lastIndex);
  switch (t) {
    case TYPE_CHAR:
      cell.c = static_cast<int8_t>(cell.c + delta);
      break;
    case TYPE_INT:
      cell.i = static_cast<int32_t>(static_cast<uint32_t>(cell.i) + static_cast<uint32_t>(delta));
      break;
    case TYPE_FLOAT:
      cell.f += static_cast<float>(delta);
      break;
    case TYPE_DOUBLE:
      cell.d += delta;
      break;
    case TYPE_POINTER:
      moveTarget(movableTarget(cell.target), delta);
      return t;
    default:
      break;
  }
  storeElement(d, cell, t, vars.lastIndex);
  return t;
}

// --- Arithmetic ----------------------------------------------------------

int32_t integerOperation(int32_t a, int32_t b, int op) {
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
Real realOperation(Real a, Real b, int op) {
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
int32_t compare(T a, T b, int op) {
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

int32_t relationalResult(TypeCode t, const ValueCell& l, const ValueCell& r, int op) {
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

uint32_t pointerOrInteger(TypeCode t, const ValueCell& c) {
  return t == TYPE_POINTER ? pointerIdentity(c.target) : static_cast<uint32_t>(cellToInt(t, c));
}

// --- Levels --------------------------------------------------------------

using Level = TypeCode (*)(ValueCell&);

// One left-associative level of integer-only operators.
template <Level Next, class IsOp, class OpCode>
TypeCode evalIntegerLevel(ValueCell& cell, IsOp isOp, OpCode opCode) {
  TypeCode t = Next(cell);
  while (isOp()) {
    int op = opCode();
    nextToken();
    ValueCell rhs;
    TypeCode rt = Next(rhs);
    t = balanceTypes(t, cell, rt, rhs);
    applyOperator(cell, t, rhs, op);
    operandIsVariable = false;
  }
  return t;
}

TypeCode evalMultiplicative(ValueCell& cell) {
  TypeCode t = evalUnary(cell);
  while (isDelimiterToken('*') || isDelimiterToken('/') || isDelimiterToken('%')) {
    int op = lex.tokenText[0];
    nextToken();
    ValueCell rhs;
    TypeCode rt = evalUnary(rhs);
    t = balanceTypes(t, cell, rt, rhs);
    applyOperator(cell, t, rhs, op);
    operandIsVariable = false;
  }
  return t;
}

TypeCode pointerSum(ValueCell& cell, TypeCode t, ValueCell& rhs, TypeCode rt, int op) {
  if (t == TYPE_POINTER && rt == TYPE_POINTER) {
    if (op == '+' || !sameStorage(cell.target, rhs.target)) raiseError(ERR_POINTER_OPERATION);
    cell = intCell(cell.target->offset - rhs.target->offset);
    return TYPE_INT;
  }
  if (t != TYPE_POINTER) {  // n + p is p + n
    if (op == '-') raiseError(ERR_POINTER_OPERATION);
    std::swap(cell, rhs);
    std::swap(t, rt);
  }
  int32_t n = cellToInt(rt, rhs);
  int32_t carried = cell.carriedSize;
  cell.target = offsetCopy(cell.target, op == '-' ? -n : n);
  cell.carriedSize = carried;
  return TYPE_POINTER;
}

TypeCode evalAdditive(ValueCell& cell) {
  TypeCode t = evalMultiplicative(cell);
  while (isDelimiterToken('+') || isDelimiterToken('-')) {
    int op = lex.tokenText[0];
    nextToken();
    ValueCell rhs;
    TypeCode rt = evalMultiplicative(rhs);
    operandIsVariable = false;
    if (t == TYPE_POINTER || rt == TYPE_POINTER) {
      if (!isIntegral(t) && t != TYPE_POINTER) raiseError(ERR_ILLEGAL_CAST);
      if (!isIntegral(rt) && rt != TYPE_POINTER) raiseError(ERR_ILLEGAL_CAST);
      // Pointer arithmetic ends the additive chain.
      return pointerSum(cell, t, rhs, rt, op);
    }
    t = balanceTypes(t, cell, rt, rhs);
    applyOperator(cell, t, rhs, op);
  }
  return t;
}

TypeCode evalShift(ValueCell& cell) {
  return evalIntegerLevel<evalAdditive>(
      cell, [] { return isOperatorToken(OP_SHL) || isOperatorToken(OP_SHR); }, [] { return lex.tokenValue; });
}

TypeCode evalRelational(ValueCell& cell) {
  TypeCode t = evalShift(cell);
  if (!isRelational()) return t;
  int op = lex.tokenValue;
  nextToken();
  ValueCell rhs;
  TypeCode rt = evalShift(rhs);
  operandIsVariable = false;
  int32_t result;
  if (t == TYPE_POINTER || rt == TYPE_POINTER) {
    if (!isIntegral(t) && t != TYPE_POINTER) raiseError(ERR_ILLEGAL_CAST);
    if (!isIntegral(rt) && rt != TYPE_POINTER) raiseError(ERR_ILLEGAL_CAST);
    result = compare(pointerOrInteger(t, cell), pointerOrInteger(rt, rhs), op);
  } else {
    t = balanceTypes(t, cell, rt, rhs);
    result = relationalResult(t, cell, rhs, op);
  }
  cell = intCell(result);
  return TYPE_INT;
}

TypeCode evalBitwise(ValueCell& cell) {
  return evalIntegerLevel<evalRelational>(
      cell, [] { return isDelimiterToken('&') || isDelimiterToken('|') || isDelimiterToken('^'); },
      [] { return int(lex.tokenText[0]); });
}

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
  int depth = 0;
  while (true) {
    if (atEndOfSource()) raiseError(ERR_UNEXPECTED_END);
    if (depth == 0 && (isDelimiterToken(';') || isDelimiterToken(')') || isDelimiterToken(',') ||
                       isDelimiterToken(']') || (lex.tokenKind == TK_BRACE && lex.tokenText[0] == '}')))
      return;
    if (isDelimiterToken('(') || isDelimiterToken('[') ||
        (lex.tokenKind == TK_BRACE && lex.tokenText[0] == '{'))
      ++depth;
    else if (isDelimiterToken(')') || isDelimiterToken(']') || lex.tokenKind == TK_BRACE)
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

int compoundOperator(int code) {
  static const char operators[] = {0, '+', '-', '/', '%', '*', '&', '|', '^'};
  if (code >= OP_ADD_ASSIGN && code <= OP_XOR_ASSIGN) return operators[code];
  if (code == OP_SHL_ASSIGN) return OP_SHL;
  return OP_SHR;
}

// `p += n` and `p -= n` move the data address of what p points to.
void movePointerAssign(ValueCell& value, int code, TypeCode rt, ValueCell rhs) {
  if (code != OP_ADD_ASSIGN && code != OP_SUB_ASSIGN) raiseError(ERR_POINTER_OPERATION);
  if (!isIntegral(rt)) raiseError(rt == TYPE_POINTER ? ERR_POINTER_OPERATION : ERR_ILLEGAL_CAST);
  int32_t n = cellToInt(rt, rhs);
  moveTarget(movableTarget(value.target), code == OP_ADD_ASSIGN ? n : -n);
}

TypeCode combineCompound(ValueCell& cell, TypeCode t, int code, TypeCode rt, ValueCell rhs) {
  if (t == TYPE_POINTER) {
    movePointerAssign(cell, code, rt, rhs);
    return t;
  }
  if (rt == TYPE_POINTER) raiseError(ERR_ILLEGAL_CAST);
  convertValue(rt, t, rhs);
  if ((code == OP_SHL_ASSIGN || code == OP_SHR_ASSIGN) && !isIntegral(t))
    raiseError(ERR_FLOAT_OPERATOR);
  applyOperator(cell, t, rhs, compoundOperator(code));
  return t;
}

}  // namespace

// --- Public levels -------------------------------------------------------

int32_t cellToInt(TypeCode type, ValueCell cell) {
  if (type == TYPE_POINTER) return static_cast<int32_t>(pointerIdentity(cell.target));
  convertValue(type, TYPE_INT, cell);
  return cell.i;
}

TypeCode balanceTypes(TypeCode left, ValueCell& l, TypeCode right, ValueCell& r) {
  if (left == right) return left;
  if (left == TYPE_POINTER || right == TYPE_POINTER) {
    TypeCode other = left == TYPE_POINTER ? right : left;
    if (!isIntegral(other)) raiseError(ERR_ILLEGAL_CAST);
    if (other == TYPE_CHAR) convertValue(TYPE_CHAR, TYPE_INT, left == TYPE_CHAR ? l : r);
    return TYPE_POINTER;
  }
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
      raiseError(ERR_POINTER_OPERATION);
    default:
      raiseError(ERR_SYNTAX);
  }
}

TypeCode evalExpression(ValueCell& cell) {
  nextToken();
  if (atEndOfSource()) raiseError(ERR_NO_EXPRESSION);
  if (isDelimiterToken(';')) {
    cell = intCell(0);
    return TYPE_INT;
  }
  TypeCode t = evalAssignment(cell);
  putBack();
  return t;
}

TypeCode evalAssignment(ValueCell& cell) {
  checkNesting();
  operandIsVariable = false;
  TypeCode t = evalConditional(cell);
  if (lex.tokenKind != TK_ASSIGN) return t;
  ValueDescriptor* target = vars.lastVariable;
  int32_t index = vars.lastIndex;
  if (!target) raiseError(ERR_SYNTAX);
  int code = lex.tokenValue;
  nextToken();
  ValueCell rhs;
  TypeCode rt = evalConditional(rhs);
  if (code == '=') {
    storeElement(target, rhs, rt, index);
    t = loadElement(cell, target, index);
  } else {
    TypeCode combined = combineCompound(cell, t, code, rt, rhs);
    if (combined != TYPE_POINTER) storeElement(target, cell, combined, index);
    t = loadElement(cell, target, index);
  }
  operandIsVariable = false;
  return t;
}

namespace {

// A cast `(type)` or `(type *)`; the current token is `(`.
bool tryCast(ValueCell& cell, TypeCode& result) {
  SavedPosition afterParen = savePosition();
  if (nextToken() != TK_TYPE) {
    restorePosition(afterParen);
    lex.tokenKind = TK_DELIMITER;
    lex.tokenText.assign(1, '(');
    lex.tokenValue = '(';
    return false;
  }
  TypeCode to = typeOfName(lex.tokenValue);
  nextToken();
  while (isDelimiterToken('*')) {
    to = TYPE_POINTER;
    nextToken();
  }
  if (!isDelimiterToken(')')) raiseError(ERR_PARENS_EXPECTED);
  nextToken();
  TypeCode from = evalUnary(cell);
  operandIsVariable = false;
  if (to == TYPE_POINTER && from == TYPE_POINTER) {
    result = TYPE_POINTER;
    return true;
  }
  result = convertValue(from, to, cell);
  return true;
}

TypeCode negate(TypeCode t, ValueCell& cell, char op) {
  switch (t) {
    case TYPE_CHAR:
      if (op == '-') cell.c = static_cast<int8_t>(-cell.c);
      if (op == '!') cell.c = !cell.c;
      if (op == '~') cell.c = static_cast<int8_t>(~cell.c);
      return t;
    case TYPE_INT:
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

}  // namespace

namespace {

TypeCode evalUnary(ValueCell& cell) {
  if (isDelimiterToken('(')) {
    TypeCode result;
    if (tryCast(cell, result)) return result;
  }
  return evalCastOrUnary(cell);
}

TypeCode evalCastOrUnary(ValueCell& cell) {
  if (isDelimiterToken('+') || isDelimiterToken('-') || isDelimiterToken('!') || isDelimiterToken('~')) {
    char op = lex.tokenText[0];
    nextToken();
    TypeCode t = evalDereference(cell);
    operandIsVariable = false;
    return negate(t, cell, op);
  }
  if (isOperatorToken(OP_INCREMENT) || isOperatorToken(OP_DECREMENT)) {
    int32_t delta = isOperatorToken(OP_INCREMENT) ? 1 : -1;
    nextToken();
    evalDereference(cell);
    TypeCode t = stepVariable(cell, delta);
    if (t == TYPE_POINTER) loadElement(cell, vars.lastVariable, vars.lastIndex);
    operandIsVariable = false;
    return t;
  }
  return evalDereference(cell);
}

TypeCode evalDereference(ValueCell& cell) {
  if (isDelimiterToken('&')) {
    nextToken();
    evalDereference(cell);
    if (!vars.lastVariable) raiseError(ERR_SYNTAX);
    cell.target = vars.lastVariable;
    cell.carriedSize = vars.lastVariable->size;
    operandIsVariable = false;
    return TYPE_POINTER;
  }
  if (isDelimiterToken('*')) {
    int stars = 0;
    while (isDelimiterToken('*')) {
      ++stars;
      nextToken();
    }
    TypeCode t = evalParentheses(cell);
    if (t != TYPE_POINTER) raiseError(ERR_SYNTAX);
    ValueDescriptor* d = cell.target;
    for (int level = 1; level < stars; ++level) {
      if (!d || d->type != TYPE_POINTER) raiseError(ERR_POINTER_EXPECTED);
      ValueCell next;
      loadElement(next, d, 0);
      d = next.target;
    }
    if (!d) raiseError(ERR_NULL_POINTER);
    vars.lastVariable = d;
    vars.lastIndex = 0;
    operandIsVariable = true;
    return loadElement(cell, d, 0);
  }
  return evalParentheses(cell);
}

TypeCode evalParentheses(ValueCell& cell) {
  if (!isDelimiterToken('(')) {
    TypeCode t = evalPrimary(cell);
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
  bool wasVariable;
  TypeCode t;
  {
    t = evalAssignment(cell);
    wasVariable = operandIsVariable;
  }
  if (!isDelimiterToken(')')) raiseError(ERR_PARENS_EXPECTED);
  nextToken();
  operandIsVariable = wasVariable;
  return t;
}

int32_t indexValue() {
  ValueCell index;
  TypeCode t = evalExpression(index);
  if (!isArithmetic(t)) raiseError(ERR_TYPE_MISMATCH);
  int32_t i = cellToInt(t, index);
  nextToken();
  if (!isDelimiterToken(']')) raiseError(ERR_SYNTAX);
  return i;
}

TypeCode indexVariable(ValueCell& cell, TypeCode t) {
  if (t != TYPE_POINTER) raiseError(ERR_POINTER_EXPECTED);
  ValueDescriptor* target = cell.target;
  if (!target) raiseError(ERR_NULL_POINTER);
  int32_t i = indexValue();
  int64_t element = i;
  if (i < 0) raiseError(ERR_INDEX_RANGE);
  nextToken();
  if (isDelimiterToken('[')) {
    int32_t j = indexValue();
    if (j < 0) raiseError(ERR_INDEX_RANGE);
    element = int64_t(i) * target->columns + j;
    nextToken();
  }
  if (element >= target->count) raiseError(ERR_INDEX_RANGE);
  vars.lastVariable = target;
  vars.lastIndex = static_cast<int32_t>(element);
  operandIsVariable = true;
  return loadElement(cell, target, vars.lastIndex);
}

TypeCode postfixStep(ValueCell& cell, TypeCode t, int32_t delta) {
  ValueCell before = cell;
  if (t == TYPE_POINTER && before.target) {
    // The value before the move is a copy that stays where it was.
    before.target = offsetCopy(before.target, 0);
  }
  stepVariable(cell, delta);
  cell = before;
  operandIsVariable = false;
  nextToken();
  return t;
}

TypeCode evalVariable(ValueCell& cell) {
  TypeCode t = readVariable(lex.tokenValue, lex.tokenKind, cell);
  operandIsVariable = true;
  nextToken();
  if (isOperatorToken(OP_INCREMENT)) return postfixStep(cell, t, 1);
  if (isOperatorToken(OP_DECREMENT)) return postfixStep(cell, t, -1);
  if (isDelimiterToken('[')) return indexVariable(cell, t);
  return t;
}

TypeCode evalPrimary(ValueCell& cell) {
  switch (lex.tokenKind) {
    case TK_INTEGER:
      cell = intCell(lex.tokenValue);
      operandIsVariable = false;
      nextToken();
      return TYPE_INT;
    case TK_REAL:
      cell = ValueCell{};
      cell.d = lex.tokenReal;
      operandIsVariable = false;
      nextToken();
      return TYPE_DOUBLE;
    case TK_CHAR:
      cell = ValueCell{};
      cell.c = static_cast<int8_t>(lex.tokenValue);
      operandIsVariable = false;
      nextToken();
      return TYPE_CHAR;
    case TK_GLOBAL:
    case TK_LOCAL:
      return evalVariable(cell);
    case TK_FUNCTION: {
      int32_t name = lex.tokenValue;
      callFunction();
      operandIsVariable = false;
      const FunctionRecord* f = vars.functions.find(name);
      ReturnValue& r = interp.returnValue;
      cell = r.cell;
      TypeCode t = r.type;
      r.set = false;
      if (f && f->returnType != t) t = convertValue(t, f->returnType, cell);
      nextToken();
      return t;
    }
    case TK_BUILTIN: {
      TypeCode t = callBuiltin(cell);
      operandIsVariable = false;
      nextToken();
      return t;
    }
    default:
      break;
  }
  if (isDelimiterToken(')')) {
    cell = intCell(0);
    operandIsVariable = false;
    return TYPE_INT;
  }
  raiseError(ERR_SYNTAX);
}

// A postfix `++` or `--` after something that is not a variable.
void refuseStepOfValue() {
  if (isOperatorToken(OP_INCREMENT) || isOperatorToken(OP_DECREMENT)) raiseError(ERR_NOT_INCREMENTABLE);
}

}  // namespace

}  // namespace kurvo
