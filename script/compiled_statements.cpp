#include "script/compiled_statements.h"

#include "script/compile_cache.h"
#include "script/compiled_expressions.h"
#include "script/decoded_program.h"
#include "script/errors.h"
#include "script/expressions.h"
#include "script/interpreter.h"
#include "script/operations.h"
#include "script/statements.h"

namespace kurvo {

namespace {

const DecodedToken& token(uint32_t index) { return decodedProgram().tokens[index]; }

bool isDelimiter(uint32_t index, char c) {
  return token(index).kind == TK_DELIMITER && token(index).value == static_cast<unsigned char>(c);
}

bool isBrace(uint32_t index, char c) {
  return index < decodedProgram().tokens.size() && token(index).kind == TK_BRACE &&
         token(index).value == c;
}

int normalEnd(ReaderPoint end) {
  endAt(end);
  return COMPLETE_NORMAL;
}

// The token reader goes on from where it stands with the statements of a
// block at brace depth `depth`.
int continueReading(int context, int depth) {
  int c = runStatementsFrom(context, depth);
  statementEnd.live = true;
  return c;
}

// The token reader takes over at `from`.
int handOver(ReaderPoint from, int context, int depth) {
  placeReader(from);
  return continueReading(context, depth);
}

// Another walk of a block takes over from the run of its plan, with the
// block open as though opened at its `{`, when the list stood at `start`.
template <class Walk>
int openedFor(const EntryList::Mark& start, Walk walk) {
  BlockScopes scopes(0);
  BlockScopes::open(start);
  return walk();
}

// After a loop: its body skipped, as when the condition fails or on `break`.
int afterLoop(const Skipped& body) {
  if (body.entersLine) enterLaterLine();
  return normalEnd({body.end, false});
}

}  // namespace

StatementEnd statementEnd{};

int StatementNode::runForReader(int context) {
  return runCompiled([&] {
    int c = run(context);
    if (!statementEnd.live) placeReader(statementEnd.point);
    return c;
  });
}

// --- Bodies ------------------------------------------------------------------

Body::Body(ReaderPoint entry)
    : entry_(entry),
      first_(nextTokenAfter(entry)),
      entersLine_(nextReadEntersLine(entry)),
      block_(isBrace(first_, '{')),
      entrySite_(entry.putBack ? siteAt(entry.token) : siteAfter(entry.token)) {}

[[gnu::always_inline]] inline int Body::runFrom(int context) const {
  if (entersLine_) enterLaterLine();
  if (block_) return plan_ ? runPlan(context) : walkBlock(context, entry_, first_, 0);
  if (!single_) single_ = runningStatementAt(first_);
  if (!single_) return handOver(entry_, context, 0);
  return single_->run(context);
}

int Body::run(int context) const {
  at(entrySite_);
  NestingLevel level;
  return runFrom(context);
}

[[gnu::always_inline]] inline int Body::runAgain(int context) const {
  if (single_ && !entersLine_) return single_->run(context);
  return runFrom(context);
}

int Body::runPlan(int context) const {
  // The block's mark stays here while its planned statements run, and goes
  // to the open blocks only where another walk of it takes over.
  const EntryList::Mark start = variables.locals.mark();
  if (entersAfterOpen_) enterLaterLine();
  for (const PlannedStep& step : plan_->steps) {
    int c = step.statement->run(context);
    if (c != COMPLETE_NORMAL) {
      variables.locals.popTo(start);
      return c;
    }
    if (statementEnd.live) return openedFor(start, [&] { return continueReading(context, 1); });
    ReaderPoint here = statementEnd.point;
    if (here.token != step.end.token || here.putBack != step.end.putBack) {
      if (nextReadEntersLine(here)) enterLaterLine();
      return openedFor(start, [&] { return walkBlock(context, here, nextTokenAfter(here), 1); });
    }
    if (step.entersLine) enterLaterLine();
  }
  variables.locals.popTo(start);
  return normalEnd({close_, false});
}

std::vector<std::vector<Body::PlannedStep>> Body::recordings_;

// A step's end that no statement reaches.
constexpr ReaderPoint kLeftTheBlock{UINT32_MAX, false};

void Body::offerPlan(std::vector<PlannedStep>& steps, bool complete) const {
  if (plan_ && (steps.size() < plan_->steps.size() ||
                (steps.size() == plan_->steps.size() && (plan_->complete || !complete))))
    return;
  entersAfterOpen_ = nextReadEntersLine({first_, false});
  plans_.push_back(std::make_unique<Plan>(Plan{std::move(steps), complete}));
  plan_ = plans_.back().get();
}

int Body::walkBlock(int context, ReaderPoint here, uint32_t t, int depth) const {
  const uint32_t count = static_cast<uint32_t>(decodedProgram().tokens.size());
  // The token reader, when it takes over, holds the blocks open here.
  BlockScopes scopes(depth);
  // A walk of the whole block records what it runs.
  bool recording = !plan_ && !unplannable_ && depth == 0;
  Recording recorded(recording);
  while (true) {
    // A statement compiled already is no brace.
    StatementNode* s = t < count ? knownStatements[t] : nullptr;
    if (!s && isBrace(t, '{')) {
      BlockScopes::open();
      if (recording && depth > 0) {
        // A block within: no plan.
        recording = false;
        unplannable_ = true;
      }
      ++depth;
      here = {t, false};
    } else if (!s && isBrace(t, '}')) {
      scopes.close();
      if (--depth <= 0) {
        if (recording) {
          close_ = t;
          offerPlan(recordings_.back(), true);
        }
        return normalEnd({t, false});
      }
      here = {t, false};
    } else {
      if (!s && t < count) s = statementAt(t);
      if (!s) {
        unplannable_ = unplannable_ || recording;
        return handOver(here, context, depth);
      }
      int c = s->run(context);
      if (c != COMPLETE_NORMAL) {
        if (recording) {
          recordings_.back().push_back({s, kLeftTheBlock, false});
          offerPlan(recordings_.back(), false);
        }
        return scopes.leave(c);
      }
      if (statementEnd.live) {
        unplannable_ = unplannable_ || recording;
        return continueReading(context, depth);
      }
      here = statementEnd.point;
      if (recording) recordings_.back().push_back({s, here, nextReadEntersLine(here)});
    }
    if (nextReadEntersLine(here)) enterLaterLine();
    t = nextTokenAfter(here);
  }
}

// --- Simple statements ---------------------------------------------------------

ExpressionStatement::ExpressionStatement(CompiledExpression* expression)
    : expression_(expression), semicolon_(expression->terminator().token) {}

int ExpressionStatement::run(int) {
  // The temporaries made by the statement go with it.
  size_t mark = variables.temporaries.size();
  ValueCell cell;
  const Terminator* end;
  expression_->evaluateForEffect(cell, end);
  variables.temporaries.popTo(mark);
  if (end->token != semicolon_) {
    at(end->after);
    raiseError(ERR_SEMICOLON);
  }
  return normalEnd({semicolon_, false});
}

int EmptyStatement::run(int) { return normalEnd({semicolon_, false}); }

DeclarationStatement::DeclarationStatement(TypeCode type, std::vector<int32_t> names,
                                           uint32_t semicolon)
    : type_(type), names_(std::move(names)), semicolon_(semicolon) {}

int DeclarationStatement::run(int) {
  EntryList& locals = variables.locals;
  uint64_t before = locals.version();
  for (int32_t name : names_) makeScalar(locals.push(name).value, type_, name);
  // A loop body's declaration meets the list as it met it the pass before:
  // the locals are found where they were then.
  if (before == versionBefore_) {
    locals.reuseVersion(versionAfter_);
  } else {
    versionBefore_ = before;
    versionAfter_ = locals.version();
  }
  return normalEnd({semicolon_, false});
}

ReturnStatement::ReturnStatement(uint32_t keyword, CompiledExpression* value)
    : keyword_(keyword), entersValue_(token(keyword).lineEndsAfter), value_(value) {}

int ReturnStatement::run(int) {
  if (entersValue_) enterLaterLine();
  TemporariesScope scope;  // a pointer returned is kept first
  ValueCell cell = intCell(0);
  TypeCode t = TYPE_INT;
  // `return;` reads its `;` as an empty expression; otherwise the token after
  // the value is read unless it is `;`.
  ReaderPoint end{keyword_ + 1, false};
  if (value_) {
    const Terminator* stop;
    t = value_->evaluate(cell, stop);
    at(stop->at);
    if (t == TYPE_POINTER) cell.target = keepReturnedPointer(cell.target);
    end = {stop->token, isDelimiter(stop->token, ';')};
  }
  ReturnValue& r = interpreter.returnValue;
  r.type = t;
  copyCell(r.cell, cell);
  r.set = true;
  endAt(end);
  return COMPLETE_RETURN;
}

JumpStatement::JumpStatement(uint32_t keyword, int completion)
    : keyword_(keyword), site_(siteAfter(keyword)), completion_(completion) {}

int JumpStatement::run(int context) {
  at(site_);
  if (completion_ == COMPLETE_BREAK) {
    if (interpreter.loopDepth + interpreter.switchDepth == 0) raiseError(ERR_ONLY_IN_LOOPS);
  } else if (interpreter.loopDepth == 0 || context == CONTEXT_SWITCH) {
    raiseError(ERR_ONLY_IN_LOOPS);
  }
  endAt({keyword_, false});
  return completion_;
}

ElseStatement::ElseStatement(uint32_t, Skipped branch) : branch_(branch) {}

int ElseStatement::run(int) {
  if (branch_.entersLine) enterLaterLine();
  return normalEnd({branch_.end, false});
}

// --- Branches and loops -----------------------------------------------------------

Condition::Condition(uint32_t keyword, CompiledExpression* e)
    : expression(e),
      entersLine(token(keyword).lineEndsAfter),
      closing(e->terminator().token),
      closingAt(e->terminator().at) {}

int32_t Condition::evaluate() const {
  if (entersLine) enterLaterLine();
  TemporariesScope scope;
  ValueCell cell;
  const Terminator* end;
  TypeCode t = expression->evaluate(cell, end);
  at(closingAt);
  return cellToInt(t, cell);
}

IfStatement::IfStatement(Condition condition, Skipped then, const Body* elseBody)
    : condition_(condition),
      then_({condition.closing, true}),
      skippedThen_(then),
      readsNextEntersLine_(token(then.end).lineEndsAfter),
      else_(elseBody) {}

int IfStatement::run(int) {
  if (condition_.evaluate()) return then_.run(CONTEXT_BRANCH);
  if (skippedThen_.entersLine) enterLaterLine();
  if (readsNextEntersLine_) enterLaterLine();
  if (else_) return else_->run(CONTEXT_BRANCH);
  return normalEnd({skippedThen_.end + 1, true});
}

WhileStatement::WhileStatement(Condition condition, Skipped body)
    : condition_(condition), body_({condition.closing, true}), skippedBody_(body) {}

int WhileStatement::run(int) {
  for (bool first = true;; first = false) {
    if (!condition_.evaluate()) return afterLoop(skippedBody_);
    int c;
    {
      checkUserBreak();  // Ctrl+Break stops a runaway loop
      Enclosing loop(interpreter.loopDepth);
      c = first ? body_.run(CONTEXT_LOOP) : body_.runAgain(CONTEXT_LOOP);
    }
    if (c == COMPLETE_BREAK) return afterLoop(skippedBody_);
    if (c == COMPLETE_RETURN) return c;
  }
}

ForStatement::ForStatement(const ForHeader& header, Skipped body)
    : header_(header),
      body_({header.close + 1, true}),
      skippedBody_(body),
      entersParen_(token(header.keyword).lineEndsAfter),
      entersInit_(token(header.keyword + 1).lineEndsAfter),
      entersCondition_(token(header.initEnd).lineEndsAfter),
      entersHeaderEnd_(token(header.close).line != token(header.conditionEnd).line),
      entersBody_(token(header.close).lineEndsAfter),
      entersIncrement_(token(header.conditionEnd).lineEndsAfter) {}

namespace {

// The init or increment clause, whose value goes unused.
void sideClause(CompiledExpression* e, const Terminator*& stop) {
  TemporariesScope scope;
  ValueCell cell;
  e->evaluateForEffect(cell, stop);
}

void requireSemicolon(const Terminator* stop, uint32_t semicolon) {
  if (stop->token == semicolon) return;
  at(stop->after);
  raiseError(ERR_SEMICOLON);
}

}  // namespace

inline bool ForStatement::condition() const {
  if (entersCondition_) enterLaterLine();
  if (!header_.condition) return true;
  // Its own end is the `;` (see the compiler): an int comparison needs no
  // more.
  int32_t v;
  if (header_.condition->compareInts(v)) {
    at(header_.condition->terminator().at);
    return v != 0;
  }
  TemporariesScope scope;
  ValueCell cell;
  const Terminator* stop;
  TypeCode t = header_.condition->evaluate(cell, stop);
  at(stop->at);
  bool value = cellToInt(t, cell) != 0;
  requireSemicolon(stop, header_.conditionEnd);
  return value;
}

int ForStatement::run(int) {
  if (entersParen_) enterLaterLine();
  if (entersInit_) enterLaterLine();
  const Terminator* stop;
  if (header_.init) {
    sideClause(header_.init, stop);
    requireSemicolon(stop, header_.initEnd);
  }
  bool value = condition();
  // The header is read to its end once, before the body first runs.
  if (entersHeaderEnd_) enterLaterLine();
  if (entersBody_) enterLaterLine();
  for (bool first = true;; first = false) {
    if (!value) return afterLoop(skippedBody_);
    int c;
    {
      checkUserBreak();  // Ctrl+Break stops a runaway loop
      Enclosing loop(interpreter.loopDepth);
      c = first ? body_.run(CONTEXT_LOOP) : body_.runAgain(CONTEXT_LOOP);
    }
    if (c == COMPLETE_BREAK) return afterLoop(skippedBody_);
    if (c == COMPLETE_RETURN) return c;
    if (entersIncrement_) enterLaterLine();
    if (header_.increment && !header_.increment->stepIntLocal())
      sideClause(header_.increment, stop);
    value = condition();
  }
}

}  // namespace kurvo
