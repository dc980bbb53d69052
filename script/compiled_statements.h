// Compiled statements, used while no line of the program is a breakpoint.
// Each does what the statement executor does for its statement: the same
// evaluations in the same order, the same loop and branch decisions, the
// same errors at the same reader positions, and wherever the executor's
// reader would move into a later line, the same restart of the line's item
// count.  A statement that is not compiled is left to the executor, with
// the reader placed where it would stand.
#pragma once

#include <cstdint>

#include "script/compiled_nodes.h"
#include "script/interpreter.h"

namespace kurvo {

class CompiledExpression;

// How a compiled statement ended: its completion and where the reader
// stands (a loop's `do ... while` reads on from there also after
// `continue`); `live` when the token reader took over and the reader itself
// stands there.
struct Outcome {
  int completion;
  ReaderPoint end;
  bool live;
};

class StatementNode : public CompiledNode {
 public:
  // Runs the statement whose first token has just been read.
  virtual Outcome run(int context) = 0;
  // The same for the statement executor, which goes on from its end.
  int runForReader(int context);
};

// The statements runStatements runs from a reader position: one statement,
// or the block that starts there.
class Body final : public CompiledNode {
 public:
  explicit Body(ReaderPoint entry);
  Outcome run(int context) const;
  // Runs it again at the same depth of the interpreter's stack, as a loop
  // does: the stack check made the first time holds.
  Outcome runAgain(int context) const;

 private:
  Outcome runBlock(int context) const;

  ReaderPoint entry_;
  uint32_t first_;
  bool entersLine_;
  bool block_;
  Site entrySite_;
  mutable StatementNode* single_ = nullptr;  // the one statement, once compiled
};

class ExpressionStatement final : public StatementNode {
 public:
  explicit ExpressionStatement(CompiledExpression* expression);
  Outcome run(int context) override;

 private:
  CompiledExpression* expression_;
  uint32_t semicolon_;
};

class EmptyStatement final : public StatementNode {
 public:
  explicit EmptyStatement(uint32_t semicolon) : semicolon_(semicolon) {}
  Outcome run(int context) override;

 private:
  uint32_t semicolon_;
};

// A condition of `if` and `while`: the expression after the keyword.
struct Condition {
  explicit Condition(uint32_t keyword, CompiledExpression* expression);
  int32_t evaluate() const;

  CompiledExpression* expression;
  bool entersLine;   // the expression starts on a later line than the keyword
  uint32_t closing;  // the token after it, put back
  Site closingAt;
};

// A statement skipped: where skipping it ends, and whether that reads into
// a later line than the one skipping starts on.
struct Skipped {
  uint32_t end;
  bool entersLine;
};

class IfStatement final : public StatementNode {
 public:
  IfStatement(Condition condition, Skipped then, const Body* elseBody);
  Outcome run(int context) override;

 private:
  Condition condition_;
  Body then_;
  Skipped skippedThen_;
  bool readsNextEntersLine_;  // reading the token after the skipped branch
  const Body* else_;          // null without `else`
};

class WhileStatement final : public StatementNode {
 public:
  WhileStatement(Condition condition, Skipped body);
  Outcome run(int context) override;

 private:
  Condition condition_;
  Body body_;
  Skipped skippedBody_;
};

// The clauses of a `for` header, each a token position of the header.
struct ForHeader {
  uint32_t keyword;
  CompiledExpression* init;       // null when empty
  uint32_t initEnd;               // its `;`
  CompiledExpression* condition;  // null when empty
  uint32_t conditionEnd;          // its `;`
  CompiledExpression* increment;  // null when empty
  uint32_t close;                 // the `)`
};

class ForStatement final : public StatementNode {
 public:
  ForStatement(const ForHeader& header, Skipped body);
  Outcome run(int context) override;

 private:
  bool condition() const;

  ForHeader header_;
  Body body_;
  Skipped skippedBody_;
  bool entersParen_, entersInit_, entersCondition_, entersHeaderEnd_, entersBody_, entersIncrement_;
};

class ReturnStatement final : public StatementNode {
 public:
  ReturnStatement(uint32_t keyword, CompiledExpression* value);
  Outcome run(int context) override;

 private:
  uint32_t keyword_;
  bool entersValue_;
  CompiledExpression* value_;  // null for `return;`
};

// `break` and `continue`.
class JumpStatement final : public StatementNode {
 public:
  JumpStatement(uint32_t keyword, int completion);
  Outcome run(int context) override;

 private:
  uint32_t keyword_;
  Site site_;
  int completion_;
};

// `else` met after a branch that ran: its statement is skipped.
class ElseStatement final : public StatementNode {
 public:
  ElseStatement(uint32_t keyword, Skipped branch);
  Outcome run(int context) override;

 private:
  Skipped branch_;
};

}  // namespace kurvo
