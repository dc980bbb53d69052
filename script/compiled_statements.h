// Compiled statements, used while no line of the program is a breakpoint.
// Each does what the statement executor does for its statement: the same
// evaluations in the same order, the same loop and branch decisions, the
// same errors at the same reader positions, and wherever the executor's
// reader would move into a later line, the same restart of the line's item
// count.  A statement that is not compiled is left to the executor, with
// the reader placed where it would stand.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "script/compiled_nodes.h"
#include "script/interpreter.h"

namespace kurvo {

class CompiledExpression;

// Where the reader stands after the compiled statement that ended last (a
// `do ... while` reads on from there also after `continue`); `live` when
// the token reader took over and the reader itself stands there.
struct StatementEnd {
  ReaderPoint point;
  bool live;
};
extern StatementEnd statementEnd;

inline void endAt(ReaderPoint point) { statementEnd = {point, false}; }

class StatementNode : public CompiledNode {
 public:
  // Runs the statement whose first token has just been read; returns its
  // completion, with its end in statementEnd.
  virtual int run(int context) = 0;
  // The same for the statement executor, which goes on from its end.
  int runForReader(int context);
};

// The statements runStatements runs from a reader position: one statement,
// or the block that starts there.
class Body final : public CompiledNode {
 public:
  explicit Body(ReaderPoint entry);
  int run(int context) const;
  // Runs it again at the same depth of the interpreter's stack, as a loop
  // does: the stack check made the first time holds.
  inline int runAgain(int context) const;

 private:
  // Defined where bodies are run (compiled_statements.cpp), the only file
  // that uses the two.
  inline int runFrom(int context) const;
  // Walks the block from token `t`, with `depth` braces open, as the reader
  // reads it; a walk of the whole block while it has no plan records one
  // where it can.
  int walkBlock(int context, ReaderPoint here, uint32_t t, int depth) const;
  // Runs the statements of the plan while each ends where it ended when
  // recorded, and walks on from where one does not.
  int runPlan(int context) const;

  // A statement of a block with nothing but statements between its braces,
  // where it ended the walk recorded, and whether reading on from there
  // enters a later line.
  struct PlannedStep {
    StatementNode* statement;
    ReaderPoint end;
    bool entersLine;
  };
  // The statements a walk ran: up to the block's `}` (complete), or up to
  // one that left the block (a `return`, `break` or `continue`), whose end
  // no run meets: a run that goes on after it walks on from its end.
  struct Plan {
    std::vector<PlannedStep> steps;
    bool complete;
  };
  // Makes the plan of the walk the block's where it reaches further than
  // the block's own.
  void offerPlan(std::vector<PlannedStep>& steps, bool complete) const;
  // The steps of the walks that record, the innermost last (walks nest
  // within the calls they make); outside their frames, which deep
  // recursions keep small.
  static std::vector<std::vector<PlannedStep>> recordings_;
  struct Recording {
    explicit Recording(bool on) : on(on) {
      if (on) recordings_.emplace_back();
    }
    ~Recording() {
      if (on) recordings_.pop_back();
    }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;
    bool on;
  };

  ReaderPoint entry_;
  uint32_t first_;
  bool entersLine_;
  bool block_;
  Site entrySite_;
  mutable StatementNode* single_ = nullptr;  // the one statement, once compiled
  mutable bool unplannable_ = false;         // it holds a block, or the reader took over
  mutable bool entersAfterOpen_ = false;     // reading on after the `{`
  mutable uint32_t close_ = 0;               // the `}`, once a walk reached it
  mutable const Plan* plan_ = nullptr;       // the plan the block runs by
  // Every plan it was given: a run of an earlier one, in a call made by
  // the block, goes on after a later one is given.
  mutable std::vector<std::unique_ptr<Plan>> plans_;
};

class ExpressionStatement final : public StatementNode {
 public:
  explicit ExpressionStatement(CompiledExpression* expression);
  int run(int context) override;

 private:
  CompiledExpression* expression_;
  uint32_t semicolon_;
};

class EmptyStatement final : public StatementNode {
 public:
  explicit EmptyStatement(uint32_t semicolon) : semicolon_(semicolon) {}
  int run(int context) override;

 private:
  uint32_t semicolon_;
};

// A declaration of scalar locals without initialisers (`int i, j;`).
class DeclarationStatement final : public StatementNode {
 public:
  DeclarationStatement(TypeCode type, std::vector<int32_t> names, uint32_t semicolon);
  int run(int context) override;

 private:
  TypeCode type_;
  std::vector<int32_t> names_;
  uint32_t semicolon_;
  // The local list's versions before and after the last run.
  uint64_t versionBefore_ = 0, versionAfter_ = 0;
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
  int run(int context) override;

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
  int run(int context) override;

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
  int run(int context) override;

 private:
  [[gnu::always_inline]] inline bool condition() const;

  ForHeader header_;
  Body body_;
  Skipped skippedBody_;
  bool entersParen_, entersInit_, entersCondition_, entersHeaderEnd_, entersBody_, entersIncrement_;
};

class ReturnStatement final : public StatementNode {
 public:
  ReturnStatement(uint32_t keyword, CompiledExpression* value);
  int run(int context) override;

 private:
  uint32_t keyword_;
  bool entersValue_;
  CompiledExpression* value_;  // null for `return;`
};

// `break` and `continue`.
class JumpStatement final : public StatementNode {
 public:
  JumpStatement(uint32_t keyword, int completion);
  int run(int context) override;

 private:
  uint32_t keyword_;
  Site site_;
  int completion_;
};

// `else` met after a branch that ran: its statement is skipped.
class ElseStatement final : public StatementNode {
 public:
  ElseStatement(uint32_t keyword, Skipped branch);
  int run(int context) override;

 private:
  Skipped branch_;
};

}  // namespace kurvo
