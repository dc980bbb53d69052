// Script tokens: the source scanner, the identifier hash, the encoded
// program's line format with its writer, comment removal and the token reader
// that the whole interpreter reads through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "text/linelist.h"

namespace kurvo {

enum TokenKind : uint8_t {
  TK_NONE = 0,
  TK_DELIMITER = 1,
  TK_IDENTIFIER = 2,
  TK_INTEGER = 3,
  TK_REAL = 4,
  TK_KEYWORD = 5,
  TK_TYPE = 6,
  TK_OPERATOR2 = 7,
  TK_STRING = 8,
  TK_BRACE = 9,
  TK_VARIABLE = 11,
  TK_GLOBAL = 12,
  TK_LOCAL = 13,
  TK_CHAR = 14,
  TK_FUNCTION = 15,
  TK_BUILTIN = 16,
  TK_ASSIGN = 17,
  TK_EQUALS = 18,
  TK_OPERATOR = 19,
  TK_COMMENT_OPEN = 20,
  TK_COMMENT_CLOSE = 21,
};

// Operator codes; in the encoded program and in tokenText the code itself is
// the character.  Plain `=` keeps '='.
enum OperatorCode : uint8_t {
  OP_ADD_ASSIGN = 1,
  OP_SUB_ASSIGN = 2,
  OP_DIV_ASSIGN = 3,
  OP_MOD_ASSIGN = 4,
  OP_MUL_ASSIGN = 5,
  OP_AND_ASSIGN = 6,
  OP_OR_ASSIGN = 7,
  OP_XOR_ASSIGN = 8,
  OP_SHL_ASSIGN = 9,
  OP_SHR_ASSIGN = 10,
  OP_LT = 16,
  OP_LE = 17,
  OP_GT = 18,
  OP_GE = 19,
  OP_EQ = 20,
  OP_NE = 21,
  OP_LOGICAL_AND = 22,
  OP_LOGICAL_OR = 23,
  OP_INCREMENT = 24,
  OP_DECREMENT = 25,
  OP_SHL = 26,
  OP_SHR = 27,
};

// tokenValue of the end-of-source delimiter.
inline constexpr int32_t END_OF_SOURCE = 14;

// Hashes of the keywords and type names.
enum : int32_t {
  HASH_ELSE = 16856623,
  HASH_IF = 16868564,
  HASH_DO = 16869096,
  HASH_FOR = 16871076,
  HASH_BREAK = 16880086,
  HASH_CASE = 16882676,
  HASH_WHILE = 16902756,
  HASH_RETURN = 16952113,
  HASH_SWITCH = 16997185,
  HASH_DEFAULT = 17180035,
  HASH_CONTINUE = 17451078,
  HASH_CHAR = 16894150,
  HASH_INT = 16899947,
  HASH_FLOAT = 16931009,
  HASH_DOUBLE = 17146326,
};

int32_t nameHash(std::string_view text);
// Whether `text`, whose hash is `hash`, is a keyword, or a type name.
bool isKeywordName(int32_t hash, std::string_view text);
bool isTypeName(int32_t hash, std::string_view text);

// The entry letters of hashed identifiers in the encoded program.
enum : char {
  ENTRY_KEYWORD = 'K',
  ENTRY_TYPE = 'T',
  ENTRY_BUILTIN = 'L',
  ENTRY_FUNCTION = 'F',
  ENTRY_VARIABLE = 'V',
  ENTRY_GLOBAL = 'G',
  ENTRY_LOCAL = 'A',
};

// A reader position: where reading continues and where the last token began.
struct SavedPosition {
  LineRecord* line;
  uint32_t pos;
  LineRecord* backLine;
  uint32_t backPos;
};

// Called when the reader moves into a line marked as a breakpoint, with the
// line's source number as text; returns when the user continues.
using BreakpointHook = void (*)(const char* lineNumberText);

// The one shared token state and reader position.
struct Lexer {
  std::string tokenText;
  TokenKind tokenKind = TK_NONE;
  int32_t tokenValue = 0;
  double tokenReal = 0.0;

  LineRecord* line = nullptr;      // current line
  uint32_t pos = 0;                // position in its text
  LineRecord* backLine = nullptr;  // where the last token began
  uint32_t backPos = 0;

  bool inComment = false;
  uint32_t lineItemCount = 0;
  BreakpointHook breakpointHook = nullptr;
  // The interpreter's message buffer: the breakpoint line's number as text.
  char breakMessage[16] = {};

  // Index into the text of the current line where the entry's hash begins,
  // for passes that rewrite entries in place.
  uint32_t entryPos = 0;
  // The source line whose tokens the last encodeLine wrote.
  LineRecord* encodedLine = nullptr;
};

extern Lexer lexer;

// Tests of the token just read.
inline bool isDelimiterToken(char c) {
  return lexer.tokenKind == TK_DELIMITER && lexer.tokenValue == static_cast<unsigned char>(c) &&
         c != END_OF_SOURCE;
}
inline bool isBraceToken(char c) { return lexer.tokenKind == TK_BRACE && lexer.tokenValue == c; }
inline bool isOperatorToken(int code) {
  return lexer.tokenKind == TK_OPERATOR && lexer.tokenValue == code;
}

inline bool atEndOfSource() {
  return lexer.tokenKind == TK_DELIMITER && lexer.tokenValue == END_OF_SOURCE &&
         lexer.tokenText.empty();
}

// Starts reading at the beginning of `first` (plain text or encoded lines).
void startReader(LineRecord* first);

inline SavedPosition savePosition() {
  return {lexer.line, lexer.pos, lexer.backLine, lexer.backPos};
}
inline void restorePosition(const SavedPosition& p) {
  lexer.line = p.line;
  lexer.pos = p.pos;
  lexer.backLine = p.backLine;
  lexer.backPos = p.backPos;
}

// The source scanner over plain text.
TokenKind scanSourceToken();
// The reader of the encoded program.
TokenKind nextToken();
void putBack();
// Whether the token just read is the end of the source.
inline bool atEndOfSource();

// Encodes the tokens of the current source line into `buffer`; returns the
// comment state at the end of the line.
bool encodeLine(std::string& buffer, bool inComment);

// Encodes a whole preprocessed source into a new line list (raises error 26
// when memory runs out).
// `onLine`, when given, is told of every encoded line and the source line
// it came from.
LineRecord* buildEncodedProgram(LineRecord* source,
                                const std::function<void(LineRecord*, LineRecord*)>& onLine = {});

// Reader primitives the decoded program (decoded_program.h) builds on.
// Moves the reader to the start of `next` as reading forward does: the item
// count restarts, and a breakpoint line enters the editor.
void enterLine(LineRecord* next);
// Skips blanks; unless the line ends there, decodes the entry at the reader
// position into the token state and returns true.
bool decodeEntryHere();
// Sets the token state to the end of the source.
TokenKind endOfSource();

// Blanks every block comment in the encoded program that starts at `first`.
void removeComments(LineRecord* first);

// Entry writer helpers shared with the passes that patch encoded lines.
void appendHashEntry(std::string& buffer, char letter, int32_t hash);
void alignForEntry(std::string& buffer);

}  // namespace kurvo
