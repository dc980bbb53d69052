// The encoded program decoded once for a run: every entry of every line in
// one table, so that reading a token is a table lookup and the compiled forms
// of expressions and statements can name tokens by their index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/lexer.h"
#include "text/linelist.h"

namespace kurvo {

struct DecodedToken {
  uint32_t start;  // where the entry begins on its line
  uint32_t end;    // where reading goes on
  TokenKind kind;
  bool lineEndsAfter;  // reading on from it moves into a later line
  uint32_t line;       // index of its line
  int32_t value;
  double real;
  std::string text;
};

struct DecodedLine {
  LineRecord* record;
  uint32_t firstToken;  // its tokens are [firstToken, endToken)
  uint32_t endToken;
  // Index of the first token starting at or after each offset (endToken when none).
  std::vector<uint32_t> firstAt;
};

struct DecodedProgram {
  std::vector<DecodedLine> lines;
  std::vector<DecodedToken> tokens;
  // Changes whenever the program is decoded or discarded.
  uint64_t generation = 0;
};

// Index standing for the end of the source; and for a token not read from
// the decoded program.
inline constexpr uint32_t kNoToken = UINT32_MAX;

// Decodes the encoded program once so that execution reads tokens from the
// table; valid until it is discarded, which must happen before any of its
// lines changes.
void decodeProgram(LineRecord* program);
void discardDecodedProgram();

namespace detail {
extern DecodedProgram decodedProgramData;
}
inline const DecodedProgram& decodedProgram() { return detail::decodedProgramData; }
inline bool programDecoded() { return !decodedProgram().lines.empty(); }

// Only the reader's line and position as after reading token `index`, for
// code that saves and restores the position without reading.
inline void moveReaderAfter(uint32_t index) {
  const DecodedToken& t = decodedProgram().tokens[index];
  lexer.line = decodedProgram().lines[t.line].record;
  lexer.pos = t.end;
}

// Reads the next token from the table; false when the reader is on a line
// that was not decoded.
bool nextDecodedToken();

// The index of the token nextToken read last: tokens.size() for the end of
// the source, kNoToken when it did not come from the table.
uint32_t lastDecodedToken();
// The same, except that a token read and put back again is not counted:
// the one before it.
uint32_t lastConsumedToken();

// The reader as nextToken leaves it after reading token `index`, and as
// putBack leaves it after that.
void placeReaderAfter(uint32_t index);
void placeReaderAt(uint32_t index);

// Keeps the whole reader state, and the item count, while the reader looks
// ahead (with breakpoints passed by), and restores it.
class ReaderSnapshot {
 public:
  ReaderSnapshot();
  ~ReaderSnapshot();
  ReaderSnapshot(const ReaderSnapshot&) = delete;
  ReaderSnapshot& operator=(const ReaderSnapshot&) = delete;

 private:
  Lexer lex_;
  const DecodedLine* line_;
  uint32_t lastRead_;
};

}  // namespace kurvo
