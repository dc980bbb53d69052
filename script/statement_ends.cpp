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

// Matches an opening token with its closing one, as counting them from the
// opening one does.
void matchPair(const DecodedToken&, uint32_t i, bool opens, bool closes,
               std::vector<uint32_t>& open, std::vector<uint32_t>& end) {
  if (opens) open.push_back(i);
  if (closes && !open.empty()) {
    end[open.back()] = i;
    open.pop_back();
  }
}

// The ends found so far, for one decoded program.
struct Ends {
  uint64_t generation = 0;
  std::vector<uint32_t> blockEnd;      // for a `{`: its matching `}`
  std::vector<uint32_t> parenEnd;      // for a `(`: its matching `)`
  std::vector<uint32_t> simpleEnd;     // skipping a simple statement from a token
  std::vector<uint32_t> statementEnd;  // skipping any statement from a token
  std::vector<uint32_t> passed;        // tokens met at parenthesis depth 0
};

Ends& ends() {
  static Ends table;
  const DecodedProgram& program = decodedProgram();
  if (table.generation != program.generation || table.blockEnd.size() != program.tokens.size()) {
    const std::vector<DecodedToken>& tokens = program.tokens;
    table.generation = program.generation;
    table.blockEnd.assign(tokens.size(), kNoToken);
    table.parenEnd.assign(tokens.size(), kNoToken);
    table.simpleEnd.assign(tokens.size(), kNotFound);
    table.statementEnd.assign(tokens.size(), kNotFound);
    std::vector<uint32_t> braces, parens;
    for (uint32_t i = 0; i < tokens.size(); ++i) {
      matchPair(tokens[i], i, isBrace(tokens[i], '{'), isBrace(tokens[i], '}'), braces,
                table.blockEnd);
      matchPair(tokens[i], i, isDelimiter(tokens[i], '('), isDelimiter(tokens[i], ')'), parens,
                table.parenEnd);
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

namespace {

bool isKeyword(const DecodedToken& t, int32_t hash) {
  return t.kind == TK_KEYWORD && t.value == hash;
}

// What is left of a statement that encloses the one being skipped.
enum class Rest {
  NOTHING,  // `while (...)`, `for (...)`, `switch (...)`, an `else` branch
  ELSE,     // `if (...)`: an `else` branch may follow
  DO_TAIL,  // `do`: `while (...);` follows
};
struct Enclosing {
  uint32_t start;
  Rest rest;
};

}  // namespace

// As skipStatement: a statement that encloses another (`if`, `while`,
// `for` and `switch` with a parenthesised head, `do`) ends where the
// enclosed one ends, with an `if`'s `else` branch or a `do`'s tail after
// it.  Iterates, as skipStatement does, and keeps the end of every
// statement it meets.
uint32_t skippedStatementEnd(uint32_t first, bool isBlock) {
  Ends& e = ends();
  const std::vector<DecodedToken>& tokens = decodedProgram().tokens;
  const uint32_t n = static_cast<uint32_t>(tokens.size());
  if (first >= n) return kNoToken;
  if (isBlock) return isBrace(tokens[first], '{') ? e.blockEnd[first] : first;
  std::vector<Enclosing> open;
  uint32_t t = first;
  while (true) {
    uint32_t end;
    const DecodedToken* k = t < n ? &tokens[t] : nullptr;
    if (!k) {
      end = kNoToken;
    } else if (e.statementEnd[t] != kNotFound) {
      end = e.statementEnd[t];
    } else if (isBrace(*k, '{')) {
      end = e.blockEnd[t];
    } else if (isKeyword(*k, HASH_DO)) {
      open.push_back({t, Rest::DO_TAIL});
      ++t;
      continue;
    } else if ((isKeyword(*k, HASH_IF) || isKeyword(*k, HASH_WHILE) || isKeyword(*k, HASH_FOR) ||
                isKeyword(*k, HASH_SWITCH)) &&
               t + 1 < n && isDelimiter(tokens[t + 1], '(')) {
      uint32_t close = e.parenEnd[t + 1];
      if (close == kNoToken) {
        end = kNoToken;
      } else {
        open.push_back({t, isKeyword(*k, HASH_IF) ? Rest::ELSE : Rest::NOTHING});
        t = close + 1;
        continue;
      }
    } else {
      end = simpleStatementEnd(e, t);
    }
    // The statements that enclose it end with it, or go on after it.
    bool goesOn = false;
    while (!open.empty() && !goesOn) {
      Enclosing& outer = open.back();
      // Looking for an `else` at the end of the source reads past it.
      if (outer.rest == Rest::ELSE && end != kNoToken && end + 1 >= n) end = kNoToken;
      if (end != kNoToken && outer.rest == Rest::ELSE && isKeyword(tokens[end + 1], HASH_ELSE)) {
        outer.rest = Rest::NOTHING;  // its `else` branch is skipped next
        t = end + 2;
        goesOn = true;
        break;
      }
      if (end != kNoToken && outer.rest == Rest::DO_TAIL)
        end = end + 1 < n && isKeyword(tokens[end + 1], HASH_WHILE) ? simpleStatementEnd(e, end + 2)
                                                                    : kNoToken;
      e.statementEnd[outer.start] = end;
      open.pop_back();
    }
    if (!goesOn) return end;
  }
}

}  // namespace kurvo
