// Where skipping a statement ends in the decoded program, found from the
// token table as skipStatement would read it, but without reading the same
// tokens again for every statement nested in it: a statement inside
// thousands of nested ones costs no more than one reading of the program.
#pragma once

#include <cstdint>

namespace kurvo {

// The last token skipStatement(isBlock) reads when the statement starts at
// token `first`; kNoToken when skipping would stop with an error (the end of
// the source, a `do` without its `while`).
uint32_t skippedStatementEnd(uint32_t first, bool isBlock);

}  // namespace kurvo
