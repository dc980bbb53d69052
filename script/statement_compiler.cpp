#include "script/statement_compiler.h"

#include "script/compile_cache.h"
#include "script/compiled_expressions.h"
#include "script/compiled_statements.h"
#include "script/declarations.h"
#include "script/decoded_program.h"
#include "script/errors.h"
#include "script/lexer.h"
#include "script/statement_ends.h"
#include "script/statements.h"

namespace kurvo {

namespace {

// Thrown when the statement is not to be compiled.
struct Refused {};

const std::vector<DecodedToken>& tokens() { return decodedProgram().tokens; }

// Token `index`, which must exist.
const DecodedToken& tokenAt(uint32_t index) {
  if (index >= tokens().size()) throw Refused{};
  return tokens()[index];
}

bool isDelimiterAt(uint32_t index, char c) {
  const DecodedToken& t = tokenAt(index);
  return t.kind == TK_DELIMITER && t.value == static_cast<unsigned char>(c);
}

bool isKeywordAt(uint32_t index, int32_t hash) {
  return index < tokens().size() && tokens()[index].kind == TK_KEYWORD &&
         tokens()[index].value == hash;
}

bool isBlockAt(uint32_t index) {
  const DecodedToken& t = tokenAt(index);
  return t.kind == TK_BRACE && t.value == '{';
}

// The expression evalExpression reads from `first`.
CompiledExpression* expressionFrom(uint32_t first) {
  if (isDelimiterAt(first, ';')) throw Refused{};  // read as an empty expression
  CompiledExpression* e = expressionAt(first);
  if (!e) throw Refused{};
  return e;
}

// An expression whose end does not depend on values.
CompiledExpression* fixedExpressionFrom(uint32_t first) {
  CompiledExpression* e = expressionFrom(first);
  if (e->mayEndEarly()) throw Refused{};
  return e;
}

// Reads with the real reader where the statement executor would, to learn
// where that reading ends: `read` moves the reader, and the token it read
// last and did not put back is the end.
template <class Read>
uint32_t readAhead(ReaderPoint from, Read read) {
  ReaderSnapshot snapshot;
  placeReader(from);
  try {
    read();
  } catch (const ScriptError&) {
    throw Refused{};
  }
  uint32_t end = lastConsumedToken();
  if (end >= tokens().size()) throw Refused{};
  return end;
}

// Skipping the statement that starts at token `first` as skipStatement
// does; `from` is where reading starts (the token before, or `first` put back).
Skipped skipped(uint32_t from, uint32_t first, bool isBlock) {
  uint32_t end = skippedStatementEnd(first, isBlock);
  if (end >= tokens().size()) throw Refused{};
  return {end, tokenAt(end).line != tokenAt(from).line};
}

StatementNode* compileIf(uint32_t keyword) {
  Condition condition(keyword, fixedExpressionFrom(keyword + 1));
  Skipped then = skipped(condition.closing, condition.closing, isBlockAt(condition.closing));
  const Body* elseBody = nullptr;
  uint32_t next = then.end + 1;
  tokenAt(next);
  if (isKeywordAt(next, HASH_ELSE)) elseBody = makeNode<Body>(ReaderPoint{next, false});
  return makeNode<IfStatement>(condition, then, elseBody);
}

StatementNode* compileWhile(uint32_t keyword) {
  Condition condition(keyword, fixedExpressionFrom(keyword + 1));
  Skipped body = skipped(condition.closing, condition.closing, isBlockAt(condition.closing));
  return makeNode<WhileStatement>(condition, body);
}

// A clause of a `for` header from `first`; null when it is empty (the token
// there is `end`).
CompiledExpression* forClause(uint32_t first, char end) {
  if (isDelimiterAt(first, end)) return nullptr;
  return expressionFrom(first);
}

// The `;` after a clause: the expression's own end must be it.
uint32_t clauseEnd(CompiledExpression* clause, uint32_t first) {
  if (!clause) return first;
  uint32_t end = clause->terminator().token;
  if (!isDelimiterAt(end, ';')) throw Refused{};
  return end;
}

StatementNode* compileFor(uint32_t keyword) {
  ForHeader h{};
  h.keyword = keyword;
  if (!isDelimiterAt(keyword + 1, '(')) throw Refused{};
  h.init = forClause(keyword + 2, ';');
  h.initEnd = clauseEnd(h.init, keyword + 2);
  h.condition = forClause(h.initEnd + 1, ';');
  h.conditionEnd = clauseEnd(h.condition, h.initEnd + 1);
  h.close = readAhead({h.conditionEnd, false}, [] { skipForHeader(); });
  h.increment = forClause(h.conditionEnd + 1, ')');
  uint32_t body = h.close + 1;
  return makeNode<ForStatement>(h, skipped(body, body, isBlockAt(body)));
}

StatementNode* compileReturn(uint32_t keyword) {
  CompiledExpression* value = nullptr;
  if (!isDelimiterAt(keyword + 1, ';')) value = expressionFrom(keyword + 1);
  return makeNode<ReturnStatement>(keyword, value);
}

StatementNode* compileElse(uint32_t keyword) {
  uint32_t branch = keyword + 1;
  return makeNode<ElseStatement>(keyword, skipped(keyword, branch, isBlockAt(branch)));
}

StatementNode* compileKeyword(uint32_t keyword) {
  switch (tokenAt(keyword).value) {
    case HASH_IF:
      return compileIf(keyword);
    case HASH_WHILE:
      return compileWhile(keyword);
    case HASH_FOR:
      return compileFor(keyword);
    case HASH_RETURN:
      return compileReturn(keyword);
    case HASH_BREAK:
      return makeNode<JumpStatement>(keyword, COMPLETE_BREAK);
    case HASH_CONTINUE:
      return makeNode<JumpStatement>(keyword, COMPLETE_CONTINUE);
    case HASH_ELSE:
      return compileElse(keyword);
    default:
      throw Refused{};  // do, switch and labels
  }
}

// `type name {, name} ;` on one line: scalar locals without initialisers.
StatementNode* compileDeclaration(uint32_t first) {
  std::vector<int32_t> names;
  uint32_t name = first + 1;
  while (true) {
    if (tokenAt(name).kind != TK_LOCAL) throw Refused{};
    names.push_back(tokenAt(name).value);
    if (isDelimiterAt(name + 1, ';')) break;
    if (!isDelimiterAt(name + 1, ',')) throw Refused{};  // stars, arrays, initialisers
    name += 2;
  }
  uint32_t semicolon = name + 1;
  for (uint32_t t = first; t < semicolon; ++t)
    if (tokenAt(t).lineEndsAfter) throw Refused{};
  return makeNode<DeclarationStatement>(typeOfName(tokenAt(first).value), std::move(names),
                                        semicolon);
}

StatementNode* compileExpressionStatement(uint32_t first) {
  if (isDelimiterAt(first, ';')) return makeNode<EmptyStatement>(first);
  CompiledExpression* e = expressionFrom(first);
  if (!isDelimiterAt(e->terminator().token, ';')) throw Refused{};  // error 8
  return makeNode<ExpressionStatement>(e);
}

}  // namespace

StatementNode* compileStatement(uint32_t first) {
  try {
    switch (tokenAt(first).kind) {
      case TK_KEYWORD:
        return compileKeyword(first);
      case TK_TYPE:
        return compileDeclaration(first);
      case TK_BRACE:
        return nullptr;
      default:
        return compileExpressionStatement(first);
    }
  } catch (const Refused&) {
    return nullptr;
  }
}

}  // namespace kurvo
