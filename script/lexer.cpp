/*
 * Turns script text into a list of compact encoded lines and reads tokens back out of them.
 * buildEncodedProgram drives the writing: encodeLine pulls tokens from scanSourceToken, and
 * appendEntry writes them as short entries in which names shrink to a letter and four hash bytes.
 * nextToken reads that form, from the decoded program when it can and otherwise through
 * decodeEntry, and removeComments blanks block comments in it. Scanner and reader share the global
 * `lexer`, which holds one token and one position, so looking ahead overwrites the current token
 * and needs a saved position. startReader has to set the position before reading begins.
 */
#include "script/lexer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "script/builtin_table.h"
#include "script/decoded_program.h"
#include "script/errors.h"

namespace kurvo {

Lexer lexer;

// ---------------------------------------------------------------------------
// Identifier hash

int32_t nameHash(std::string_view text) {
  // Characters are taken in pairs: the pair as a 16-bit number is squared, bits 8 to 23 of the
  // square are kept, and the result is added shifted left by the pair's index. A last odd
  // character is added as c * 256. Only the first 20 characters count, so longer names that differ
  // after them hash alike. The signed char cast gives the same hash whether or not plain char is
  // signed.
  uint32_t result = 0;
  int32_t pending = 0;
  bool half = false;
  for (size_t j = 0; j < text.size() && j < 20 && text[j] != '\0'; ++j) {
    int32_t c = static_cast<signed char>(text[j]);
    if (!half) {
      pending = c * 256;
      half = true;
    } else {
      pending += c;
      uint32_t square = static_cast<uint32_t>(pending) * static_cast<uint32_t>(pending);
      square = (square & 0xFFFFFFu) >> 8;
      result += square << ((j / 2) & 31);
      half = false;
    }
  }
  if (half) result += static_cast<uint32_t>(pending);
  // Each zero byte gets its lowest bit set, because the hash is stored raw inside NUL-terminated
  // line text and decodeEntry refuses an entry with a zero byte. For "if" the pair is 105 * 256 +
  // 102 = 26982, its square leaves 25812 (0x64D4), and filling the two empty upper bytes gives
  // 0x010164D4 = 16868564, which is HASH_IF.
  for (int shift = 0; shift < 32; shift += 8)
    if (((result >> shift) & 0xFFu) == 0) result |= 1u << shift;
  return static_cast<int32_t>(result);
}

namespace {

struct ReservedWord {
  int32_t hash;
  std::string_view text;
};

constexpr ReservedWord kKeywords[] = {
    {HASH_ELSE, "else"},
    {HASH_IF, "if"},
    {HASH_DO, "do"},
    {HASH_FOR, "for"},
    {HASH_BREAK, "break"},
    {HASH_CASE, "case"},
    {HASH_WHILE, "while"},
    {HASH_RETURN, "return"},
    {HASH_SWITCH, "switch"},
    {HASH_DEFAULT, "default"},
    {HASH_CONTINUE, "continue"},
};

constexpr ReservedWord kTypes[] = {
    {HASH_CHAR, "char"}, {HASH_INT, "int"}, {HASH_FLOAT, "float"}, {HASH_DOUBLE, "double"}};

// Other names may hash like a reserved word: the text decides.
template <size_t N>
bool isReserved(const ReservedWord (&words)[N], int32_t hash, std::string_view text) {
  // The first equal hash settles the answer, which is enough because no two words within a table
  // share a hash.
  for (const ReservedWord& w : words)
    if (w.hash == hash) return w.text == text;
  return false;
}

}  // namespace

bool isKeywordName(int32_t hash, std::string_view text) {
  return isReserved(kKeywords, hash, text);
}

bool isTypeName(int32_t hash, std::string_view text) { return isReserved(kTypes, hash, text); }

// ---------------------------------------------------------------------------
// Reader position

namespace {

// A reader without a line sees an empty text, so cur() gives '\0' there instead of following a
// null pointer.
inline const char* lineText() { return lexer.line ? lexer.line->text : ""; }
inline char at(uint32_t p) { return lineText()[p]; }
inline char cur() { return at(lexer.pos); }

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isHexDigit(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline bool isNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}
inline bool isNameChar(char c) { return isNameStart(c) || isDigit(c); }

void clearToken() {
  lexer.tokenText.clear();
  lexer.tokenKind = TK_NONE;
  lexer.tokenValue = 0;
  lexer.tokenReal = 0.0;
}

// Remembers where the token about to be read begins. There is one such mark, so putBack can return
// a single token.
void markPushBack() {
  lexer.backLine = lexer.line;
  lexer.backPos = lexer.pos;
}

// The end is a delimiter whose text is empty. The empty text matters: a character with code 14 in
// the source gives the same kind and value, but its text is one character long.
TokenKind endOfSourceToken() {
  clearToken();
  lexer.tokenKind = TK_DELIMITER;
  lexer.tokenValue = END_OF_SOURCE;
  markPushBack();
  return TK_DELIMITER;
}

TokenKind setToken(TokenKind kind, int32_t value) {
  lexer.tokenKind = kind;
  lexer.tokenValue = value;
  return kind;
}

// Stops at the line's end by itself, since '\0' is not a blank.
void skipBlanks() {
  while (isBlank(cur())) ++lexer.pos;
}

void skipToLineEnd() { lexer.pos += static_cast<uint32_t>(std::strlen(lineText() + lexer.pos)); }

bool onlyBlanksBefore(uint32_t p) {
  const char* t = lineText();
  for (uint32_t i = 0; i < p; ++i)
    if (!isBlank(t[i])) return false;
  return true;
}

// Integer value of decimal text with 32-bit wrap-around.
int32_t decimalValue(const char* s, size_t n) {
  // Computed unsigned, so overflow wraps instead of being undefined: "4294967295" gives -1 and
  // "2147483648" gives -2147483648. The minus sign occurs in encoded entries, where scanned values
  // are written as signed numbers. Reading stops at the first character that is not a digit.
  bool negative = n > 0 && s[0] == '-';
  uint32_t v = 0;
  for (size_t i = negative ? 1 : 0; i < n && isDigit(s[i]); ++i) v = v * 10u + uint32_t(s[i] - '0');
  return static_cast<int32_t>(negative ? 0u - v : v);
}

// Whether the real constant `s` (digits, point, exponent, perhaps a sign)
// is at least 1 in magnitude: the decimal exponent of its first
// significant digit is not negative.
bool atLeastOne(const char* s, size_t n) {
  // Example: in "0.002e400" the two zeros after the point bring `order` to -2, the 2 ends the
  // counting, and the exponent raises it to 398, so the value is at least 1. Without the exponent
  // it stays at -2 and the value is below 1.
  size_t i = n > 0 && s[0] == '-' ? 1 : 0;
  int64_t order = 0;  // decimal exponent of the first significant digit, plus one
  bool significant = false, afterPoint = false;
  for (; i < n && (isDigit(s[i]) || s[i] == '.'); ++i) {
    if (s[i] == '.') {
      afterPoint = true;
    } else if (s[i] != '0' || significant) {
      significant = true;
      if (!afterPoint) ++order;
    } else if (afterPoint) {
      --order;
    }
  }
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool negative = i < n && s[i] == '-';
    if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
    int64_t exponent = 0;
    // The cap keeps an exponent with very many digits from overflowing, and is still far outside
    // the range of a double.
    for (; i < n && isDigit(s[i]); ++i)
      exponent = std::min<int64_t>(exponent * 10 + (s[i] - '0'), 1 << 30);
    order += negative ? -exponent : exponent;
  }
  return order > 0;
}

double realValue(const char* s, size_t n) {
  double v = 0.0;
  // from_chars leaves `v` untouched when the value is out of range and does not say on which side,
  // so the text itself has to tell overflow from underflow.
  if (std::from_chars(s, s + n, v).ec == std::errc::result_out_of_range) {
    // Beyond the double range: infinite, or zero below it, as strtod gives.
    v = atLeastOne(s, n) ? HUGE_VAL : 0.0;
    if (n > 0 && s[0] == '-') v = -v;
  }
  return v;
}

}  // namespace

