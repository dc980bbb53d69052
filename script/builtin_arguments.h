// The argument list of a compiled built-in call, read by the built-in through
// the calling convention of builtins.h as it would read the tokens: the `(`,
// `,` and `)` it reads are known, and each argument is evaluated in compiled
// form when the built-in asks for it.  Where the built-in reads anything
// else (an argument's first token, a type name, past its `)`, on after
// pointer arithmetic ended an argument early) the reader is placed where it
// would stand and the built-in reads on token by token.
#pragma once

#include <cstdint>
#include <vector>

#include "script/compiled_expressions.h"

namespace kurvo {

// A token of the list the built-in may read: the `(`, an argument's first
// token, the `,` or `)` after an argument.
struct ArgumentStop {
  uint32_t token;
  int argument;   // the argument it starts; -1 for a delimiter
  int delimiter;  // the token's character when it is a delimiter, else -1
  Site at;        // put back
  Site after;     // read
};

class ArgumentList final : public CompiledNode {
 public:
  // The call of the built-in named by token `name`, its `(` at `open`.
  ArgumentList(uint32_t name, uint32_t open, const std::vector<ArgumentPart>& arguments);

  uint32_t name() const { return name_; }
  const Site& nameAfter() const { return nameAfter_; }
  const std::vector<ArgumentStop>& stops() const { return stops_; }
  const Operand& argument(int k) const { return expressions_[k]; }

 private:
  uint32_t name_;
  Site nameAfter_;
  std::vector<ArgumentStop> stops_;
  std::vector<Operand> expressions_;
};

// Makes the built-in called in the scope read `list`; the reading of the
// call around it, if any, resumes afterwards.
class CompiledArgumentsScope {
 public:
  explicit CompiledArgumentsScope(const ArgumentList& list);
  ~CompiledArgumentsScope();
  CompiledArgumentsScope(const CompiledArgumentsScope&) = delete;
  CompiledArgumentsScope& operator=(const CompiledArgumentsScope&) = delete;

 private:
  struct Saved {
    const ArgumentList* list;
    int stop;
    bool putBack;
  } saved_;
};

}  // namespace kurvo
