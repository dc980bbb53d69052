// The compiled forms of the running program: made the first time they are
// needed, kept per decoded token while the decoded program stays the same,
// and forgotten with it.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "script/compiled_nodes.h"

namespace kurvo {

class CompiledExpression;
class StatementNode;
class CompiledFunction;
struct FunctionRecord;

// Whether compiled forms are used at all; without them the token reader
// runs everything.  On by default.
void setCompiledExecution(bool enabled);
bool compiledExecution();

// Whether no line of the program is a breakpoint, so that compiled code may
// move between lines without entering the editor.
bool breakpointsAbsent();

// The compiled form of the expression, statement and function that start
// at decoded token `index`; null when they are not compiled.
CompiledExpression* expressionAt(uint32_t index);
StatementNode* statementAt(uint32_t index);
CompiledFunction* compiledFunction(FunctionRecord* f);

// For compiled code of the running program: the statement at `index`,
// found without a call once it has been compiled.
extern StatementNode* const* knownStatements;
inline StatementNode* runningStatementAt(uint32_t index) {
  StatementNode* s = knownStatements[index];
  return s ? s : statementAt(index);
}

// The same for the token the reader has just read, for the token reader's
// use; null also when compiled forms are not to be used there.
CompiledExpression* compiledExpressionHere();
StatementNode* compiledStatementHere();

// Forgets every compiled form.
void discardCompiledProgram();

// A node owned by the cache.
void keepNode(std::unique_ptr<CompiledNode> node);
template <class T, class... A>
T* makeNode(A&&... args) {
  auto node = std::make_unique<T>(std::forward<A>(args)...);
  T* raw = node.get();
  keepNode(std::move(node));
  return raw;
}

}  // namespace kurvo
