/*
 * Turns an expression of the decoded program into a tree of nodes. compileExpression starts at a
 * token index; the level functions call one another from the loosest operators to the tightest and
 * leave the index on the first token they did not use. Many nodes are also given sites, the
 * reader's places at or after chosen tokens. Whatever cannot be compiled throws Refused, which
 * reaches the caller as a null result.
 */
#include "script/expression_compiler.h"

#include <vector>

#include "script/builtin_arguments.h"
#include "script/builtin_table.h"
#include "script/clibrary.h"
#include "script/compile_cache.h"
#include "script/compiled_expressions.h"
#include "script/compiled_memory.h"
#include "script/declarations.h"
#include "script/decoded_program.h"
#include "script/interpreter.h"
#include "script/lexer.h"

namespace kurvo {

namespace {

// Nesting beyond this is left to the token reader, which guards its stack.
constexpr int kMaxNesting = 64;

// Thrown when the expression is not to be compiled.
struct Refused {};

// A recursive-descent reader of the decoded tokens with one function per
// level of the token-reading evaluator, testing the same tokens in the same
// order.
class ExpressionCompiler {
 public:
  // tokens_ must stay declared before line_, whose initial value is read through it.
  explicit ExpressionCompiler(uint32_t first)
      : tokens_(decodedProgram().tokens), i_(first), line_(tokens_[first].line) {}

  CompiledExpression* compile() {
    ExprNode* root = assignment();
    // An expression needs a token after it as its terminator, so one that runs to the end of the
    // source is refused. That token alone may stand on a later line, since advance takes tokens
    // from the starting line only.
    if (atEnd()) throw Refused{};
    Terminator end{i_, siteAt(i_), siteAfter(i_)};
    return makeNode<CompiledExpression>(root, end, tokens_[i_].line != line_);
  }

 private:
  // --- Tokens ------------------------------------------------------------------

  bool atEnd() const { return i_ >= tokens_.size(); }
  const DecodedToken& current() const {
    if (atEnd()) throw Refused{};
    return tokens_[i_];
  }
  bool is(TokenKind kind) const { return !atEnd() && tokens_[i_].kind == kind; }
  bool isDelimiter(char c) const {
    return is(TK_DELIMITER) && tokens_[i_].value == static_cast<unsigned char>(c);
  }
  bool isOperator(int code) const { return is(TK_OPERATOR) && tokens_[i_].value == code; }
  // Relies on the codes from OP_LT to OP_NE being consecutive, with no other operator between
  // them.
  bool isRelational() const {
    return is(TK_OPERATOR) && tokens_[i_].value >= OP_LT && tokens_[i_].value <= OP_NE;
  }
  bool isStep() const { return isOperator(OP_INCREMENT) || isOperator(OP_DECREMENT); }
  // The site of the current token as read: where the reader stands while
  // the token is the lookahead.
  Site lookahead() const {
    if (atEnd()) throw Refused{};
    return siteAfter(i_);
  }
  // Consumes the current token, which must stand on the expression's line.
  void advance() {
    if (current().line != line_) throw Refused{};
    ++i_;
  }
  void expectDelimiter(char c) {
    if (!isDelimiter(c)) throw Refused{};
    advance();
  }

  struct Nesting {
    explicit Nesting(int& depth) : depth_(depth) {
      // assignment, unary and dereference count one each, so an expression uses 3 and each pair of
      // parentheses around it 3 more: `x` in 20 pairs reaches 63 and passes, in 21 pairs it is
      // refused.
      if (++depth_ > kMaxNesting) throw Refused{};
    }
    ~Nesting() { --depth_; }
    int& depth_;
  };

  // --- Levels ------------------------------------------------------------------

  ExprNode* assignment() {
    Nesting nesting(depth_);
    ExprNode* target = conditional();
    if (!is(TK_ASSIGN)) return target;
    int code = current().value;
    Site atOperator = lookahead();
    advance();
    // The value is read one level down, so a second `=` is not taken: in `a = b = c` the node
    // covers `a = b` and the next `=` stays current.
    ExprNode* value = conditional();
    return makeNode<AssignNode>(target, code, atOperator, value, lookahead());
  }

  ExprNode* conditional() {
    ExprNode* n = logicalOr();
    if (isDelimiter('?')) throw Refused{};  // how far `?:` reads depends on its condition
    return n;
  }

