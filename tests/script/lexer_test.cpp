// Scanning, encoding and reading back script tokens.
#include "script/lexer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kurvo {
namespace {

// A line list of plain text lines numbered from 1.
struct Source {
  // Null while there are no lines, so an empty vector gives an empty program.
  LineRecord* head = nullptr;
  // Both pointers start null and insertLine updates them as it goes, which keeps the lines in the
  // order of the vector.
  explicit Source(const std::vector<std::string>& lines) {
    LineRecord* cursor = nullptr;
    Message m;
    for (const auto& l : lines) insertLine(cursor, head, l.c_str(), m, true);
  }
  // The object owns its list. Do not copy a Source: the copy would share head, and both
  // destructors would free it.
  ~Source() { freeLines(head); }
  // Counts from 1, so line(1) is head itself. There is no bounds check; n must lie between 1 and
  // the number of lines.
  LineRecord* line(int n) {
    LineRecord* l = head;
    while (--n > 0) l = l->next;
    return l;
  }
};

// A copy of one reader result. The reader keeps its current token in the global lexer and
// overwrites it on the next call, so tokens have to be copied to be compared later.
struct Token {
  TokenKind kind;
  int32_t value;
  std::string text;
  bool operator==(const Token&) const = default;
};

// Lets GoogleTest print tokens in failures. The kind appears as its number, to be looked up in
// TokenKind.
std::ostream& operator<<(std::ostream& os, const Token& t) {
  return os << "{" << int(t.kind) << ", " << t.value << ", \"" << t.text << "\"}";
}

// Encodes `lines` and reads every token back (identifier texts are the entry letter).
std::vector<Token> readBack(const std::vector<std::string>& lines) {
  Source src(lines);
  LineRecord* encoded = buildEncodedProgram(src.head);
  // Comments are still present in the encoded lines and have to go before reading starts.
  removeComments(encoded);
  startReader(encoded);
  std::vector<Token> tokens;
  while (true) {
    // The end becomes known only by reading past the last token, so the check follows the read and
    // that last result is thrown away.
    TokenKind k = nextToken();
    if (atEndOfSource()) break;
    // Reals are stored as whole millionths so that tokens compare exactly: 1.5e-3 becomes 1500.
    // The product has to fit 32 bits, which limits test constants to a little over 2147.
    tokens.push_back(
        {k, k == TK_REAL ? int32_t(lexer.tokenReal * 1000000) : lexer.tokenValue, lexer.tokenText});
  }
  freeLines(encoded);
  return tokens;
}

// Returns the raw encoding with comments left in. Each text is copied as a zero-terminated string,
// so a zero byte inside an encoded line would cut it short.
std::vector<std::string> encodedLines(const std::vector<std::string>& lines) {
  Source src(lines);
  LineRecord* encoded = buildEncodedProgram(src.head);
  std::vector<std::string> out;
  for (LineRecord* l = encoded; l; l = l->next) out.push_back(l->text);
  freeLines(encoded);
  return out;
}

// An identifier's text is just its entry letter; the name is recognisable by the hash in value
// alone.
Token var(const char* name) { return {TK_VARIABLE, nameHash(name), "V"}; }
// The cast keeps the value of characters above 127 from turning negative.
Token delim(char c) { return {TK_DELIMITER, static_cast<unsigned char>(c), std::string(1, c)}; }
// The operator code doubles as the token's one-character text, so codes must fit in a char.
Token op(int code) { return {TK_OPERATOR, code, std::string(1, char(code))}; }
Token assign(int code) { return {TK_ASSIGN, code, std::string(1, char(code))}; }
// The text is the decimal form of the value, not the source spelling, which is why 0x1f reads back
// as "31".
Token integer(int v) { return {TK_INTEGER, v, std::to_string(v)}; }

// Pins the exact numbers. A change to the hash function that moves any of these words shows up
// here.
TEST(NameHash, KeywordAndTypeHashes) {
  const std::pair<const char*, int32_t> table[] = {
      {"else", 16856623},   {"if", 16868564},      {"do", 16869096},       {"for", 16871076},
      {"break", 16880086},  {"case", 16882676},    {"while", 16902756},    {"return", 16952113},
      {"switch", 16997185}, {"default", 17180035}, {"continue", 17451078}, {"char", 16894150},
      {"int", 16899947},    {"float", 16931009},   {"double", 17146326},
  };
  for (auto [word, hash] : table) EXPECT_EQ(nameHash(word), hash) << word;
}

// The first pair agrees in its first 20 letters, a to t, and differs after them, so the hashes are
// equal. The second pair differs in the 20th character itself, which still counts.
TEST(NameHash, OnlyTwentyCharactersCountAndNoZeroBytes) {
  EXPECT_EQ(nameHash("abcdefghijklmnopqrstUVW"), nameHash("abcdefghijklmnopqrstXYZ"));
  EXPECT_NE(nameHash("abcdefghijklmnopqrsU"), nameHash("abcdefghijklmnopqrsX"));
  for (const char* name : {"a", "x1", "main", "", "$_9"}) {
    uint32_t h = static_cast<uint32_t>(nameHash(name));
    // All four bytes are checked because the hash is embedded in zero-terminated text, where a
    // zero byte would end the line.
    for (int shift = 0; shift < 32; shift += 8) EXPECT_NE((h >> shift) & 0xFF, 0u) << name;
  }
}

// Beyond blanks, a carriage return at the end of a line must leave no trace either.
TEST(Encoding, SpacingDoesNotChangeTheEncoding) {
  EXPECT_EQ(encodedLines({"x=y;"}), encodedLines({"x = y ;"}));
  EXPECT_EQ(encodedLines({"a+=1;\r"}), encodedLines({"a += 1;"}));
}

// The entry letter stands at an offset of 3 modulo 4, so the four hash bytes after it begin on a
// multiple of 4 and can be read as one integer. The names and the string in the sample are lower
// case so that they cannot be mistaken for entry letters.
TEST(Encoding, HashEntriesAreAligned) {
  for (const auto& line : encodedLines({"int abc, d; f(q); x = \"s\" ;"})) {
    for (size_t i = 0; i < line.size(); ++i) {
      char c = line[i];
      if (c == 'T' || c == 'V' || c == 'F' || c == 'S') {
        EXPECT_EQ(i % 4, 3u) << line;
        // Steps over the hash, whose bytes may happen to equal one of the letters.
        i += 4;
      }
    }
  }
}

// The longest operator wins: x<<=2 holds one assignment, not a shift and an '='. A blank breaks
// the operator up, so "+ =" gives a delimiter and a plain assignment. Some single characters, such
// as '+', '^' and '!', are delimiters, while '<' counts as an operator.
TEST(Reader, OperatorsAndAssignments) {
  using V = std::vector<Token>;
  const std::pair<const char*, V> table[] = {
      {"a+=1", {var("a"), assign(OP_ADD_ASSIGN), integer(1)}},
      {"a+ =1", {var("a"), delim('+'), assign('='), integer(1)}},
      {"x<y", {var("x"), op(OP_LT), var("y")}},
      {"x<<=2", {var("x"), assign(OP_SHL_ASSIGN), integer(2)}},
      {"x>>y>=z", {var("x"), op(OP_SHR), var("y"), op(OP_GE), var("z")}},
      {"a&&b||!c",
       {var("a"), op(OP_LOGICAL_AND), var("b"), op(OP_LOGICAL_OR), delim('!'), var("c")}},
      {"i++ --j", {var("i"), op(OP_INCREMENT), op(OP_DECREMENT), var("j")}},
      {"a==b!=c", {var("a"), op(OP_EQ), var("b"), op(OP_NE), var("c")}},
      {"a%=b^c", {var("a"), assign(OP_MOD_ASSIGN), var("b"), delim('^'), var("c")}},
  };
  for (const auto& [text, tokens] : table) EXPECT_EQ(readBack({text}), tokens) << text;
}

// Integers wrap at 32 bits: 4294967297 is 2^32 + 1 and reads as 1. Character constants turn into
// their code, also in the text, while strings keep their backslashes as written. A string without
// a closing quote runs to the end of the line and is no error.
TEST(Reader, Constants) {
  const std::pair<const char*, Token> table[] = {
      {"1.5e-3", {TK_REAL, 1500, "1.5e-3"}},
      {".5", {TK_REAL, 500000, ".5"}},
      {"5.", {TK_REAL, 5000000, "5."}},
      {"1e3", {TK_REAL, 1000000000, "1e3"}},
      {"0x1f", {TK_INTEGER, 31, "31"}},
      {"0xFFFFFFFF", {TK_INTEGER, -1, "-1"}},
      {"4294967297", {TK_INTEGER, 1, "1"}},
      {"'a'", {TK_CHAR, 97, "97"}},
      {"'\\0'", {TK_CHAR, 0, "0"}},
      {"'\\7'", {TK_CHAR, 7, "7"}},
      {"'\\\\'", {TK_CHAR, 92, "92"}},
      {"'\\''", {TK_CHAR, 39, "39"}},
      {"\"a\\\"b\"", {TK_STRING, 0, "a\\\"b"}},
      {"\"C:\\\\\"", {TK_STRING, 0, "C:\\\\"}},
      {"\"unterminated", {TK_STRING, 0, "unterminated"}},
  };
  for (const auto& [text, token] : table)
    EXPECT_THAT(readBack({text}), testing::ElementsAre(token)) << text;
  // An upper-case X does not make a hexadecimal constant; a suffix is a name.
  EXPECT_EQ(readBack({"0X1"}), (std::vector<Token>{integer(0), var("X1")}));
  EXPECT_EQ(readBack({"2L"}), (std::vector<Token>{integer(2), var("L")}));
}

TEST(Reader, EmptyStringsCanBeOverwrittenInPlace) {
  // The declaration pass writes a six-byte global entry over a string entry.
  for (const char* text : {"f(\"\")", "x = \"\""}) {
    auto lines = encodedLines({text});
    // The entry S"" takes three bytes, so in both samples the line has to be padded to reach the
    // six bytes checked below.
    auto s = lines[0].find("S\"\"");
    ASSERT_NE(s, std::string::npos);
    EXPECT_GE(lines[0].size() - s, 6u) << text;
  }
  // The padding must not surface as tokens when the line is read back.
  EXPECT_EQ(readBack({"f(\"\")"}),
            (std::vector<Token>{
                {TK_FUNCTION, nameHash("f"), "F"}, delim('('), {TK_STRING, 0, ""}, delim(')')}));
}

// A name followed by an opening parenthesis is a function, even with blanks between, unless it is
// a keyword or a builtin. Without the parenthesis it is a variable, as bar at the end shows.
TEST(Reader, IdentifierKinds) {
  auto tokens = readBack({"if (x) sqrt (y); else foo(z); int w; double v; bar"});
  std::vector<TokenKind> kinds;
  for (auto& t : tokens) kinds.push_back(t.kind);
  EXPECT_EQ(kinds,
            (std::vector<TokenKind>{
                TK_KEYWORD,  TK_DELIMITER, TK_VARIABLE,  TK_DELIMITER, TK_BUILTIN,  TK_DELIMITER,
                TK_VARIABLE, TK_DELIMITER, TK_DELIMITER, TK_KEYWORD,   TK_FUNCTION, TK_DELIMITER,
                TK_VARIABLE, TK_DELIMITER, TK_DELIMITER, TK_TYPE,      TK_VARIABLE, TK_DELIMITER,
                TK_TYPE,     TK_VARIABLE,  TK_DELIMITER, TK_VARIABLE}));
  EXPECT_EQ(tokens[4].value, nameHash("sqrt"));
  // A call whose parenthesis stands on the next line is still a call.
  EXPECT_EQ(readBack({"f", "(1)"})[0].kind, TK_FUNCTION);
}

// The text of a token must not be cut at a fixed length.
TEST(Reader, LongTokensKeepTheirText) {
  std::string longText(300, 'q');
  auto tokens = readBack({"\"" + longText + "\""});
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].text, longText);
}

