// Compiled expressions: a tree of nodes per expression, built the first time
// the expression is evaluated (expression_compiler.h).  Each node does what
// its level of the token-reading evaluator does, through the same operations
// (operations.h), and reports its errors at the sites where that evaluator's
// reader would stand.
#pragma once

#include <cstdint>
#include <vector>

#include "script/compiled_nodes.h"
#include "script/interpreter.h"
#include "script/operations.h"
#include "script/values.h"

namespace kurvo {

class ExprNode : public CompiledNode {
 public:
  virtual TypeCode eval(ValueCell& cell) = 0;
  // The same where the value goes unused (an expression statement, a `for`
  // clause), which spares reading back what an assignment stored.
  virtual TypeCode evalForEffect(ValueCell& cell) { return eval(cell); }

  bool isVariable = false;   // designates a variable or an element afterwards
  bool nonPointer = false;   // never yields a pointer
  bool mayEndEarly = false;  // pointer arithmetic may end it before its last token
};

// The token that ends an expression, with its two sites.
struct Terminator {
  uint32_t token;
  Site at;     // put back
  Site after;  // read
};

// Set when pointer arithmetic ended an additive chain before its last
// operator: the expression ends there, at that operator.  Only the nodes
// between the chain and the expression's root, which return at once, see it
// set; an error on the way leaves it set, so a run starts by clearing it.
extern const Terminator* earlyEnd;
// The site of an operation that follows the operand just evaluated.
inline const Site& siteOr(const Site& site) { return earlyEnd ? earlyEnd->after : site; }

// --- Operands ------------------------------------------------------------------

class ConstantNode final : public ExprNode {
 public:
  ConstantNode(TypeCode type, ValueCell value);
  TypeCode eval(ValueCell& cell) override {
    cell = value_;
    return type_;
  }
  TypeCode type() const { return type_; }
  const ValueCell& value() const { return value_; }

 private:
  TypeCode type_;
  ValueCell value_;
};

// `()` and an empty operand before `)`.
class EmptyNode final : public ExprNode {
 public:
  EmptyNode();
  TypeCode eval(ValueCell& cell) override;
};

class GlobalNode final : public ExprNode {
 public:
  GlobalNode(ValueDescriptor* d, Site site);
  TypeCode eval(ValueCell& cell) override {
    at(site_);
    variables.lastVariable = d_;
    variables.lastIndex = 0;
    if (intCell_) {
      cell = intCell(d_->cell.i);
      return TYPE_INT;
    }
    if (pointerCell_) {
      cell = ValueCell{};
      cell.target = d_->cell.target;
      cell.carriedSize = d_->size;
      return TYPE_POINTER;
    }
    return loadElement(cell, d_, 0);
  }
  // Reads it as eval does where it is a pointer read at once; false, with
  // nothing read, otherwise.
  [[gnu::always_inline]] bool readPointer(ValueDescriptor*& target) {
    if (!pointerCell_) return false;
    at(site_);
    variables.lastVariable = d_;
    variables.lastIndex = 0;
    target = d_->cell.target;
    return true;
  }

 private:
  ValueDescriptor* d_;
  Site site_;
  bool intCell_;      // an int in its own cell, read at once
  bool pointerCell_;  // a pointer (an array) in its own cell, read at once
};

class LocalNode final : public ExprNode {
 public:
  LocalNode(int32_t name, Site site);
  TypeCode eval(ValueCell& cell) override {
    int32_t v;
    if (readInt(v)) {
      cell = intCell(v);
      return TYPE_INT;
    }
    return evalFound(cell);
  }
  // Reads it as eval does where it is an int read at once; false, with
  // nothing but the search done, otherwise.
  [[gnu::always_inline]] bool readInt(int32_t& v) {
    if (!designated(intCell_)) return false;
    v = found_->cell.i;
    return true;
  }
  // readInt, or else eval, searching once.
  [[gnu::always_inline]] bool readIntOrEval(int32_t& v, ValueCell& cell, TypeCode& t) {
    if (readInt(v)) return true;
    t = evalFound(cell);
    return false;
  }
  // The cell of an int read at once, designated as eval designates it; null,
  // with nothing but the search done, otherwise.
  [[gnu::always_inline]] int32_t* ownIntCell() {
    return designated(intCell_) ? &found_->cell.i : nullptr;
  }
  // The same for a pointer (an array) in its own cell.
  [[gnu::always_inline]] bool readPointer(ValueDescriptor*& target) {
    if (!designated(pointerCell_)) return false;
    target = found_->cell.target;
    return true;
  }