// The push-back mark is set as well, so a putBack before the first token stays at the beginning.
// `inComment` is not reset here; buildEncodedProgram does that itself.
void startReader(LineRecord* first) {
  lexer.line = first;
  lexer.pos = 0;
  markPushBack();
  clearToken();
}

// Only the position goes back. The token fields keep the token that was returned, and
// buildEncodedProgram relies on this to recognise the end of the source after encodeLine has put
// it back. A second call without reading in between changes nothing.
void putBack() {
  lexer.line = lexer.backLine;
  lexer.pos = lexer.backPos;
  while (cur() == ' ') ++lexer.pos;
}

// ---------------------------------------------------------------------------
// Source scanner

namespace {

// Two- and three-character operators, longest first.
struct OperatorSpelling {
  const char* text;
  TokenKind kind;
  uint8_t code;
};

// The order matters because scanOperator takes the first spelling that matches: with "<<" ahead of
// "<<=", the text "<<=" would split into "<<" and "=".
const OperatorSpelling operatorSpellings[] = {
    {"<<=", TK_ASSIGN, OP_SHL_ASSIGN},    {">>=", TK_ASSIGN, OP_SHR_ASSIGN},
    {"&&", TK_OPERATOR2, OP_LOGICAL_AND}, {"||", TK_OPERATOR2, OP_LOGICAL_OR},
    {"++", TK_OPERATOR2, OP_INCREMENT},   {"--", TK_OPERATOR2, OP_DECREMENT},
    {"==", TK_OPERATOR2, OP_EQ},          {"!=", TK_OPERATOR2, OP_NE},
    {"<=", TK_OPERATOR2, OP_LE},          {">=", TK_OPERATOR2, OP_GE},
    {"<<", TK_OPERATOR2, OP_SHL},         {">>", TK_OPERATOR2, OP_SHR},
    {"+=", TK_ASSIGN, OP_ADD_ASSIGN},     {"-=", TK_ASSIGN, OP_SUB_ASSIGN},
    {"*=", TK_ASSIGN, OP_MUL_ASSIGN},     {"/=", TK_ASSIGN, OP_DIV_ASSIGN},
    {"%=", TK_ASSIGN, OP_MOD_ASSIGN},     {"&=", TK_ASSIGN, OP_AND_ASSIGN},
    {"|=", TK_ASSIGN, OP_OR_ASSIGN},      {"^=", TK_ASSIGN, OP_XOR_ASSIGN},
};

// Returns false for a single + - * / ! & % ^ or |, which scanSourceToken then delivers as a
// delimiter. The caller must not be at the line's end, because strchr also finds the terminating
// '\0'.
bool scanOperator() {
  const char* p = lineText() + lexer.pos;
  if (!std::strchr("+-*/=<>!&%^|", *p)) return false;
  for (const auto& op : operatorSpellings) {
    size_t n = std::strlen(op.text);
    if (std::strncmp(p, op.text, n) == 0) {
      lexer.tokenText.assign(p, n);
      lexer.pos += static_cast<uint32_t>(n);
      setToken(op.kind, op.code);
      return true;
    }
  }
  if (*p == '=' || *p == '<' || *p == '>') {
    lexer.tokenText.assign(1, *p);
    ++lexer.pos;
    if (*p == '=')
      setToken(TK_EQUALS, '=');
    else
      setToken(TK_OPERATOR, *p == '<' ? OP_LT : OP_GT);
    return true;
  }
  return false;
}

TokenKind scanString() {
  ++lexer.pos;  // opening quote
  const char* t = lineText();
  uint32_t start = lexer.pos;
  while (t[lexer.pos] != '\0' && t[lexer.pos] != '"') {
    // A backslash takes the next character with it, so \" does not end the string. The escapes
    // stay in the token as written. A string without a closing quote ends with its line.
    if (t[lexer.pos] == '\\' && t[lexer.pos + 1] != '\0') ++lexer.pos;
    ++lexer.pos;
  }
  lexer.tokenText.assign(t + start, lexer.pos - start);
  if (t[lexer.pos] == '"') ++lexer.pos;
  return setToken(TK_STRING, 0);
}

// Only the first character counts, and the token text becomes its number: 'A' gives 65, '\0' gives
// '0' - '0' = 0, and an empty constant gives 0. Escaped backslashes and quotes stand for
// themselves and so do not set `escape`.
TokenKind scanCharConstant() {
  ++lexer.pos;  // opening quote
  const char* t = lineText();
  bool escape = false;
  bool haveFirst = false;
  int32_t first = 0;
  while (t[lexer.pos] != '\0' && t[lexer.pos] != '\'') {
    char c = t[lexer.pos];
    if (c == '\\' && t[lexer.pos + 1] != '\0') {
      char next = t[lexer.pos + 1];
      if (next != '\\' && next != '\'') escape = true;
      ++lexer.pos;
      c = next;
    }
    if (!haveFirst) {
      first = static_cast<signed char>(c);
      haveFirst = true;
    }
    ++lexer.pos;
  }
  if (t[lexer.pos] == '\'') ++lexer.pos;
  int32_t value = escape ? first - '0' : first;
  lexer.tokenText = std::to_string(value);
  return setToken(TK_CHAR, value);
}

TokenKind scanNumber() {
  const char* t = lineText();
  uint32_t start = lexer.pos;
  // Only a lower-case x starts a hexadecimal constant, while its digits may have either case,
  // which c | 0x20 folds to lower. The value wraps at 32 bits, so 0xFFFFFFFF becomes -1. A leading
  // zero without x has no meaning: 010 is ten.
  if (t[lexer.pos] == '0' && t[lexer.pos + 1] == 'x') {
    lexer.pos += 2;
    uint32_t v = 0;
    while (isHexDigit(t[lexer.pos])) {
      char c = t[lexer.pos++];
      v = v * 16u + uint32_t(isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    lexer.tokenText = std::to_string(static_cast<int32_t>(v));
    return setToken(TK_INTEGER, static_cast<int32_t>(v));
  }
  TokenKind kind = TK_INTEGER;
  while (isDigit(t[lexer.pos])) ++lexer.pos;
  if (t[lexer.pos] == '.') {
    kind = TK_REAL;
    ++lexer.pos;
    while (isDigit(t[lexer.pos])) ++lexer.pos;
  }
  // The e belongs to the number only when a digit or sign follows; in "2em" the number is 2 and
  // "em" is read next as a name. The step of 2 passes the e and that digit or sign.
  if ((t[lexer.pos] == 'e' || t[lexer.pos] == 'E') &&
      (isDigit(t[lexer.pos + 1]) || t[lexer.pos + 1] == '+' || t[lexer.pos + 1] == '-')) {
    kind = TK_REAL;
    lexer.pos += 2;
    while (isDigit(t[lexer.pos])) ++lexer.pos;
  }
  lexer.tokenText.assign(t + start, lexer.pos - start);
  if (kind == TK_REAL) {
    lexer.tokenReal = realValue(t + start, lexer.pos - start);
    return setToken(TK_REAL, 0);
  }
  return setToken(TK_INTEGER, decimalValue(t + start, lexer.pos - start));
}

// Skips blanks and, when it starts the line, a `#` line.
void skipBlanksAndHashLine() {
  skipBlanks();
  if (cur() == '#' && onlyBlanksBefore(lexer.pos)) skipToLineEnd();
}

}  // namespace

TokenKind scanSourceToken() {
  clearToken();
  if (!lexer.line) return endOfSourceToken();
  skipBlanksAndHashLine();
  while (cur() == '\0' || (cur() == '/' && at(lexer.pos + 1) == '/')) {
    // The reader never leaves the last line but stops at its end, so further calls report the end
    // again.
    if (!lexer.line->next) {
      skipToLineEnd();
      return endOfSourceToken();
    }
    lexer.line = lexer.line->next;
    lexer.pos = 0;
    skipBlanksAndHashLine();
  }
  // Marked only after blank lines and line comments are passed, so `backLine` is the line on which
  // the token itself stands. encodeLine compares it to notice that a line is finished.
  markPushBack();

  const char* p = lineText() + lexer.pos;
  if (p[0] == '/' && p[1] == '*') {
    lexer.tokenText = "/*";
    lexer.pos += 2;
    lexer.inComment = true;
    return setToken(TK_COMMENT_OPEN, 0);
  }
  if (p[0] == '*' && p[1] == '/') {
    lexer.tokenText = "*/";
    lexer.pos += 2;
    lexer.inComment = false;
    return setToken(TK_COMMENT_CLOSE, 0);
  }
  if (p[0] == '{' || p[0] == '}') {
    lexer.tokenText.assign(1, p[0]);
    ++lexer.pos;
    return setToken(TK_BRACE, p[0]);
  }
  if (scanOperator()) return lexer.tokenKind;
  if (p[0] == '"' && !lexer.inComment) return scanString();
  if (p[0] == '\'' && !lexer.inComment) return scanCharConstant();
  if (isDigit(p[0]) || (p[0] == '.' && isDigit(p[1]))) return scanNumber();
  if (isNameStart(p[0])) {
    uint32_t start = lexer.pos;
    while (isNameChar(cur())) ++lexer.pos;
    lexer.tokenText.assign(lineText() + start, lexer.pos - start);
    return setToken(TK_IDENTIFIER, 0);
  }
  lexer.tokenText.assign(1, p[0]);
  // A `#` inside a line ends the line's tokens.
  if (p[0] == '#')
    skipToLineEnd();
  else
    ++lexer.pos;
  // The unsigned cast keeps bytes above 127 positive, matching the comparison in isDelimiterToken.
  return setToken(TK_DELIMITER, static_cast<unsigned char>(p[0]));
}

// ---------------------------------------------------------------------------
// Encoding

namespace {

inline bool isEndOfSource() {
  return lexer.tokenKind == TK_DELIMITER && lexer.tokenValue == END_OF_SOURCE &&
         lexer.tokenText.empty();
}

// The smallest string entry: room for a five-byte G entry and its space,
// which the declaration pass writes over it.
constexpr size_t kMinStringEntry = 6;

void appendCoded(std::string& buffer, char letter, char code) {
  buffer += letter;
  buffer += code;
  buffer += ' ';
}

void appendText(std::string& buffer, char letter, const std::string& text) {
  buffer += letter;
  buffer += text;
  buffer += ' ';
}

// An empty string would take four bytes, S"" and a space, and is padded to six. It is aligned like
// a hash entry because one may be written in its place.
void appendString(std::string& buffer, const std::string& text) {
  alignForEntry(buffer);
  size_t start = buffer.size();
  buffer += "S\"";
  buffer += text;
  buffer += "\" ";
  while (buffer.size() - start < kMinStringEntry) buffer += ' ';
}

// Finds out whether a name is called by reading one token ahead, which may lie on the next line.
// Keywords and types are settled first, so `if (` is not taken for a call. A built-in's name
// without a parenthesis is an ordinary variable.
char identifierLetter(int32_t hash) {
  if (isKeywordName(hash, lexer.tokenText)) return ENTRY_KEYWORD;
  if (isTypeName(hash, lexer.tokenText)) return ENTRY_TYPE;
  SavedPosition here = savePosition();
  // Copied because the look-ahead overwrites the token. restorePosition brings back only the
  // position, so text and kind are put back by hand.
  std::string name = lexer.tokenText;
  bool call = scanSourceToken() == TK_DELIMITER && lexer.tokenText == "(";
  restorePosition(here);
  lexer.tokenText = name;
  lexer.tokenKind = TK_IDENTIFIER;
  if (!call) return ENTRY_VARIABLE;
  return isBuiltinName(hash, name) ? ENTRY_BUILTIN : ENTRY_FUNCTION;
}

void appendEntry(std::string& buffer, bool& inComment) {
  switch (lexer.tokenKind) {
    case TK_IDENTIFIER: {
      int32_t hash = nameHash(lexer.tokenText);
      appendHashEntry(buffer, identifierLetter(hash), hash);
      break;
    }
    case TK_INTEGER:
      buffer += 'I';
      // The value is written, not the spelling: 0x10 becomes "I16 ".
      buffer += std::to_string(lexer.tokenValue);
      buffer += ' ';
      break;
    case TK_REAL:
      appendText(buffer, 'D', lexer.tokenText);
      break;
    case TK_CHAR:
      appendText(buffer, 'C', lexer.tokenText);
      break;
    case TK_OPERATOR2:
    case TK_OPERATOR:
      // Both operator kinds share the letter O and are read back as TK_OPERATOR; likewise plain
      // and compound assignments share E and come back as TK_ASSIGN.
      appendCoded(buffer, 'O', static_cast<char>(lexer.tokenValue));
      break;
    case TK_ASSIGN:
    case TK_EQUALS:
      appendCoded(buffer, 'E', static_cast<char>(lexer.tokenValue));
      break;
    case TK_STRING:
      appendString(buffer, lexer.tokenText);
      break;
    case TK_BRACE:
      appendCoded(buffer, 'B', lexer.tokenText[0]);
      break;
    case TK_COMMENT_OPEN:
      buffer += "M1 ";
      inComment = true;
      break;
    case TK_COMMENT_CLOSE:
      break;  // a lone closer outside a comment
    default:
      // A delimiter takes one byte without a space. It cannot be mistaken for an entry letter,
      // because the scanner turns letters into identifiers.
      buffer += lexer.tokenText[0];
      break;
  }
}

}  // namespace

// Pads so that the entry's letter falls at an index of 4n + 3 and its four hash bytes start at a
// multiple of 4. With 5 bytes in the buffer, two spaces are added, the letter goes to index 7 and
// the hash to 8 to 11. The reader skips the padding.
void alignForEntry(std::string& buffer) {
  while (buffer.size() % 4 != 3) buffer += ' ';
}

void appendHashEntry(std::string& buffer, char letter, int32_t hash) {
  alignForEntry(buffer);
  buffer += letter;
  uint32_t h = static_cast<uint32_t>(hash);
  // Lowest byte first, as readHash expects. The hash must have no zero byte, which nameHash
  // ensures, or the line text would end there.
  for (int i = 0; i < 4; ++i) buffer += static_cast<char>((h >> (8 * i)) & 0xFFu);
  buffer += ' ';
}

bool encodeLine(std::string& buffer, bool inComment) {
  buffer.clear();
  scanSourceToken();
  // The first token may lie several lines further on, since the scanner passes empty lines; those
  // get no encoded line of their own. A line wholly inside a block comment does give one, with
  // empty text.
  LineRecord* first = lexer.backLine;
  lexer.encodedLine = first;
  while (!isEndOfSource() && lexer.backLine == first) {
    if (inComment) {
      if (lexer.tokenKind == TK_COMMENT_CLOSE) {
        buffer += "M0 ";
        inComment = false;
      }
    } else {
      appendEntry(buffer, inComment);
    }
    scanSourceToken();
  }
  // The loop ends on a token of another line or on the end of the source. Putting it back lets the
  // next call start with it.
  putBack();
  return inComment;
}

LineRecord* buildEncodedProgram(LineRecord* source,
                                const std::function<void(LineRecord*, LineRecord*)>& onLine) {
  startReader(source);
  lexer.inComment = false;
  LineRecord* head = nullptr;
  LineRecord* tail = nullptr;
  std::string buffer;
  bool inComment = false;
  Message message;
  // The body runs at least once, so even an empty source yields one encoded line, with empty text.
  do {
    inComment = encodeLine(buffer, inComment);
    if (insertLine(tail, head, buffer.c_str(), message, true) != 0) {
      // The half-built list is freed before the error is raised, because the caller never receives
      // its head.
      freeLines(head);
      raiseError(ERR_OUT_OF_MEMORY);
    }
    LineRecord* origin = lexer.encodedLine ? lexer.encodedLine : source;
    // Number and mark come from the source line, so breakpoints and reported lines refer to the
    // script as written although empty lines were dropped. They are set before `onLine` sees the
    // line.
    tail->number = origin ? origin->number : 0;
    tail->mark = origin ? origin->mark : 0;
    if (onLine) onLine(tail, origin);
  } while (!isEndOfSource());
  return head;
}

// ---------------------------------------------------------------------------
// Reader of the encoded program

void enterLine(LineRecord* next) {
  // `next` must not be null. The position is set before the hook runs, so what is saved and
  // restored around it is the start of the new line.
  lexer.line = next;
  lexer.pos = 0;
  lexer.lineItemCount = 0;
  if (lexer.breakpointHook) checkUserBreak();
  if (next->mark == MARK_BREAKPOINT && lexer.breakpointHook) {
    std::snprintf(lexer.breakMessage, sizeof lexer.breakMessage, "%d", next->number);
    SavedPosition here = savePosition();
    lexer.breakpointHook(lexer.breakMessage);
    restorePosition(here);
  }
}

namespace {

// Reads up to the next space (the end of an I, C or D entry).
size_t entryTextLength(const char* p) {
  size_t n = 0;
  while (p[n] != ' ' && p[n] != '\0') ++n;
  return n;
}

int32_t readHash(const char* p) {
  // Read as unsigned bytes, since a sign-extended byte of 0x80 or more would overwrite the higher
  // ones.
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                              uint32_t(b[3]) << 24);
}

TokenKind hashEntryKind(char letter) {
  switch (letter) {
    case ENTRY_KEYWORD:
      return TK_KEYWORD;
    case ENTRY_TYPE:
      return TK_TYPE;
    case ENTRY_BUILTIN:
      return TK_BUILTIN;
    case ENTRY_FUNCTION:
      return TK_FUNCTION;
    case ENTRY_VARIABLE:
      return TK_VARIABLE;
    case ENTRY_GLOBAL:
      return TK_GLOBAL;
    case ENTRY_LOCAL:
      return TK_LOCAL;
    default:
      return TK_NONE;
  }
}

// Applies the same backslash rule as scanString, so an escaped quote inside the text does not end
// the entry.
TokenKind readStringEntry(const char* t) {
  uint32_t start = lexer.pos + 2;  // after S"
  uint32_t p = start;
  while (t[p] != '\0' && t[p] != '"') {
    if (t[p] == '\\' && t[p + 1] != '\0') ++p;
    ++p;
  }
  lexer.tokenText.assign(t + start, p - start);
  lexer.pos = t[p] == '"' ? p + 1 : p;
  return setToken(TK_STRING, 0);
}

TokenKind decodeEntry() {
  const char* t = lineText();
  const char* p = t + lexer.pos;
  char letter = *p;
  TokenKind kind = hashEntryKind(letter);
  // The four bytes are tested in order, so a line that ends early is not read past its terminator.
  // `entryPos` gets the index of the entry's letter; the hash starts one byte after it.
  if (kind != TK_NONE && p[1] && p[2] && p[3] && p[4]) {
    lexer.entryPos = lexer.pos;
    lexer.tokenText.assign(1, letter);
    lexer.pos += 5;
    return setToken(kind, readHash(p + 1));
  }
  switch (letter) {
    case 'I':
    case 'C': {
      size_t n = entryTextLength(p + 1);
      lexer.tokenText.assign(p + 1, n);
      lexer.pos += static_cast<uint32_t>(n + 1);
      return setToken(letter == 'I' ? TK_INTEGER : TK_CHAR, decimalValue(p + 1, n));
    }
    case 'D': {
      size_t n = entryTextLength(p + 1);
      lexer.tokenText.assign(p + 1, n);
      lexer.tokenReal = realValue(p + 1, n);
      lexer.pos += static_cast<uint32_t>(n + 1);
      return setToken(TK_REAL, 0);
    }
    case 'O':
    case 'E':
    case 'B':
      if (p[1] == '\0') break;
      lexer.tokenText.assign(1, p[1]);
      lexer.pos += 2;
      if (letter == 'B') return setToken(TK_BRACE, p[1]);
      return setToken(letter == 'O' ? TK_OPERATOR : TK_ASSIGN, static_cast<unsigned char>(p[1]));
    case 'S':
      if (p[1] == '"') return readStringEntry(t);
      break;
    case 'M':
      if (p[1] == '1' || p[1] == '0') {
        lexer.tokenText = p[1] == '1' ? "/*" : "*/";
        lexer.pos += 2;
        return setToken(p[1] == '1' ? TK_COMMENT_OPEN : TK_COMMENT_CLOSE, 0);
      }
      break;
    default:
      break;
  }
  // What forms no complete entry is read as a one-byte delimiter, including an entry letter whose
  // remaining bytes are absent.
  lexer.tokenText.assign(1, letter);
  ++lexer.pos;
  return setToken(TK_DELIMITER, static_cast<unsigned char>(letter));
}

}  // namespace

TokenKind endOfSource() { return endOfSourceToken(); }

// Unlike nextToken it stays within the line. When it returns false, the previous token and
// push-back mark are unchanged and only the position has moved past spaces.
bool decodeEntryHere() {
  while (cur() == ' ') ++lexer.pos;
  if (cur() == '\0') return false;
  clearToken();
  markPushBack();
  decodeEntry();
  return true;
}

// The decoded program is asked first, and the text is read only when it gives no token. Lines are
// entered through enterLine, so breakpoints are noticed even on lines that hold no entries.
TokenKind nextToken() {
  if (programDecoded() && nextDecodedToken()) return lexer.tokenKind;
  clearToken();
  if (!lexer.line) return endOfSourceToken();
  while (cur() == ' ') ++lexer.pos;
  while (cur() == '\0') {
    if (!lexer.line->next) return endOfSourceToken();
    enterLine(lexer.line->next);
    while (cur() == ' ') ++lexer.pos;
  }
  markPushBack();
  return decodeEntry();
}

void removeComments(LineRecord* first) {
  // The hook is taken out for this pass, so reading through the program neither stops at
  // breakpoints nor checks for a user break.
  BreakpointHook hook = lexer.breakpointHook;
  lexer.breakpointHook = nullptr;
  startReader(first);
  while (nextToken() != TK_DELIMITER || !isEndOfSource()) {
    if (lexer.tokenKind != TK_COMMENT_OPEN) continue;
    LineRecord* fromLine = lexer.backLine;
    uint32_t fromPos = lexer.backPos;
    while (nextToken() != TK_COMMENT_CLOSE && !isEndOfSource()) {
    }
    // Blanks from the M of the opening entry to just after the closing one, across lines if
    // needed; an unclosed comment is blanked to the end of the program. Characters are overwritten
    // and not removed, so the entries behind the comment keep their position and alignment.
    for (LineRecord* l = fromLine; l; l = l->next) {
      size_t begin = l == fromLine ? fromPos : 0;
      size_t end = l == lexer.line ? lexer.pos : std::strlen(l->text);
      for (size_t i = begin; i < end; ++i) l->text[i] = ' ';
      if (l == lexer.line) break;
    }
  }
  lexer.breakpointHook = hook;
}

}  // namespace kurvo