  using Level = ExprNode* (ExpressionCompiler::*)();

  // A left-associative chain of the next level's operands.
  template <class IsOperator>
  ExprNode* chain(ChainNode::Kind kind, Level next, IsOperator isOperator) {
    ExprNode* first = (this->*next)();
    std::vector<ChainLink> links;
    while (isOperator()) {
      const DecodedToken& op = current();
      Terminator atOp{i_, siteAt(i_), siteAfter(i_)};
      // An operator token carries its code, while a delimiter is known by its character. For `a -
      // b - c` the first operand is `a` and the links are `- b` and `- c`, in reading order.
      int code = op.kind == TK_OPERATOR ? op.value : static_cast<unsigned char>(op.text[0]);
      advance();
      ExprNode* operand = (this->*next)();
      links.push_back({code, operand, lookahead(), atOp});
    }
    if (links.empty()) return first;
    return makeNode<ChainNode>(kind, first, std::move(links));
  }

  ExprNode* logicalOr() {
    return chain(ChainNode::INTEGER, &ExpressionCompiler::logicalAnd,
                 [this] { return isOperator(OP_LOGICAL_OR); });
  }
  ExprNode* logicalAnd() {
    return chain(ChainNode::INTEGER, &ExpressionCompiler::bitwise,
                 [this] { return isOperator(OP_LOGICAL_AND); });
  }
  ExprNode* bitwise() {
    // The three operators share one level, so `a | b & c` groups as `(a | b) & c`; the operands
    // are relations, so `a & b == c` compares first.
    return chain(ChainNode::INTEGER, &ExpressionCompiler::relational,
                 [this] { return isDelimiter('&') || isDelimiter('|') || isDelimiter('^'); });
  }

  ExprNode* relational() {
    // Takes one comparison only: in `a < b < c` the second `<` is left current.
    ExprNode* left = shift();
    if (!isRelational()) return left;
    int op = current().value;
    advance();
    ExprNode* right = shift();
    return makeNode<RelationalNode>(left, op, right, lookahead());
  }

  ExprNode* shift() {
    return chain(ChainNode::INTEGER, &ExpressionCompiler::additive,
                 [this] { return isOperator(OP_SHL) || isOperator(OP_SHR); });
  }
  ExprNode* additive() {
    return chain(ChainNode::ADDITIVE, &ExpressionCompiler::multiplicative,
                 [this] { return isDelimiter('+') || isDelimiter('-'); });
  }
  ExprNode* multiplicative() {
    return chain(ChainNode::MULTIPLICATIVE, &ExpressionCompiler::unary,
                 [this] { return isDelimiter('*') || isDelimiter('/') || isDelimiter('%'); });
  }

  ExprNode* unary() {
    Nesting nesting(depth_);
    // Only a type right after `(` makes a cast; any other token there leaves the `(` to be read as
    // parentheses further down.
    if (isDelimiter('(') && i_ + 1 < tokens_.size() && tokens_[i_ + 1].kind == TK_TYPE)
      return cast();
    return castOrUnary();
  }

  ExprNode* cast() {
    advance();  // (
    auto to = static_cast<int>(typeOfName(current().value));
    advance();
    // However many stars follow, the cast is to TYPE_POINTER; the type pointed to is not kept.
    while (isDelimiter('*')) {
      to = TYPE_POINTER;
      advance();
    }
    expectDelimiter(')');
    ExprNode* operand = unary();
    return makeNode<PrefixNode>(PrefixNode::CAST, to, operand, lookahead());
  }

  ExprNode* castOrUnary() {
    if (isDelimiter('+') || isDelimiter('-') || isDelimiter('!') || isDelimiter('~')) {
      int op = current().text[0];
      advance();
      // The operand is read below the level of the signs, so `- -x` is refused while `-(-x)`
      // compiles.
      ExprNode* operand = dereference();
      return makeNode<PrefixNode>(PrefixNode::NEGATE, op, operand, lookahead());
    }
    if (isStep()) {
      int delta = isOperator(OP_INCREMENT) ? 1 : -1;
      advance();
      ExprNode* operand = dereference();
      return makeNode<PrefixNode>(PrefixNode::STEP, delta, operand, lookahead());
    }
    return dereference();
  }