 private:
  // Finds the local; where it is of the kind `readAtOnce` tells, it becomes
  // the variable designated.
  [[gnu::always_inline]] bool designated(const bool& readAtOnce) {
    at(site_);
    // The local found last, its type and its storage stay while the local
    // list is unchanged.
    if (version_ != variables.locals.version()) find();
    if (!readAtOnce) return false;
    variables.lastVariable = found_;
    variables.lastIndex = 0;
    return true;
  }
  // eval of what is not an int read at once, the search done: a double in
  // its own cell is read at once too.
  [[gnu::always_inline]] TypeCode evalFound(ValueCell& cell) {
    if (!doubleCell_) return load(cell);
    variables.lastVariable = found_;
    variables.lastIndex = 0;
    cell = doubleCell(found_->cell.d);
    return TYPE_DOUBLE;
  }
  [[gnu::noinline]] void find();
  // Reads the local found.
  [[gnu::noinline]] TypeCode load(ValueCell& cell);

  int32_t name_;
  Site site_;
  uint64_t version_ = 0;  // of the local list when found
  ValueDescriptor* found_ = nullptr;
  bool intCell_ = false;      // it is an int in its own cell, read at once
  bool pointerCell_ = false;  // it is a pointer in its own cell, read at once
  bool doubleCell_ = false;   // it is a double in its own cell
};

class PostfixStepNode;
class RelationalNode;

// An operand of another node.  Constants and variables, the commonest
// operands, are evaluated without a virtual call.
class Operand {
 public:
  Operand(ExprNode* node);  // NOLINT(google-explicit-constructor): stands for the node

  [[gnu::always_inline]] TypeCode eval(ValueCell& cell) const;
  [[gnu::always_inline]] TypeCode evalForEffect(ValueCell& cell) const;
  // eval for the root of an expression.
  [[gnu::always_inline]] TypeCode evalWhole(ValueCell& cell) const;
  // Reads an int constant, an int local or an int that a pointer variable
  // points at as eval does; false, with nothing read that eval would not
  // read again, for anything else.
  [[gnu::always_inline]] bool readInt(int32_t& v) const;
  // The same for a pointer variable (an array).
  [[gnu::always_inline]] bool readPointer(ValueDescriptor*& target) const {
    if (kind_ == GLOBAL) return static_cast<GlobalNode*>(node_)->readPointer(target);
    return kind_ == LOCAL && static_cast<LocalNode*>(node_)->readPointer(target);
  }
  // readInt where it reads an int; otherwise eval, with the type in `t`.
  [[gnu::always_inline]] bool readIntOrEval(int32_t& v, ValueCell& cell, TypeCode& t) const {
    if (kind_ == LOCAL) return static_cast<LocalNode*>(node_)->readIntOrEval(v, cell, t);
    if (readInt(v)) return true;
    t = eval(cell);
    return false;
  }
  // The cell of an int local read at once, designated as eval designates
  // it; null, with nothing read that eval would not read again, otherwise.
  [[gnu::always_inline]] int32_t* intLocalCell() const {
    return kind_ == LOCAL ? static_cast<LocalNode*>(node_)->ownIntCell() : nullptr;
  }
  // readInt of `*x` and of an int chain, out of line: it keeps the frames
  // of the nodes that read operands small, as deep recursions need.
  bool readComputedInt(int32_t& v) const;
  // It may be read by readInt.
  bool mayReadInt() const {
    return kind_ == INT_CONSTANT || kind_ == LOCAL || kind_ == POINTED || kind_ == INT_CHAIN;
  }
  bool isIntConstant() const { return kind_ == INT_CONSTANT; }
  // The node as a relation or a step; null when it is none.
  inline RelationalNode* relational() const;
  inline PostfixStepNode* step() const;
  ExprNode* operator->() const { return node_; }
  ExprNode* node() const { return node_; }