// A '#' that comes first on its line removes the whole line; further in it is a delimiter, and the
// rest of its line is dropped. The quote inside the block comment must not open a string, or the
// comment's end on the next line would be missed. A stray comment end is skipped.
TEST(Reader, CommentsAndHashLines) {
  EXPECT_TRUE(readBack({"# anything", "  #define X 1", "// all of it"}).empty());
  EXPECT_EQ(readBack({"a // b c"}), (std::vector<Token>{var("a")}));
  EXPECT_EQ(readBack({"a # b c", "d"}), (std::vector<Token>{var("a"), delim('#'), var("d")}));
  EXPECT_EQ(readBack({"a /* \" b", "c */ d"}), (std::vector<Token>{var("a"), var("d")}));
  EXPECT_EQ(readBack({"a */ b"}), (std::vector<Token>{var("a"), var("b")}));
}

TEST(Encoding, LinesKeepSourceNumbersAndMarks) {
  Source src({"int a;", "", "/* one", "two */ b = 1;", "c;"});
  src.line(4)->mark = MARK_BREAKPOINT;
  LineRecord* encoded = buildEncodedProgram(src.head);
  std::vector<std::pair<int, int>> numbers;
  for (LineRecord* l = encoded; l; l = l->next) numbers.push_back({l->number, l->mark});
  // The comment's first line gives an (empty after removal) line; line 2 gives none.
  EXPECT_EQ(numbers, (std::vector<std::pair<int, int>>{{1, 0}, {3, 0}, {4, 3}, {5, 0}}));
  freeLines(encoded);
}