  ExprNode* dereference() {
    Nesting nesting(depth_);
    if (isDelimiter('&')) {
      advance();
      ExprNode* operand = dereference();
      return makeNode<PrefixNode>(PrefixNode::ADDRESS, 0, operand, lookahead());
    }
    if (isDelimiter('*')) {
      int stars = 0;
      while (isDelimiter('*')) {
        ++stars;
        advance();
      }
      // `**p` becomes one node with a count of 2. The operand must be a primary or parenthesised,
      // so `*&x` is refused.
      ExprNode* operand = parentheses();
      return makeNode<PrefixNode>(PrefixNode::DEREFERENCE, stars, operand, lookahead());
    }
    return parentheses();
  }

  ExprNode* parentheses() {
    if (!isDelimiter('(')) {
      ExprNode* n = primary();
      if (!n->isVariable && isStep()) throw Refused{};  // error 22
      return n;
    }
    advance();
    if (isDelimiter(')')) {
      advance();
      return makeNode<EmptyNode>();
    }
    ExprNode* inner = assignment();
    expectDelimiter(')');
    // The node is there to turn an early end inside into error 14.
    return inner->mayEndEarly ? makeNode<ParenthesesNode>(inner) : inner;
  }

  ExprNode* primary() {
    const DecodedToken& t = current();
    switch (t.kind) {
      case TK_INTEGER:
        return constant(TYPE_INT, intCell(t.value));
      case TK_REAL: {
        ValueCell c{};
        c.d = t.real;
        return constant(TYPE_DOUBLE, c);
      }
      case TK_CHAR: {
        ValueCell c{};
        c.c = static_cast<int8_t>(t.value);
        return constant(TYPE_CHAR, c);
      }
      case TK_GLOBAL:
      case TK_LOCAL:
        return variable();
      case TK_FUNCTION:
        return call();
      case TK_BUILTIN:
        return builtin();
      default:
        break;
    }
    // A missing operand before `)` gives an empty node, and the `)` is left for the caller to
    // match.
    if (isDelimiter(')')) return makeNode<EmptyNode>();
    throw Refused{};  // error 2
  }

  ExprNode* constant(TypeCode type, ValueCell value) {
    advance();
    return makeNode<ConstantNode>(type, value);
  }

  ExprNode* variable() {
    const DecodedToken& t = current();
    Site site = lookahead();
    ExprNode* n;
    if (t.kind == TK_GLOBAL) {
      // A global's descriptor is looked up once and kept in the node. A local is kept by its hash,
      // since its descriptor is pushed anew whenever its declaration runs.
      ValueDescriptor* d = variables.globals.find(t.value);
      if (!d) throw Refused{};  // error 6
      n = makeNode<GlobalNode>(d, site);
    } else {
      n = makeNode<LocalNode>(t.value, site);
    }
    advance();
    if (isStep()) {
      int delta = isOperator(OP_INCREMENT) ? 1 : -1;
      Site atStep = lookahead();
      advance();
      return makeNode<PostfixStepNode>(n, delta, atStep);
    }
    if (isDelimiter('[')) return index(n);
    return n;
  }

  // A whole expression inside another, read as evalExpression reads it.
  ExprNode* nested() {
    if (atEnd() || isDelimiter(';')) throw Refused{};
    return assignment();
  }

  IndexPart indexPart() {
    advance();  // [
    ExprNode* expr = nested();
    if (!isDelimiter(']')) throw Refused{};  // error 2
    IndexPart part{expr, siteAt(i_), siteAfter(i_)};
    advance();
    return part;
  }

  ExprNode* index(ExprNode* variable) {
    Site bracket = lookahead();
    IndexPart first = indexPart();
    // Two subscripts are the limit: a third `[` stays current.
    if (!isDelimiter('['))
      return makeNode<IndexNode>(variable, bracket, first, nullptr, lookahead());
    IndexPart second = indexPart();
    return makeNode<IndexNode>(variable, bracket, first, &second, lookahead());
  }

