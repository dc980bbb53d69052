// Tokens of a single text (a line being preprocessed, a macro's
// replacement), read with the source scanner without moving on to other
// lines, and the rule that keeps adjacent tokens apart when texts are joined.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/lexer.h"
#include "text/linelist.h"

namespace kurvo {

inline bool isNameStartChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}
inline bool isNameChar(char c) { return isNameStartChar(c) || (c >= '0' && c <= '9'); }
// White space between tokens; a carriage return before the line end is one.
inline bool isBlankChar(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

struct TextToken {
  TokenKind kind = TK_NONE;
  int32_t value = 0;
  std::string text;    // as the scanner gives it (strings without quotes)
  uint32_t start = 0;  // where the token begins in the text
  uint32_t end = 0;    // just after it
};

inline bool isDelimiter(const TextToken& t, char c) {
  return t.kind == TK_DELIMITER && t.text.size() == 1 && t.text[0] == c;
}

// Scans `text` token by token.  The text may change between calls (the
// scanner continues at `pos`), and scanners may be nested: each call sets the
// shared token state from this object.
class TextScanner {
 public:
  explicit TextScanner(std::string& text, uint32_t pos = 0, bool inComment = false);

  // Reads the next token; false at the end of the text.
  bool next();
  void seek(uint32_t pos) { pos_ = pos; }

  const TextToken& token() const { return token_; }
  bool is(char delimiter) const { return isDelimiter(token_, delimiter); }
  // Whether the scanner is inside a block comment after the last token.
  bool inComment() const { return inComment_; }
  // The token lies in a block comment or is one of its markers.
  bool inCommentText() const {
    return inComment_ || token_.kind == TK_COMMENT_OPEN || token_.kind == TK_COMMENT_CLOSE;
  }

 private:
  std::string& text_;
  LineRecord view_{};
  uint32_t pos_;
  bool inComment_;
  TextToken token_;
};

// Every token of `text` from `from` up to its end or a `/*` (which is not
// included).
std::vector<TextToken> readTokens(std::string text, uint32_t from = 0);

// Whether a token ending in `left` directly followed by one starting with
// `right` would scan as something else (`int` `x`, `-` `-`, `/` `*` ...).
bool wouldFuse(char left, char right);

// Appends `piece` to `out`, with a blank between them when they would fuse.
void appendJoined(std::string& out, std::string_view piece);

// Replaces text[start, end) by `piece`, with blanks where `piece` would fuse
// with its neighbours; returns the position just after the inserted text.
uint32_t spliceText(std::string& text, uint32_t start, uint32_t end, std::string_view piece);

// Saves the shared token state and restores it on leaving the scope.
class LexerGuard {
 public:
  LexerGuard() : saved_(lexer) {}
  ~LexerGuard() { lexer = std::move(saved_); }
  LexerGuard(const LexerGuard&) = delete;
  LexerGuard& operator=(const LexerGuard&) = delete;

 private:
  Lexer saved_;
};

}  // namespace kurvo
