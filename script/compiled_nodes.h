// What the compiled forms of expressions, statements and calls share.
//
// The token reader (expressions.cpp, statements.cpp, calls.cpp) is the
// reference: it defines what a script does, and it alone runs while a line
// is a breakpoint or stepped through.  The compiled forms are its faster
// twin and must agree with it on every value, side effect, error and error
// position; tests/script/compiled_execution_test.cpp runs the same programs,
// fixed and random, both ways and compares what they print.
//
// A compiled form does what reading its tokens would do, without reading
// them: it keeps the reader where it was and knows, for each step, where
// reading would have brought the reader.  Where it hands over to code that
// reads tokens (built-ins, uncompiled statements, the end of the compiled
// form) it places the reader there first; where an error may be raised it
// names the reader position the error is reported at.
#pragma once

#include <cstdint>

#include "script/decoded_program.h"
#include "script/lexer.h"
#include "text/linelist.h"

namespace kurvo {

// A reader position as errors report it.
struct Site {
  LineRecord* line;
  uint32_t pos;
};

// The sites of decoded token `index`: as read, and as put back.
Site siteAfter(uint32_t index);
Site siteAt(uint32_t index);

// Where the reader would stand should the operation about to be done raise
// an error; null when the reader itself stands there.
extern const Site* errorSite;
inline void at(const Site& site) { errorSite = &site; }
// Puts the reader at the error site, if there is one, and clears it.
void moveReaderToErrorSite();

// Runs compiled code entered from the token reader: an error leaving it
// takes the reader to its site on the way out, and no site is left behind
// for the token reader's own errors.
template <class Body>
auto runCompiled(Body body) -> decltype(body()) {
  errorSite = nullptr;
  try {
    auto result = body();
    errorSite = nullptr;
    return result;
  } catch (...) {
    moveReaderToErrorSite();
    throw;
  }
}

// Where the reader stands between compiled steps: after reading a decoded
// token, or with it read and put back.
struct ReaderPoint {
  uint32_t token;
  bool putBack;
};

// The token the next read returns, and whether that read moves to a later
// line (which restarts the line's item count).
inline uint32_t nextTokenAfter(ReaderPoint p) { return p.putBack ? p.token : p.token + 1; }
inline bool nextReadEntersLine(ReaderPoint p) {
  return !p.putBack && decodedProgram().tokens[p.token].lineEndsAfter;
}

// Makes the reader stand at `p`, for code that reads tokens.
void placeReader(ReaderPoint p);

// What reading into a later line does when no breakpoint can be met: the
// item count of the line restarts.
inline void enterLaterLine() { lexer.lineItemCount = 0; }

// Every compiled node; the compile cache owns them all.
class CompiledNode {
 public:
  virtual ~CompiledNode() = default;
};

}  // namespace kurvo