  // Arguments from `(` to `)`, each a whole expression; `)` stays current.
  std::vector<ArgumentPart> arguments() {
    advance();  // the name
    expectDelimiter('(');
    std::vector<ArgumentPart> parts;
    if (isDelimiter(')')) return parts;
    while (true) {
      uint32_t first = i_;
      ExprNode* expr = nested();
      if (!isDelimiter(',') && !isDelimiter(')')) throw Refused{};  // error 14
      // The part keeps the expression's token range, end excluded. With `f` at token 10, `f(a,
      // b+1)` gives 12 to 13 and 14 to 17.
      parts.push_back({expr, siteAt(i_), first, i_});
      if (isDelimiter(')')) return parts;
      advance();
    }
  }

  ExprNode* call() {
    FunctionRecord* f = variables.functions.find(current().value);
    if (!f) throw Refused{};  // error 10
    std::vector<ArgumentPart> parts = arguments();
    uint32_t closeParen = i_;
    advance();
    return makeNode<CallNode>(f, std::move(parts), closeParen);
  }

  ExprNode* builtin() {
    const BuiltinRecord* b = interpreter.builtins.find(current().value);
    BuiltinFunction function = b ? builtinTable[b->row].function : nullptr;
    if (!function) throw Refused{};  // error 10
    if (const MathBuiltin* math = mathBuiltinOf(function)) return mathCall(*math);
    uint32_t name = i_;
    // A null result means the list does not have exactly one argument, and the index goes back to
    // the name for the next form. A Refused thrown inside is not caught here and passes straight
    // on.
    if (MemoryBuiltin memory = memoryBuiltinOf(function)) {
      if (ExprNode* n = memoryCall(memory)) return n;
      i_ = name;
    }
    try {
      return builtinCall(b->row);
    } catch (const Refused&) {
      // The C library's built-ins may also read their list token by token.
      if (!isCLibraryBuiltin(function)) throw;
    }
    // builtinCall may have stopped anywhere in the list, so the index returns to the name before
    // the list is skipped as a whole. The node then gets only the name's index.
    i_ = name;
    skipArgumentList();
    return makeNode<BuiltinNode>(name);
  }

  // A built-in call whose arguments are all whole expressions.
  ExprNode* builtinCall(int row) {
    uint32_t name = i_;
    uint32_t open = i_ + 1;
    std::vector<ArgumentPart> parts = arguments();
    uint32_t closeParen = i_;
    advance();
    return makeNode<BuiltinCallNode>(row, makeNode<ArgumentList>(name, open, parts), closeParen);
  }

  ExprNode* mathCall(const MathBuiltin& math) {
    std::vector<ArgumentPart> parts = arguments();
    // With math.unary set the function takes one argument, otherwise two; a list of another length
    // is not compiled.
    if (parts.size() != (math.unary ? 1u : 2u)) throw Refused{};  // errors 7 and 14
    Site afterClose = lookahead();
    advance();
    return makeNode<MathNode>(math.unary, math.binary, std::move(parts), afterClose);
  }

  // malloc or free of one argument; null for any other list, which the
  // built-in reads as usual.
  ExprNode* memoryCall(MemoryBuiltin memory) {
    std::vector<ArgumentPart> parts = arguments();
    if (parts.size() != 1) return nullptr;
    // Taken while `)` is still current, so it is the place after it.
    Site afterClose = lookahead();
    advance();
    return makeNode<MemoryNode>(memory, parts[0], afterClose);
  }

  // The built-in reads its argument list itself, up to the `)` that closes
  // it: here it is only passed.
  void skipArgumentList() {
    advance();  // the name
    if (!isDelimiter('(')) throw Refused{};
    int depth = 0;
    // The first round counts the opening `(`, so the loop ends just past its match: the brackets
    // of `(a, (b))` give 1, 2, 1, 0. advance refuses if the line or the source ends first.
    do {
      if (isDelimiter('(')) ++depth;
      if (isDelimiter(')')) --depth;
      advance();
    } while (depth > 0);
  }

  const std::vector<DecodedToken>& tokens_;
  uint32_t i_;
  uint32_t line_;
  int depth_ = 0;
};

}  // namespace

CompiledExpression* compileExpression(uint32_t first) {
  // Only Refused is turned into null, which leaves the expression to the token reader; other
  // exceptions go on to the caller.
  try {
    return ExpressionCompiler(first).compile();
  } catch (const Refused&) {
    return nullptr;
  }
}

}  // namespace kurvo
