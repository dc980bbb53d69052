// Builds the compiled form of an expression by reading its tokens once, the
// way the token-reading evaluator reads them.
#pragma once

#include <cstdint>

namespace kurvo {

class CompiledExpression;

// The expression that evalExpression reads from decoded token `first` (the
// token it has read itself, neither `;` nor the end of the source); null
// when it is not compiled.  Expressions are compiled when all their tokens
// stand on one line, and when they hold nothing whose reading depends on
// values (`?:`) or that reads tokens its own way (built-ins other than the C
// library's).
CompiledExpression* compileExpression(uint32_t first);

}  // namespace kurvo
