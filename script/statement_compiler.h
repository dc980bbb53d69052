// Builds the compiled form of a statement from its tokens.
#pragma once

#include <cstdint>

namespace kurvo {

class StatementNode;

// The statement the executor runs from decoded token `first` (the token it
// has read); null when it is not compiled.  Compiled are expression
// statements, `if`, `while`, `for`, `return`, `break`, `continue` and a
// skipped `else`, when their expressions compile and their reading does not
// depend on values; declarations, `do`, `switch` and labels stay with the
// executor.
StatementNode* compileStatement(uint32_t first);

}  // namespace kurvo
