#include "script/statement_ends.h"

#include <vector>

#include "script/decoded_program.h"
#include "script/lexer.h"

namespace kurvo {

namespace {

constexpr uint32_t kNotFound = kNoToken - 1;

bool isBrace(const DecodedToken& t, char c) { return t.kind == TK_BRACE && t.value == c; }
bool isDelimiter(const DecodedToken& t, char c) {
  return t.kind == TK_DELIMITER && t.value == static_cast<unsigned char>(c);
}

// The ends found so far, for one decoded program.
struct Ends {
  uint64_t generation = 0;
  std::vector<uint32_t> blockEnd;   // for a `{`: its matching `}`
  std::vector<uint32_t> simpleEnd;  // skipping a simple statement from a token
  std::vector<uint32_t> passed;     // tokens met at parenthesis depth 0
};

Ends& ends() {
  static Ends table;
  const DecodedProgram& program = decodedProgram();
  if (table.generation != program.generation || table.blockEnd.size() != program.tokens.size()) {
    const std::vector<DecodedToken>& tokens = program.tokens;
    table.generation = program.generation;
    table.blockEnd.assign(tokens.size(), kNoToken);
    table.simpleEnd.assign(tokens.size(), kNotFound);
    std::vector<uint32_t> open;
    for (uint32_t i = 0; i < tokens.size(); ++i) {
      if (isBrace(tokens[i], '{')) open.push_back(i);
      if (isBrace(tokens[i], '}') && !open.empty()) {
        table.blockEnd[open.back()] = i;
        open.pop_back();
      }
    }
  }
  return table;
}

// Skipping up to the next `;` outside parentheses, or over the block that
// starts first.  A scan that meets a token at depth 0 goes on from there
// as a scan starting at that token would, so every such token learns the
// same end.
uint32_t simpleStatementEnd(Ends& e, uint32_t first) {
  const std::vector<DecodedToken>& tokens = decodedProgram().tokens;
  e.passed.clear();
  int parens = 0;
  uint32_t end = kNoToken;
  for (uint32_t i = first; i < tokens.size(); ++i) {
    if (parens == 0) {
      if (e.simpleEnd[i] != kNotFound) {
        end = e.simpleEnd[i];
        break;
      }
      e.passed.push_back(i);
    }
    const DecodedToken& t = tokens[i];
    if (isDelimiter(t, '(')) ++parens;
    if (isDelimiter(t, ')')) --parens;
    if (isBrace(t, '{')) {
      end = e.blockEnd[i];
      break;
    }
    if (parens <= 0 && isDelimiter(t, ';')) {
      end = i;
      break;
    }
  }
  for (uint32_t i : e.passed) e.simpleEnd[i] = end;
  return end;
}

}  // namespace

uint32_t skippedStatementEnd(uint32_t first, bool isBlock) {
  Ends& e = ends();
  const std::vector<DecodedToken>& tokens = decodedProgram().tokens;
  if (first >= tokens.size()) return kNoToken;
  if (isBlock) return isBrace(tokens[first], '{') ? e.blockEnd[first] : kNoToken;
  const DecodedToken& t = tokens[first];
  if (t.kind != TK_KEYWORD || t.value != HASH_DO) return simpleStatementEnd(e, first);
  // A skipped do loop takes its `while (...)` with it.
  uint32_t body = first + 1;
  if (body >= tokens.size()) return kNoToken;
  uint32_t bodyEnd = skippedStatementEnd(body, isBrace(tokens[body], '{'));
  uint32_t keyword = bodyEnd + 1;
  if (bodyEnd == kNoToken || keyword >= tokens.size() || tokens[keyword].kind != TK_KEYWORD ||
      tokens[keyword].value != HASH_WHILE)
    return kNoToken;
  return simpleStatementEnd(e, keyword + 1);
}

}  // namespace kurvo