 private:
  enum Kind : uint8_t {
    OTHER,
    CONSTANT,
    INT_CONSTANT,
    GLOBAL,
    LOCAL,
    POINTED,    // `*x` with x a variable
    INT_CHAIN,  // a chain of operands that readInt may read
    RELATIONAL,
    STEP,
    ASSIGN
  };
  ExprNode* node_;
  Kind kind_;
};

// `x++`, `x--`.
class PostfixStepNode final : public ExprNode {
 public:
  PostfixStepNode(ExprNode* variable, int32_t delta, Site site);
  TypeCode eval(ValueCell& cell) override;
  TypeCode evalForEffect(ValueCell& cell) override;
  // Steps an int local read at once as evalForEffect does; false, with
  // nothing stepped, for anything else.
  [[gnu::always_inline]] bool stepIntLocal() {
    int32_t* v = variable_.intLocalCell();
    if (!v) return false;
    at(site_);
    *v = static_cast<int32_t>(static_cast<uint32_t>(*v) + static_cast<uint32_t>(delta_));
    return true;
  }

 private:
  Operand variable_;
  int32_t delta_;
  Site site_;
};

// One index of `x[i]` or `x[i][j]`: a whole expression closed by `]`.
struct IndexPart {
  Operand expr;
  Site closeAt;     // the `]` put back
  Site closeAfter;  // the `]` read
};

class IndexNode final : public ExprNode {
 public:
  IndexNode(ExprNode* variable, Site bracket, IndexPart first, const IndexPart* second,
            Site lookahead);
  TypeCode eval(ValueCell& cell) override;
  // Finds the element with every check that reading it makes: lastVariable
  // and lastIndex designate it.
  // Returns the element's variable.
  [[gnu::always_inline]] inline ValueDescriptor* locate(ValueCell& cell);

 private:
  Operand variable_;
  Site bracket_;
  IndexPart first_;
  IndexPart second_;
  bool twoIndices_;
  Site lookahead_;
};

// An argument of a call: a whole expression closed by `,` or `)`.
struct ArgumentPart {
  Operand expr;
  Site closeAt;    // the closing token put back
  uint32_t first;  // the expression's first token
  uint32_t close;  // the closing token
};

class CompiledFunction;

class CallNode final : public ExprNode {
 public:
  CallNode(FunctionRecord* f, std::vector<ArgumentPart> arguments, uint32_t closeParen);
  TypeCode eval(ValueCell& cell) override;

 private:
  size_t pushArguments();

  FunctionRecord* f_;
  // The compiled form of f_, looked up at the first call: it stays the same
  // while the node, which belongs to the same compiled program, lives.
  const CompiledFunction* compiled_ = nullptr;
  bool lookedUp_ = false;
  std::vector<ArgumentPart> arguments_;
  uint32_t closeParen_;
  Site afterCall_;
};

class ArgumentList;

// A built-in call whose arguments are compiled: the built-in reads them
// from the compiled list (builtin_arguments.h).
class BuiltinCallNode final : public ExprNode {
 public:
  BuiltinCallNode(int row, const ArgumentList* arguments, uint32_t closeParen);
  TypeCode eval(ValueCell& cell) override;

 private:
  int row_;
  const ArgumentList* arguments_;
  Site afterCall_;
};

// A built-in of the C library that reads its own arguments token by token.
class BuiltinNode final : public ExprNode {
 public:
  explicit BuiltinNode(uint32_t nameToken);
  TypeCode eval(ValueCell& cell) override;

