/*
 * Scans one text with the shared source scanner and joins texts with blanks where tokens would
 * merge. Each scan loads the global lexer from the scanner object and copies the outcome back, so
 * the object carries position and comment state between calls. The lexer's former state is
 * overwritten, so code in mid-scan must save it first. Both joining functions rely on one
 * character-pair test.
 */
#include "script/text_tokens.h"

namespace kurvo {

TextScanner::TextScanner(std::string& text, uint32_t pos, bool inComment)
    : text_(text), pos_(pos), inComment_(inComment) {}

bool TextScanner::next() {
  // The view has no following line, so the scanner ends at the text's end.
  view_.text = text_.data();
  view_.next = nullptr;
  lexer.line = &view_;
  lexer.pos = pos_;
  lexer.inComment = inComment_;
  scanSourceToken();
  bool atEnd = atEndOfSource();
  token_.kind = lexer.tokenKind;
  token_.value = lexer.tokenValue;
  token_.text = lexer.tokenText;
  token_.start = lexer.backPos;
  token_.end = lexer.pos;
  pos_ = lexer.pos;
  inComment_ = lexer.inComment;
  return !atEnd;
}

std::vector<TextToken> readTokens(std::string text, uint32_t from) {
  std::vector<TextToken> tokens;
  TextScanner scanner(text, from);
  while (scanner.next() && scanner.token().kind != TK_COMMENT_OPEN)
    tokens.push_back(scanner.token());
  return tokens;
}

bool wouldFuse(char left, char right) {
  // Names and numbers run together, and so do a number and a decimal point.
  if (isNameChar(left) && (isNameChar(right) || right == '.')) return true;
  if (left == '.' && right >= '0' && right <= '9') return true;
  static const char* const pairs[] = {
      "++", "--", "&&", "||", "==", "!=", "<=", ">=", "<<", ">>", "+=",
      "-=", "*=", "/=", "%=", "&=", "|=", "^=", "//", "/*", "*/"};
  for (const char* pair : pairs)
    if (pair[0] == left && pair[1] == right) return true;
  return false;
}

void appendJoined(std::string& out, std::string_view piece) {
  // The emptiness tests come first because back() and front() need a character.
  if (!out.empty() && !piece.empty() && wouldFuse(out.back(), piece.front())) out += ' ';
  out += piece;
}

uint32_t spliceText(std::string& text, uint32_t start, uint32_t end, std::string_view piece) {
  // An edge of the text counts as a blank, which fuses with nothing.
  char before = start > 0 ? text[start - 1] : ' ';
  char after = end < text.size() ? text[end] : ' ';
  std::string insert;
  if (piece.empty()) {
    if (wouldFuse(before, after)) insert = " ";
  } else {
    if (wouldFuse(before, piece.front())) insert += ' ';
    insert += piece;
    if (wouldFuse(piece.back(), after)) insert += ' ';
  }
  text.replace(start, end - start, insert);
  // The added blanks count: `+c` over the `b` of `a+b` gives `a+ +c` and returns 5.
  return start + static_cast<uint32_t>(insert.size());
}

}  // namespace kurvo
