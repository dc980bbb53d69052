// The replacement is parsed as C expressions, loosely: whatever does not fit
// ends the expression at hand, and parsing starts again after it.  Only
// pieces that the grammar proves to be whole operands are folded.
#include "script/constant_folding.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "script/text_tokens.h"

namespace kurvo {

namespace {

// Parentheses and signs nest at most this deep before folding gives up.
constexpr int kMaxNesting = 256;

enum Precedence : int {
  PREC_NONE = 0,
  PREC_COMMA,
  PREC_ASSIGN,
  PREC_CONDITIONAL,
  PREC_LOGICAL_OR,
  PREC_LOGICAL_AND,
  PREC_BIT_OR,
  PREC_BIT_XOR,
  PREC_BIT_AND,
  PREC_EQUALITY,
  PREC_RELATION,
  PREC_SHIFT,
  PREC_ADDITIVE,
  PREC_MULTIPLICATIVE,
};

int delimiterPrecedence(char c) {
  switch (c) {
    case '*':
    case '/':
    case '%':
      return PREC_MULTIPLICATIVE;
    case '+':
    case '-':
      return PREC_ADDITIVE;
    case '&':
      return PREC_BIT_AND;
    case '^':
      return PREC_BIT_XOR;
    case '|':
      return PREC_BIT_OR;
    case '?':
      return PREC_CONDITIONAL;
    case ',':
      return PREC_COMMA;
    default:
      return PREC_NONE;
  }
}

int operatorPrecedence(int32_t code) {
  switch (code) {
    case OP_SHL:
    case OP_SHR:
      return PREC_SHIFT;
    case OP_LE:
    case OP_GE:
      return PREC_RELATION;
    case OP_EQ:
    case OP_NE:
      return PREC_EQUALITY;
    case OP_LOGICAL_AND:
      return PREC_LOGICAL_AND;
    case OP_LOGICAL_OR:
      return PREC_LOGICAL_OR;
    default:
      return PREC_NONE;
  }
}

// Precedence of a token as a binary operator; PREC_NONE when it is none.
int binaryPrecedence(const TextToken& t) {
  switch (t.kind) {
    case TK_DELIMITER:
      return t.text.size() == 1 ? delimiterPrecedence(t.text[0]) : PREC_NONE;
    case TK_OPERATOR2:
      return operatorPrecedence(t.value);
    case TK_OPERATOR:
      return PREC_RELATION;
    case TK_EQUALS:
    case TK_ASSIGN:
      return PREC_ASSIGN;
    default:
      return PREC_NONE;
  }
}

bool isTypeWord(const TextToken& t) {
  return t.kind == TK_IDENTIFIER && isTypeName(nameHash(t.text), t.text);
}

// Words after which an expression starts afresh: type names and the
// keywords that are not followed by a parenthesised header.
bool isSeparatorWord(const TextToken& t) {
  if (t.kind != TK_IDENTIFIER) return false;
  int32_t h = nameHash(t.text);
  if (!isKeywordName(h, t.text)) return isTypeName(h, t.text);
  switch (h) {
    case HASH_RETURN:
    case HASH_CASE:
    case HASH_ELSE:
    case HASH_DO:
    case HASH_BREAK:
    case HASH_CONTINUE:
    case HASH_DEFAULT:
      return true;
    default:
      return false;
  }
}

bool isPlainOperand(const TextToken& t) {
  if (t.kind == TK_IDENTIFIER) return !isSeparatorWord(t);
  return t.kind == TK_REAL || t.kind == TK_STRING || t.kind == TK_CHAR;
}

bool isStepOperator(const TextToken& t) {
  return t.kind == TK_OPERATOR2 && (t.value == OP_INCREMENT || t.value == OP_DECREMENT);
}

bool isPrefixOperator(const TextToken& t) {
  return isDelimiter(t, '!') || isDelimiter(t, '~') || isDelimiter(t, '*') || isDelimiter(t, '&') ||
         isStepOperator(t);
}

// Whether a sign after this token can only be a unary one.
bool opensOperand(const TextToken& t) {
  if (isSeparatorWord(t) || t.kind == TK_BRACE || binaryPrecedence(t) != PREC_NONE) return true;
  for (char c : {'(', '[', ';', ':', '!', '~'})
    if (isDelimiter(t, c)) return true;
  return false;
}

// The script's 32-bit integer arithmetic; false for a division by zero.
bool compute(char op, int32_t a, int32_t b, int32_t& result) {
  uint32_t x = static_cast<uint32_t>(a), y = static_cast<uint32_t>(b);
  switch (op) {
    case '+':
      result = static_cast<int32_t>(x + y);
      return true;
    case '-':
      result = static_cast<int32_t>(x - y);
      return true;
    case '*':
      result = static_cast<int32_t>(x * y);
      return true;
    case '/':
    case '%':
      if (b == 0) return false;
      if (b == -1) {  // also INT_MIN / -1, which wraps
        result = op == '/' ? static_cast<int32_t>(0u - x) : 0;
        return true;
      }
      result = op == '/' ? a / b : a % b;
      return true;
    default:
      return false;
  }
}

// A parsed piece: tokens [first, last], and its value when it is constant.
struct Operand {
  bool ok = false;  // parsed completely
  bool constant = false;
  int32_t value = 0;
  size_t first = 0;
  size_t last = 0;
};

Operand broken() { return {}; }
Operand nonConstant(size_t first, size_t last, bool ok = true) {
  return {ok, false, 0, first, last};
}

class Folder {
 public:
  explicit Folder(const std::vector<TextToken>& tokens) : tokens_(tokens) {}

