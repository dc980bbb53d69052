// The statement executor and the calls of script functions.
#pragma once

#include <cstddef>
#include <vector>

#include "script/interpreter.h"
#include "script/values.h"

namespace kurvo {

int runStatements(int context);
// The statements of runStatements from the reader on, at brace depth
// `depth`, without its stack check; the blocks open at that depth have
// their marks in BlockScopes.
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

// The locals declared in a block go when the block ends, however it is
// left, so that a loop body's declarations do not pile up pass by pass.
// Each open block has a mark, the local list's height where it began; a
// scope object stands for the blocks one runner of statements holds open.
class BlockScopes {
 public:
  // `depth` blocks are open already, their marks the last ones.
  explicit BlockScopes(int depth) : base_(marks_.size() - static_cast<size_t>(depth)) {}
  ~BlockScopes() {
    if (marks_.size() > base_) marks_.resize(base_);
  }
  BlockScopes(const BlockScopes&) = delete;
  BlockScopes& operator=(const BlockScopes&) = delete;

  static void open() { open(variables.locals.mark()); }
  // The same for a block begun when the list stood at `start`, nothing of it
  // popped since.
  static void open(const EntryList::Mark& start) { marks_.push_back(start); }
  // Ends the innermost block, when it is one of this object's.
  void close() {
    if (marks_.size() <= base_) return;
    variables.locals.popTo(marks_.back());
    marks_.pop_back();
  }
  // Leaves every block this object holds open, with a break, continue or
  // return.
  int leave(int completion) {
    if (marks_.size() > base_) {
      variables.locals.popTo(marks_[base_]);
      marks_.resize(base_);
    }
    return completion;
  }

 private:
  static std::vector<EntryList::Mark> marks_;
  size_t base_;
};

}  // namespace kurvo