// The hook is a plain function without an object to write to, so the results go into globals, and
// a test has to reset the counter itself.
int breakpointCalls = 0;
std::string lastBreakText;
void countBreak(const char* text) {
  ++breakpointCalls;
  lastBreakText = text;
}

TEST(Reader, BreakpointLinesEnterTheEditor) {
  Source src({"a;", "b;", "c;"});
  src.line(2)->mark = MARK_BREAKPOINT;
  LineRecord* encoded = buildEncodedProgram(src.head);
  lexer.breakpointHook = countBreak;
  breakpointCalls = 0;
  startReader(encoded);
  nextToken();  // a
  nextToken();  // ;
  nextToken();  // b: enters line 2
  EXPECT_EQ(breakpointCalls, 1);
  EXPECT_EQ(lastBreakText, "2");
  // Saved while the reader stands inside the marked line, after b. Going back there must not count
  // as entering the line.
  SavedPosition inside = savePosition();
  nextToken();              // ;
  restorePosition(inside);  // back inside the marked line: not entered again
  nextToken();
  nextToken();  // c
  EXPECT_EQ(breakpointCalls, 1);
  // Reading into the line again from the line before enters it again.
  startReader(encoded);
  for (int i = 0; i < 3; ++i) nextToken();
  EXPECT_EQ(breakpointCalls, 2);
  // The lexer is global: a hook left in place would fire in later tests.
  lexer.breakpointHook = nullptr;
  freeLines(encoded);
}

TEST(Reader, PutBackRereadsTheSameToken) {
  Source src({"alpha  +  beta"});
  LineRecord* encoded = buildEncodedProgram(src.head);
  startReader(encoded);
  nextToken();
  nextToken();
  EXPECT_EQ(lexer.tokenText, "+");
  // The current token stays as it is. The next read delivers '+' once more, and the one after that
  // goes on to beta.
  putBack();
  EXPECT_EQ(lexer.tokenText, "+");
  nextToken();
  EXPECT_EQ(lexer.tokenText, "+");
  nextToken();
  EXPECT_EQ(lexer.tokenValue, nameHash("beta"));
  EXPECT_EQ(lexer.lineItemCount, 0u);
  freeLines(encoded);
}

}  // namespace
}  // namespace kurvo