 private:
  uint32_t nameToken_;
  // Found at the first call; the table of built-ins stays for good.
  const BuiltinRecord* record_ = nullptr;
};

// The argument of a built-in computed here, converted to `wanted` as the
// built-in converts what it fetches; `error` when pointer arithmetic ends it
// before its closing token.
void computedArgument(ValueCell& value, const ArgumentPart& part, TypeCode wanted, int error);

// A mathematical built-in computed here: `f(x)` or `f(x, y)`.
class MathNode final : public ExprNode {
 public:
  MathNode(double (*unary)(double), double (*binary)(double, double),
           std::vector<ArgumentPart> arguments, Site afterClose);
  TypeCode eval(ValueCell& cell) override;

 private:
  double argument(const ArgumentPart& part, int error);

  double (*unary_)(double);
  double (*binary_)(double, double);
  std::vector<ArgumentPart> arguments_;
  Site afterClose_;
};

// --- Prefix and parentheses -------------------------------------------------------

class ParenthesesNode final : public ExprNode {
 public:
  explicit ParenthesesNode(ExprNode* inner);
  TypeCode eval(ValueCell& cell) override;

 private:
  ExprNode* inner_;
};

// Casts, `+ - ! ~`, prefix `++ --`, `&` and `*`: an operation on one operand.
class PrefixNode final : public ExprNode {
 public:
  enum Kind { CAST, NEGATE, STEP, ADDRESS, DEREFERENCE };
  PrefixNode(Kind kind, int parameter, ExprNode* operand, Site site);
  TypeCode eval(ValueCell& cell) override;
  // `*x` with x a variable: may be read by readPointedInt.
  bool dereferencesVariable() const;
  // Reads `*x` as eval does where x is a pointer in its own cell that points
  // at an int its block holds; false otherwise.
  bool readPointedInt(int32_t& v);

 private:
  Kind kind_;
  int parameter_;  // the cast's type, the operator, the step or the stars
  Operand operand_;
  Site site_;
};

// --- Binary levels -----------------------------------------------------------------

// A left-associative chain of one level: `a op b op c ...`.
struct ChainLink {
  int op;
  Operand operand;
  Site site;        // after the operand
  Terminator atOp;  // the operator token
};

class ChainNode final : public ExprNode {
 public:
  enum Kind { MULTIPLICATIVE, ADDITIVE, INTEGER };
  ChainNode(Kind kind, ExprNode* first, std::vector<ChainLink> links);
  TypeCode eval(ValueCell& cell) override;
  // `x + n` or `x - n` with `x` a global that is a pointer (an array): the
  // chain evaluates `x` as it is, and its one link.
  bool isGlobalPointerOffset() const;
  const Operand& firstOperand() const { return first_; }
  const ChainLink& onlyLink() const { return links_[0]; }
  // Every operand may be read by Operand::readInt.
  bool ofIntOperands() const;
  // Computes it as eval does where every operand is read by Operand::readInt;
  // false otherwise.
  bool readInt(int32_t& v) const;

 private:
  // The additive level and the others, each in a frame of its own where
  // the compiler does not merge them: a deep recursion goes through one.
  inline TypeCode evalAdditive(ValueCell& cell);
  inline TypeCode evalOtherLevel(ValueCell& cell);
  // Evaluates the first operand, and the links after it that take no more
  // than ints read at once; returns the link to go on with.
  [[gnu::always_inline]] const ChainLink* first(ValueCell& cell, TypeCode& t);
  const ChainLink* linksEnd() const { return links_.data() + links_.size(); }

