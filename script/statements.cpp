#include "script/statements.h"

#include <vector>

#include "script/compile_cache.h"
#include "script/compiled_statements.h"
#include "script/declarations.h"
#include "script/errors.h"
#include "script/expressions.h"
#include "script/interpreter.h"
#include "script/lexer.h"

namespace kurvo {

namespace {

inline bool isKeyword(int32_t hash) {
  return lexer.tokenKind == TK_KEYWORD && lexer.tokenValue == hash;
}

void requireDelimiter(char c, int error) {
  nextToken();
  if (!isDelimiterToken(c)) raiseError(error);
}

int32_t evalCondition() {
  TemporariesScope scope;
  ValueCell cell;
  TypeCode t = evalExpression(cell);
  return cellToInt(t, cell);
}

// Runs a loop body from `bodyStart`; after a break the reader is put after
// the body.
int runLoopBody(const SavedPosition& bodyStart, bool isBlock) {
  checkUserBreak();
  Enclosing loop(interpreter.loopDepth);
  int c = runStatements(CONTEXT_LOOP);
  if (c == COMPLETE_BREAK) {
    restorePosition(bodyStart);
    skipStatement(isBlock);
  }
  return c;
}

// One pass of a loop whose condition has been evaluated: the completion
// that ends the loop, or -1 when it goes on.
int runIteration(bool condition, const SavedPosition& bodyStart, bool isBlock) {
  if (!condition) {
    skipStatement(isBlock);
    return COMPLETE_NORMAL;
  }
  int c = runLoopBody(bodyStart, isBlock);
  if (c == COMPLETE_BREAK) return COMPLETE_NORMAL;
  if (c == COMPLETE_RETURN) return c;
  return -1;
}

int runIf() {
  int32_t condition = evalCondition();
  bool isBlock = peekBlock();
  if (condition) return runStatements(CONTEXT_BRANCH);
  skipStatement(isBlock);
  nextToken();
  if (isKeyword(HASH_ELSE)) return runStatements(CONTEXT_BRANCH);
  putBack();
  return COMPLETE_NORMAL;
}

// `while`: iterates here, so that a loop nested in another loop's body
// without braces runs to its end before the outer loop goes on.
int runWhile() {
  putBack();
  SavedPosition loopStart = savePosition();
  while (true) {
    nextToken();  // while
    int32_t condition = evalCondition();
    bool isBlock = peekBlock();
    SavedPosition bodyStart = savePosition();
    int c = runIteration(condition, bodyStart, isBlock);
    if (c >= 0) return c;
    restorePosition(loopStart);
  }
}

void skipDoTail();
bool elseFollows();

// Puts the reader before the `while` of a `do` loop whose body completed
// with `c`.  After `break` or `continue` the body is read again from its
// start and skipped; after it ran to its end, an `else` left over by an
// `if` of the body that took its first branch is skipped.
void moveToDoWhile(int c, const SavedPosition& bodyStart, bool isBlock) {
  if (c == COMPLETE_BREAK || c == COMPLETE_CONTINUE) {
    restorePosition(bodyStart);
    skipStatement(isBlock);
    return;
  }
  while (elseFollows()) skipStatement(peekBlock());
}

int runDo() {
  SavedPosition afterDo = savePosition();
  while (true) {
    checkUserBreak();
    bool isBlock = peekBlock();
    SavedPosition bodyStart = savePosition();
    int c;
    {
      Enclosing loop(interpreter.loopDepth);
      c = runStatements(CONTEXT_LOOP);
    }
    if (c == COMPLETE_RETURN) return c;
    moveToDoWhile(c, bodyStart, isBlock);
    if (c == COMPLETE_BREAK) {
      skipDoTail();  // out of the loop without evaluating its condition
      return COMPLETE_NORMAL;
    }
    nextToken();
    if (!isKeyword(HASH_WHILE)) raiseError(ERR_WHILE_EXPECTED);
    int32_t condition = evalCondition();
    if (!condition) {
      // The `;` that ends the statement, so that a `do` loop can be the body
      // of another.
      nextToken();
      if (!isDelimiterToken(';')) putBack();
      return COMPLETE_NORMAL;
    }
    restorePosition(afterDo);
  }
}

// Reads an optional clause of a `for` header that ends with `end`;
// returns whether it held an expression (its value in `cell`, valid while
// the caller's TemporariesScope lasts).
bool forClause(ValueCell& cell, TypeCode& t, char end) {
  nextToken();
  if (isDelimiterToken(end)) return false;
  putBack();
  t = evalExpression(cell);
  return true;
}

int runFor() {
  requireDelimiter('(', ERR_PARENS_EXPECTED);
  ValueCell cell;
  TypeCode t = TYPE_INT;
  {
    TemporariesScope scope;
    if (forClause(cell, t, ';')) requireDelimiter(';', ERR_SEMICOLON);
  }
  SavedPosition conditionStart = savePosition();
  // Where the body starts is found once: the header does not change.
  bool bodyKnown = false, isBlock = false;
  SavedPosition incrementStart{}, bodyStart{};
  while (true) {
    bool condition = true;
    {
      TemporariesScope scope;
      if (forClause(cell, t, ';')) {
        condition = cellToInt(t, cell) != 0;
        requireDelimiter(';', ERR_SEMICOLON);
      }
    }
    if (!bodyKnown) {
      incrementStart = savePosition();
      skipForHeader();
      isBlock = peekBlock();
      bodyStart = savePosition();
      bodyKnown = true;
    } else {
      restorePosition(bodyStart);
    }
    int c = runIteration(condition, bodyStart, isBlock);
    if (c >= 0) return c;
    restorePosition(incrementStart);
    {
      TemporariesScope scope;
      forClause(cell, t, ')');
    }
    restorePosition(conditionStart);
  }
}

// Scans the switch body from its start for a label of this switch (at brace
// depth 1); true with the reader after the label's keyword.
bool findLabel(int32_t keyword) {
  int depth = 1;
  while (true) {
    nextToken();
    if (atEndOfSource()) raiseError(ERR_UNEXPECTED_END);
    if (isBraceToken('{')) ++depth;
    if (isBraceToken('}') && --depth == 0) return false;
    if (depth == 1 && isKeyword(keyword)) return true;
  }
}

bool findCase(int32_t selector) {
  while (findLabel(HASH_CASE)) {
    int32_t value = evalCondition();
    requireDelimiter(':', ERR_COLON_EXPECTED);
    if (value == selector) return true;
  }
  return false;
}

int runSwitch() {
  int32_t selector = evalCondition();
  nextToken();
  if (!isBraceToken('{')) raiseError(ERR_BRACE_EXPECTED);
  SavedPosition bodyStart = savePosition();
  if (!findCase(selector)) {
    restorePosition(bodyStart);
    if (!findLabel(HASH_DEFAULT)) return COMPLETE_NORMAL;
    requireDelimiter(':', ERR_COLON_EXPECTED);
  }
  int c;
  {
    Enclosing inSwitch(interpreter.switchDepth);
    c = runStatements(CONTEXT_SWITCH);
  }
  if (c == COMPLETE_BREAK) {
    // Put the reader after the body's closing brace.
    restorePosition(bodyStart);
    findLabel(0);
    return COMPLETE_NORMAL;
  }
  return c;
}

int runReturn() {
  TemporariesScope scope;  // a pointer returned is kept first
  ValueCell cell;
  TypeCode t = evalExpression(cell);
  if (t == TYPE_POINTER) cell.target = keepReturnedPointer(cell.target);
  if (!isDelimiterToken(';')) nextToken();  // the `;` of `return expr;`
  interpreter.returnValue = ReturnValue{t, cell, true};
  return COMPLETE_RETURN;
}

int runBreak() {
  if (interpreter.loopDepth + interpreter.switchDepth == 0) raiseError(ERR_ONLY_IN_LOOPS);
  return COMPLETE_BREAK;
}

int runContinue(int context) {
  if (interpreter.loopDepth == 0 || context == CONTEXT_SWITCH) raiseError(ERR_ONLY_IN_LOOPS);
  return COMPLETE_CONTINUE;
}

void runLabel() {
  if (lexer.tokenValue == HASH_CASE) evalCondition();
  requireDelimiter(':', ERR_COLON_EXPECTED);
}

// A statement that starts with a keyword; -1 when it completed normally and
// the block goes on.
int runKeyword(int context) {
  switch (lexer.tokenValue) {
    case HASH_IF:
      return runIf();
    case HASH_ELSE:
      skipStatement(peekBlock());
      return COMPLETE_NORMAL;
    case HASH_WHILE:
      return runWhile();
    case HASH_DO:
      return runDo();
    case HASH_FOR:
      return runFor();
    case HASH_SWITCH:
      return runSwitch();
    case HASH_RETURN:
      return runReturn();
    case HASH_BREAK:
      return runBreak();
    case HASH_CONTINUE:
      return runContinue(context);
    case HASH_CASE:
    case HASH_DEFAULT:
      runLabel();
      return COMPLETE_NORMAL;
    default:
      raiseError(ERR_SYNTAX);
  }
}

void runExpressionStatement() {
  if (lexer.tokenKind == TK_DELIMITER && isDelimiterToken(';')) return;  // empty statement
  putBack();
  ValueCell cell;
  size_t mark = variables.temporaries.size();
  evalExpression(cell);
  variables.temporaries.popTo(mark);
  nextToken();
  if (!isDelimiterToken(';')) raiseError(ERR_SEMICOLON);
}

}  // namespace

void skipForHeader() {
  int depth = 0;
  while (true) {
    nextToken();
    if (atEndOfSource()) raiseError(ERR_UNEXPECTED_END);
    if (isDelimiterToken('(')) ++depth;
    if (isDelimiterToken(')') && depth-- == 0) return;
  }
}

int runStatements(int context) {
  NestingLevel level;
  if (context != CONTEXT_SWITCH) return runStatementsFrom(context, 0);
  BlockScopes::open();  // the body, whose `{` has been read
  return runStatementsFrom(context, 1);
}

std::vector<EntryList::Mark> BlockScopes::marks_;

int runStatementsFrom(int context, int depth) {
  BlockScopes scopes(depth);
  do {
    nextToken();
    if (isBraceToken('{')) {
      BlockScopes::open();
      ++depth;
      continue;
    }
    if (isBraceToken('}')) {
      scopes.close();
      if (--depth <= 0) return COMPLETE_NORMAL;
      continue;
    }
    if (StatementNode* compiled = compiledStatementHere()) {
      int c = compiled->runForReader(context);
      if (c != COMPLETE_NORMAL) return scopes.leave(c);
    } else if (lexer.tokenKind == TK_KEYWORD) {
      int c = runKeyword(context);
      if (c != COMPLETE_NORMAL) return scopes.leave(c);
    } else if (lexer.tokenKind == TK_TYPE) {
      TemporariesScope scope;
      declareLocals(lexer.tokenValue);
    } else {
      runExpressionStatement();
    }
  } while (depth > 0 && !atEndOfSource());
  return COMPLETE_NORMAL;
}

bool peekBlock() {
  nextToken();
  bool block = isBraceToken('{');
  putBack();
  return block;
}

namespace {

void skipBlock() {
  int depth = 0;
  do {
    nextToken();
    if (atEndOfSource()) raiseError(ERR_UNEXPECTED_END);
    if (isBraceToken('{')) ++depth;
    if (isBraceToken('}')) --depth;
  } while (depth > 0);
}

void skipSimpleStatement() {
  int parens = 0;
  while (true) {
    nextToken();
    if (atEndOfSource()) raiseError(ERR_UNEXPECTED_END);
    if (isDelimiterToken('(')) ++parens;
    if (isDelimiterToken(')')) --parens;
    if (isBraceToken('{')) {
      putBack();
      skipBlock();
      return;
    }
    if (parens <= 0 && isDelimiterToken(';')) return;
  }
}

// Reads the parenthesised head of `if`, `while`, `for` and `switch` after
// its keyword; false when no `(` follows.
bool skipParenthesisedHead() {
  nextToken();
  if (!isDelimiterToken('(')) return false;
  skipForHeader();
  return true;
}

// Reads the start of a statement up to the statement it encloses: the
// keyword and head of `if`, `while`, `for` and `switch`, or `do`.  Pushes the
// keyword when the statement goes on after the enclosed one (`else` may
// follow an `if`, `while (...);` ends a `do`).  False, with nothing read,
// when the statement encloses none (or its head is not in parentheses).
bool skipEnclosingHead(std::vector<int32_t>& open) {
  SavedPosition start = savePosition();
  nextToken();
  if (lexer.tokenKind != TK_KEYWORD) {
    putBack();
    return false;
  }
  int32_t keyword = lexer.tokenValue;
  if (keyword == HASH_DO) {
    open.push_back(HASH_DO);
    return true;
  }
  if (keyword != HASH_IF && keyword != HASH_WHILE && keyword != HASH_FOR &&
      keyword != HASH_SWITCH) {
    putBack();
    return false;
  }
  if (!skipParenthesisedHead()) {
    restorePosition(start);
    return false;
  }
  if (keyword == HASH_IF) open.push_back(HASH_IF);
  return true;
}

// Reads the `while (...);` that ends a `do` loop.
void skipDoTail() {
  nextToken();
  if (!isKeyword(HASH_WHILE)) raiseError(ERR_WHILE_EXPECTED);
  skipSimpleStatement();
}

// Reads an `else` when one comes next; otherwise leaves the token.
bool elseFollows() {
  nextToken();
  if (isKeyword(HASH_ELSE)) return true;
  putBack();
  return false;
}

}  // namespace

// Skips the whole statement as the grammar reads it, so that an `else`
// goes with the nearest `if` also in a statement not run.  Iterates rather
// than recurses, so that deep nesting needs no stack.
void skipStatement(bool isBlock) {
  std::vector<int32_t> open;  // enclosing statements not ended yet
  while (true) {
    while (!isBlock && skipEnclosingHead(open)) isBlock = peekBlock();
    if (isBlock)
      skipBlock();
    else
      skipSimpleStatement();
    bool elseBranch = false;
    while (!open.empty() && !elseBranch) {
      int32_t keyword = open.back();
      open.pop_back();
      if (keyword == HASH_DO)
        skipDoTail();
      else
        elseBranch = elseFollows();
    }
    if (!elseBranch) return;
    isBlock = peekBlock();
  }
}

}  // namespace kurvo