  // The largest constant pieces of the whole text.
  std::vector<Operand> run() {
    while (i_ < tokens_.size()) {
      size_t start = i_;
      keep(continuesOutside() ? continueBinary(nonConstant(i_, i_), PREC_COMMA)
                              : expression(PREC_COMMA));
      if (i_ == start) ++i_;
    }
    return kept_;
  }

 private:
  const TextToken& token(size_t i) const { return tokens_[i]; }
  bool atDelimiter(char c) const { return i_ < tokens_.size() && isDelimiter(token(i_), c); }

  // A binary operator that starts a text (or follows an operand that ended
  // an expression) continues an expression whose left operand is unknown.
  bool continuesOutside() const {
    if (binaryPrecedence(token(i_)) == PREC_NONE) return false;
    return i_ == 0 || !opensOperand(token(i_ - 1));
  }

  // A constant piece that will not grow: folded unless it is one token.
  void keep(const Operand& x) {
    if (x.ok && x.constant && x.last > x.first) kept_.push_back(x);
  }

  // Every path of the recursion passes here or through unary(); each counts
  // one level, so that deep nesting stops folding instead of the stack.
  Operand expression(int minPrecedence) {
    if (depth_ >= kMaxNesting) return broken();
    ++depth_;
    Operand x = continueBinary(unary(), minPrecedence);
    --depth_;
    return x;
  }

  Operand continueBinary(Operand left, int minPrecedence) {
    while (left.ok && i_ < tokens_.size()) {
      int p = binaryPrecedence(token(i_));
      if (p == PREC_NONE || p < minPrecedence) break;
      size_t op = i_++;
      if (p == PREC_CONDITIONAL) {
        left = conditional(left);
      } else {
        // Assignments group to the right, everything else to the left.
        Operand right = expression(p == PREC_ASSIGN ? p : p + 1);
        left = combine(left, op, right);
      }
    }
    return left;
  }

  Operand combine(const Operand& left, size_t op, const Operand& right) {
    if (!right.ok) {
      keep(left);
      return broken();
    }
    const TextToken& t = token(op);
    int32_t value;
    if (left.constant && right.constant && t.kind == TK_DELIMITER &&
        compute(t.text[0], left.value, right.value, value))
      return {true, true, value, left.first, right.last};
    keep(left);
    keep(right);
    return nonConstant(left.first, right.last);
  }

  Operand conditional(const Operand& test) {
    keep(test);
    Operand middle = expression(PREC_COMMA);
    keep(middle);
    if (!middle.ok || !atDelimiter(':')) return broken();
    ++i_;
    Operand other = expression(PREC_CONDITIONAL);
    keep(other);
    return nonConstant(test.first, other.last, other.ok);
  }

