// The statement executor and the calls of script functions.
#pragma once

#include "script/interpreter.h"

namespace kurvo {

int runStatements(int context);
// The statements of runStatements from the reader on, at brace depth
// `depth`, without its stack check.
int runStatementsFrom(int context, int depth);
void skipStatement(bool isBlock);
bool peekBlock();
// Reads a `for` header from after its condition's `;` to its `)`.
void skipForHeader();

// Tracks the loops and switches that enclose the statements being run.
struct Enclosing {
  int& depth;
  explicit Enclosing(int& d) : depth(d) { ++depth; }
  ~Enclosing() { --depth; }
};

}  // namespace kurvo