  Kind kind_;
  Operand first_;
  std::vector<ChainLink> links_;
  bool ints_;  // the first operand may be an int read at once
};

class RelationalNode final : public ExprNode {
 public:
  RelationalNode(ExprNode* left, int op, ExprNode* right, Site site);
  TypeCode eval(ValueCell& cell) override;
  // Compares as eval does where both operands are ints read at once; false,
  // with nothing read that eval would not read again, otherwise.
  [[gnu::always_inline]] bool compareInts(int32_t& v) {
    int32_t a, b;
    if (bounded_) {
      // A local against an int constant, as loop conditions are.
      int32_t* local = left_.intLocalCell();
      if (!local) return false;
      a = *local;
      b = bound_;
    } else if (!ints_ || !left_.readInt(a) || !right_.readInt(b)) {
      return false;
    }
    at(site_);
    v = compare(a, b, op_);
    return true;
  }

 private:
  Operand left_;
  int op_;
  Operand right_;
  Site site_;
  bool ints_;     // both operands may be ints read at once
  bool bounded_;  // a local against an int constant: bound_
  int32_t bound_ = 0;
};

class AssignNode final : public ExprNode {
 public:
  AssignNode(ExprNode* target, int code, Site atOperator, ExprNode* value, Site site);
  TypeCode eval(ValueCell& cell) override;
  TypeCode evalForEffect(ValueCell& cell) override;

 private:
  // Where the value goes, with the right side's value.
  struct Operands {
    ValueDescriptor* target;
    int32_t index;
    ValueCell value;
    TypeCode type;
  };
  // Evaluates both sides; false when the left side ended the expression
  // early, and no assignment is made.
  [[gnu::always_inline]] bool operands(ValueCell& cell, TypeCode& t, Operands& o);
  // An int constant stored into an element, read at once where the element
  // is an int.
  [[gnu::always_inline]] TypeCode storeConstantElement(ValueCell& cell);
  // An int stored into an int local or combined with it, done at once and
  // true where the target is read at once.
  [[gnu::always_inline]] bool combineIntLocal(ValueCell& cell);
  // A plain `=` of `x + n` or `x - n` into a pointer variable: where the
  // variable holds a copy of its own, the copy is moved there at once.
  [[gnu::always_inline]] TypeCode storePointerOffset(ValueCell& cell);
  // The same the general way: the value computed, then stored.
  [[gnu::noinline]] TypeCode storeComputedPointerOffset(ValueCell& cell);

  Operand target_;
  IndexNode* element_;  // the target of a plain `=` into an element
  ChainNode* offset_;   // the value of a plain `=` into a variable, `x + n` or `x - n`
  bool intConstant_;    // the value is an int constant
  bool intCompound_;    // `=` or a compound int operation into a local of what readInt reads
  int code_;
  Site atOperator_;
  Operand value_;
  Site site_;
};

// A whole expression as evalExpression reads it, from its first token.
class CompiledExpression : public CompiledNode {
 public:
  CompiledExpression(ExprNode* root, Terminator end, bool entersLineAtEnd)
      : root_(root), end_(end), entersLineAtEnd_(entersLineAtEnd) {}

  // Evaluates; `end` tells where the expression ended.
  TypeCode evaluate(ValueCell& cell, const Terminator*& end);
  TypeCode evaluateForEffect(ValueCell& cell, const Terminator*& end);
  // Evaluates for the token reader, which goes on with the terminator put
  // back, as after evalExpression.
  TypeCode evaluateForReader(ValueCell& cell);

  // The loop clauses at once: a comparison of ints read at once, and a
  // step of an int local read at once (its value unused), done as evaluate
  // and evaluateForEffect do them; false, with nothing done that they would
  // not do again, for anything else.
  [[gnu::always_inline]] inline bool compareInts(int32_t& v);
  [[gnu::always_inline]] inline bool stepIntLocal();

  bool mayEndEarly() const { return root_->mayEndEarly; }
  // The terminator stands on a later line than the expression.
  bool entersLineAtEnd() const { return entersLineAtEnd_; }
  const Terminator& terminator() const { return end_; }

 private:
  TypeCode finish(TypeCode t, const Terminator*& end) {
    if (earlyEnd) {
      end = earlyEnd;
      earlyEnd = nullptr;
      return t;
    }
    end = &end_;
    if (entersLineAtEnd_) enterLaterLine();
    return t;
  }