  Operand unary() {
    if (i_ >= tokens_.size() || depth_ >= kMaxNesting) return broken();
    ++depth_;
    Operand x = unaryOperand();
    --depth_;
    return x;
  }

  Operand unaryOperand() {
    const TextToken& t = token(i_);
    if (isDelimiter(t, '-') || isDelimiter(t, '+')) {
      size_t op = i_++;
      Operand x = unary();
      if (!x.ok || !x.constant) return nonConstant(op, x.last, x.ok);
      int32_t value =
          t.text[0] == '-' ? static_cast<int32_t>(0u - static_cast<uint32_t>(x.value)) : x.value;
      return {true, true, value, op, x.last};
    }
    if (isPrefixOperator(t)) {
      size_t op = i_++;
      Operand x = unary();
      keep(x);
      return nonConstant(op, x.last, x.ok);
    }
    if (isDelimiter(t, '(') && i_ + 1 < tokens_.size() && isTypeWord(token(i_ + 1))) return cast();
    return postfix();
  }

  Operand cast() {
    size_t open = i_;
    while (i_ < tokens_.size() && !isDelimiter(token(i_), ')')) ++i_;
    if (i_ >= tokens_.size()) return broken();
    ++i_;
    Operand x = unary();
    keep(x);
    return nonConstant(open, x.last, x.ok);
  }

  Operand postfix() {
    Operand x = primary();
    while (x.ok && i_ < tokens_.size()) {
      if (atDelimiter('[')) {
        x = subscript(x);
      } else if (atDelimiter('(')) {
        x = call(x);
      } else if (isStepOperator(token(i_))) {
        keep(x);
        x = nonConstant(x.first, i_++);
      } else {
        break;
      }
    }
    return x;
  }

  Operand subscript(const Operand& x) {
    keep(x);
    ++i_;
    Operand index = expression(PREC_COMMA);
    keep(index);
    if (!index.ok || !atDelimiter(']')) return broken();
    return nonConstant(x.first, i_++);
  }

  // A call, or a keyword's parenthesised header: the parentheses stay.
  Operand call(const Operand& x) {
    keep(x);
    ++i_;
    if (atDelimiter(')')) return nonConstant(x.first, i_++);
    while (true) {
      Operand argument = expression(PREC_ASSIGN);
      keep(argument);
      if (!argument.ok) return broken();
      if (atDelimiter(')')) return nonConstant(x.first, i_++);
      if (!atDelimiter(',')) return broken();
      ++i_;
    }
  }

  Operand primary() {
    if (i_ >= tokens_.size()) return broken();
    const TextToken& t = token(i_);
    if (t.kind == TK_INTEGER) {
      size_t at = i_++;
      return {true, true, t.value, at, at};
    }
    if (isPlainOperand(t)) {
      size_t at = i_++;
      return nonConstant(at, at);
    }
    if (isDelimiter(t, '(')) return group();
    return broken();
  }

  Operand group() {
    size_t open = i_++;
    Operand inner = expression(PREC_COMMA);
    if (!inner.ok || !atDelimiter(')')) {
      keep(inner);
      return broken();
    }
    return {true, inner.constant, inner.value, open, i_++};
  }

  const std::vector<TextToken>& tokens_;
  size_t i_ = 0;
  int depth_ = 0;
  std::vector<Operand> kept_;
};

}  // namespace

std::string foldConstants(const std::string& text) {
  LexerGuard guard;
  std::vector<TextToken> tokens = readTokens(text);
  std::vector<Operand> pieces = Folder(tokens).run();
  std::sort(pieces.begin(), pieces.end(),
            [](const Operand& a, const Operand& b) { return a.first > b.first; });
  std::string out = text;
  // From the right, so that the offsets of the pieces still to come hold.
  size_t bound = std::numeric_limits<size_t>::max();
  for (const Operand& piece : pieces) {
    if (piece.last >= bound) continue;
    spliceText(out, tokens[piece.first].start, tokens[piece.last].end, std::to_string(piece.value));
    bound = piece.first;
  }
  return out;
}

}  // namespace kurvo
