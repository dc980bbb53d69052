/*
 * Finds the compiled form of an expression, statement or function, compiling it at the first
 * request and remembering a refusal as well as a success. The lookups go through currentSlots,
 * which drops everything once the decoded program's generation differs from the one the slots were
 * made for. Expressions and statements are kept by token index, functions by record, and nodes
 * handed to keepNode live until the next discard. With compiled execution off or no decoded
 * program, the reader's lookups and compiledFunction return null.
 */
#include "script/compile_cache.h"

#include <unordered_map>
#include <vector>

#include "script/compiled_expressions.h"
#include "script/compiled_function.h"
#include "script/decoded_program.h"
#include "script/expression_compiler.h"
#include "script/statement_compiler.h"

namespace kurvo {

namespace {

// REFUSED keeps a failed attempt apart from one not made yet, as the pointer is null in both
// cases.
enum class Tried : uint8_t { NOT_YET, COMPILED, REFUSED };

struct Slot {
  Tried expressionTried = Tried::NOT_YET;
  Tried statementTried = Tried::NOT_YET;
  CompiledExpression* expression = nullptr;
  StatementNode* statement = nullptr;
};

struct Cache {
  bool enabled = true;
  uint64_t generation = 0;  // of the decoded program the slots belong to
  bool breakpointsAbsent = true;
  std::vector<Slot> slots;
  std::vector<StatementNode*> statements;  // compiled, per token and one more
  // Null for a function that is not compiled.
  std::unordered_map<const FunctionRecord*, CompiledFunction*> functions;
  const FunctionRecord* lastFunction = nullptr;  // the last one looked up
  CompiledFunction* lastCompiled = nullptr;
  std::vector<std::unique_ptr<CompiledNode>> nodes;
};

Cache cache;
// One null entry, so that knownStatements has something to point at while no program has its
// table.
StatementNode* const noStatements[1] = {nullptr};

bool anyBreakpoint(const DecodedProgram& program) {
  for (const DecodedLine& line : program.lines)
    if (line.record->mark == MARK_BREAKPOINT) return true;
  return false;
}

// The slots of the decoded program as it is now.
std::vector<Slot>& currentSlots() {
  const DecodedProgram& program = decodedProgram();
  if (cache.generation != program.generation) {
    // The discard comes first because it empties the slots and sets the generation to 0; the lines
    // after it then fill both in.
    discardCompiledProgram();
    cache.generation = program.generation;
    cache.slots.resize(program.tokens.size());
    cache.statements.assign(program.tokens.size() + 1, nullptr);
    knownStatements = cache.statements.data();
    cache.breakpointsAbsent = !anyBreakpoint(program);
  }
  return cache.slots;
}

template <class Form, class Compile>
Form* formAt(Tried& tried, Form*& form, Compile compile, uint32_t index) {
  if (tried == Tried::NOT_YET) {
    // Marked before compiling, so a request for the same token made while compile runs gets null
    // instead of starting again.
    tried = Tried::REFUSED;
    form = compile(index);
    if (form) tried = Tried::COMPILED;
  }
  return form;
}

}  // namespace

StatementNode* const* knownStatements = noStatements;

void setCompiledExecution(bool enabled) { cache.enabled = enabled; }
bool compiledExecution() { return cache.enabled; }

bool breakpointsAbsent() {
  currentSlots();
  return cache.breakpointsAbsent;
}

CompiledExpression* expressionAt(uint32_t index) {
  std::vector<Slot>& slots = currentSlots();
  if (index >= slots.size()) return nullptr;
  Slot& s = slots[index];
  return formAt(s.expressionTried, s.expression, compileExpression, index);
}

StatementNode* statementAt(uint32_t index) {
  std::vector<Slot>& slots = currentSlots();
  if (index >= slots.size()) return nullptr;
  Slot& s = slots[index];
  StatementNode* compiled = formAt(s.statementTried, s.statement, compileStatement, index);
  cache.statements[index] = compiled;
  return compiled;
}

CompiledExpression* compiledExpressionHere() {
  if (!cache.enabled || !programDecoded()) return nullptr;
  uint32_t index = lastDecodedToken();
  if (index == kNoToken) return nullptr;
  // Looking up the expression also brings cache.breakpointsAbsent up to date for the test below.
  CompiledExpression* e = expressionAt(index);
  // Reading a terminator on a later line may meet a breakpoint.
  if (e && e->entersLineAtEnd() && !cache.breakpointsAbsent) return nullptr;
  return e;
}

StatementNode* compiledStatementHere() {
  if (!cache.enabled || !programDecoded()) return nullptr;
  uint32_t index = lastDecodedToken();
  if (index == kNoToken || !breakpointsAbsent()) return nullptr;
  return statementAt(index);
}

CompiledFunction* compiledFunction(FunctionRecord* f) {
  if (!cache.enabled || !programDecoded()) return nullptr;
  currentSlots();
  if (!cache.breakpointsAbsent) return nullptr;
  if (f == cache.lastFunction) return cache.lastCompiled;
  auto found = cache.functions.find(f);
  // A null result is stored too, so a function that is not compiled is tried once per decoded
  // program.
  if (found == cache.functions.end()) found = cache.functions.emplace(f, compileFunction(f)).first;
  cache.lastFunction = f;
  cache.lastCompiled = found->second;
  return found->second;
}

void discardCompiledProgram() {
  // earlyEnd can point into a node's links, so it is cleared before the nodes go.
  earlyEnd = nullptr;
  cache.functions.clear();
  cache.lastFunction = nullptr;
  cache.lastCompiled = nullptr;
  cache.slots.clear();
  cache.statements.clear();
  knownStatements = noStatements;
  cache.nodes.clear();
  cache.generation = 0;
}

void keepNode(std::unique_ptr<CompiledNode> node) { cache.nodes.push_back(std::move(node)); }

}  // namespace kurvo