  Operand root_;
  Terminator end_;
  bool entersLineAtEnd_;
};

// --- Inline evaluation -------------------------------------------------------------

inline TypeCode Operand::eval(ValueCell& cell) const {
  switch (kind_) {
    case CONSTANT:
    case INT_CONSTANT:
      return static_cast<ConstantNode*>(node_)->eval(cell);
    case GLOBAL:
      return static_cast<GlobalNode*>(node_)->eval(cell);
    case LOCAL:
      return static_cast<LocalNode*>(node_)->eval(cell);
    default:
      return node_->eval(cell);
  }
}

inline TypeCode Operand::evalWhole(ValueCell& cell) const {
  // Relations are the conditions of loops.
  if (kind_ == RELATIONAL) return static_cast<RelationalNode*>(node_)->eval(cell);
  return eval(cell);
}

inline bool Operand::readInt(int32_t& v) const {
  switch (kind_) {
    case INT_CONSTANT:
      v = static_cast<ConstantNode*>(node_)->value().i;
      return true;
    case LOCAL:
      return static_cast<LocalNode*>(node_)->readInt(v);
    case POINTED:
    case INT_CHAIN:
      return readComputedInt(v);
    default:
      return false;
  }
}

inline TypeCode Operand::evalForEffect(ValueCell& cell) const {
  // Steps and assignments are the statements of loops.
  if (kind_ == STEP) return static_cast<PostfixStepNode*>(node_)->evalForEffect(cell);
  if (kind_ == ASSIGN) return static_cast<AssignNode*>(node_)->evalForEffect(cell);
  return node_->evalForEffect(cell);
}

inline TypeCode CompiledExpression::evaluate(ValueCell& cell, const Terminator*& end) {
  return finish(root_.evalWhole(cell), end);
}
inline TypeCode CompiledExpression::evaluateForEffect(ValueCell& cell, const Terminator*& end) {
  return finish(root_.evalForEffect(cell), end);
}

inline RelationalNode* Operand::relational() const {
  return kind_ == RELATIONAL ? static_cast<RelationalNode*>(node_) : nullptr;
}
inline PostfixStepNode* Operand::step() const {
  return kind_ == STEP ? static_cast<PostfixStepNode*>(node_) : nullptr;
}

inline bool CompiledExpression::compareInts(int32_t& v) {
  RelationalNode* relation = root_.relational();
  return relation && !entersLineAtEnd_ && relation->compareInts(v);
}

inline bool CompiledExpression::stepIntLocal() {
  PostfixStepNode* step = root_.step();
  return step && !entersLineAtEnd_ && step->stepIntLocal();
}

inline TypeCode PostfixStepNode::eval(ValueCell& cell) {
  TypeCode t = variable_.eval(cell);
  at(site_);
  return postfixStep(cell, t, delta_);
}

inline TypeCode PostfixStepNode::evalForEffect(ValueCell& cell) {
  if (stepIntLocal()) return TYPE_INT;
  TypeCode t = variable_.eval(cell);
  at(site_);
  // The value before matters only as the result, but a pointer's is a copy
  // made all the same.
  if (t == TYPE_POINTER) return postfixStep(cell, t, delta_);
  stepVariable(cell, delta_, true);
  return t;
}

inline TypeCode RelationalNode::eval(ValueCell& cell) {
  int32_t a, b;
  if (ints_ && left_.readInt(a) && right_.readInt(b)) {
    at(site_);
    cell = intCell(compare(a, b, op_));
    return TYPE_INT;
  }
  TypeCode t = left_.eval(cell);
  if (earlyEnd) return t;
  ValueCell rhs;
  TypeCode rt = right_.eval(rhs);
  at(siteOr(site_));
  cell = intCell(relationalOperation(cell, t, rhs, rt, op_));
  return TYPE_INT;
}

}  // namespace kurvo
