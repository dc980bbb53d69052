/*
 * Evaluates expressions held as trees of nodes. An eval leaves a value in the caller's cell and
 * returns its type; nodes that stand for a variable also leave it in variables.lastVariable and
 * lastIndex, where an assignment picks up its target. Pointer arithmetic can end an additive chain
 * before its last operator: earlyEnd then points at the operator left over, and enclosing nodes
 * stop or raise the error for the closer they needed. Quick reads of ints and pointers come first
 * in several nodes, which fall back on eval when these decline.
 */
#include "script/compiled_expressions.h"

#include <utility>

#include "script/builtin_arguments.h"
#include "script/builtin_table.h"
#include "script/builtins.h"
#include "script/calls.h"
#include "script/compile_cache.h"
#include "script/decoded_program.h"
#include "script/errors.h"
#include "script/lexer.h"
#include "script/operations.h"

namespace kurvo {

// Null unless an expression ended before its last operator. With a pointer p, `p + 1 + 2` stops
// after `p + 1` and this points at the second `+`. A node that needs a closing token has to test
// it after evaluating its operand.
const Terminator* earlyEnd = nullptr;

TypeCode CompiledExpression::evaluateForReader(ValueCell& cell) {
  return runCompiled([&] {
    const Terminator* end;
    TypeCode t = evaluate(cell, end);
    placeReaderAt(end->token);
    return t;
  });
}

namespace {

// An expression that ended early where a closing token was required: the
// reader reads the operator where it expected the closer.
[[noreturn]] void closerMissing(int error) {
  const Terminator* end = earlyEnd;
  // Cleared before the error is raised, because raiseError does not return and the next expression
  // would otherwise take the old end for its own.
  earlyEnd = nullptr;
  at(end->after);
  raiseError(error);
}

}  // namespace

// --- Operands ------------------------------------------------------------------

ConstantNode::ConstantNode(TypeCode type, ValueCell value) : type_(type), value_(value) {
  nonPointer = true;
}

EmptyNode::EmptyNode() { nonPointer = true; }

TypeCode EmptyNode::eval(ValueCell& cell) {
  cell = intCell(0);
  return TYPE_INT;
}

namespace {

// An int variable in its own cell: loadElement would read its cell.
bool isIntCell(const ValueDescriptor* d) {
  return d->type == TYPE_INT && d->ownCell && d->offset == 0;
}
// The same for a pointer variable.
bool isPointerCell(const ValueDescriptor* d) {
  return d->type == TYPE_POINTER && d->ownCell && d->offset == 0;
}

}  // namespace

GlobalNode::GlobalNode(ValueDescriptor* d, Site site)
    : d_(d), site_(site), intCell_(isIntCell(d)), pointerCell_(isPointerCell(d)) {
  isVariable = true;
  // A global keeps its type and storage for the whole run.
  nonPointer = d->type != TYPE_POINTER;
}

LocalNode::LocalNode(int32_t name, Site site) : name_(name), site_(site) { isVariable = true; }

// Looks the name up among the locals and notes the table's version beside the result. The cell
// flags describe the descriptor just found, so they are worked out again at each lookup, unlike
// those of a GlobalNode, which are set once.
void LocalNode::find() {
  found_ = findLocal(name_);
  if (!found_) raiseError(ERR_NOT_VARIABLE);
  version_ = variables.locals.version();
  intCell_ = isIntCell(found_);
  pointerCell_ = isPointerCell(found_);
  doubleCell_ = found_->type == TYPE_DOUBLE && found_->ownCell && found_->offset == 0;
}

TypeCode LocalNode::load(ValueCell& cell) {
  variables.lastVariable = found_;
  variables.lastIndex = 0;
  return loadElement(cell, found_, 0);
}

// Sorts the node once by its class, so that later reads can choose their way from kind_. A chain
// counts as INT_CHAIN only when each operand may give an int; what fits no case stays OTHER.
Operand::Operand(ExprNode* node) : node_(node), kind_(OTHER) {
  if (auto* c = dynamic_cast<ConstantNode*>(node))
    kind_ = c->type() == TYPE_INT ? INT_CONSTANT : CONSTANT;
  else if (dynamic_cast<GlobalNode*>(node))
    kind_ = GLOBAL;
  else if (dynamic_cast<LocalNode*>(node))
    kind_ = LOCAL;
  else if (auto* prefix = dynamic_cast<PrefixNode*>(node); prefix && prefix->dereferencesVariable())
    kind_ = POINTED;
  else if (auto* chain = dynamic_cast<ChainNode*>(node); chain && chain->ofIntOperands())
    kind_ = INT_CHAIN;
  else if (dynamic_cast<RelationalNode*>(node))
    kind_ = RELATIONAL;
  else if (dynamic_cast<PostfixStepNode*>(node))
    kind_ = STEP;
  else if (dynamic_cast<AssignNode*>(node))
    kind_ = ASSIGN;
}

PostfixStepNode::PostfixStepNode(ExprNode* variable, int32_t delta, Site site)
    : variable_(variable), delta_(delta), site_(site) {
  nonPointer = variable->nonPointer;
}

IndexNode::IndexNode(ExprNode* variable, Site bracket, IndexPart first, const IndexPart* second,
                     Site lookahead)
    : variable_(variable),
      bracket_(bracket),
      first_(first),
      second_(second ? *second : first),
      twoIndices_(second != nullptr),
      lookahead_(lookahead) {
  isVariable = true;
}

namespace {

// The general way for an index that cannot be read as an int at once. The conversion runs before
// the test of earlyEnd, so an error it raises comes ahead of the one for the closing bracket.
[[gnu::always_inline]] inline int32_t indexValue(const IndexPart& part) {
  ValueCell index;
  TypeCode t = part.expr.eval(index);
  at(earlyEnd ? earlyEnd->at : part.closeAt);
  int32_t i = indexNumber(t, index);
  if (earlyEnd) closerMissing(ERR_SYNTAX);
  at(part.closeAfter);
  return i;
}

// The same, with an int variable or constant read at once.
[[gnu::always_inline]] inline int32_t indexOf(const IndexPart& part) {
  int32_t i;
  if (!part.expr.readInt(i)) return indexValue(part);
  at(part.closeAfter);
  return i;
}

}  // namespace

// Finds the element without reading it: the target is returned and locateIndexed leaves the
// element number in variables.lastIndex. The variable and the indices are evaluated from left to
// right, and a negative first index raises its error before the second is evaluated.
inline ValueDescriptor* IndexNode::locate(ValueCell& cell) {
  ValueDescriptor* target;
  if (variable_.readPointer(target)) {
    // The cell is left as it was: what it would hold is not used.
    at(bracket_);
    if (!target) raiseError(ERR_NULL_POINTER);
  } else {
    TypeCode t = variable_.eval(cell);
    at(bracket_);
    target = indexTarget(t, cell);
  }
  int32_t i = indexOf(first_);
  int64_t element = i;
  if (i < 0) raiseError(ERR_INDEX_RANGE);
  if (twoIndices_) {
    int32_t j = indexOf(second_);
    if (j < 0) raiseError(ERR_INDEX_RANGE);
    // Rows lie one after another: with 10 columns, `[2][3]` is element 2 * 10 + 3 = 23. The
    // product is made in 64 bits, as that of two ints may exceed an int.
    element = int64_t(i) * target->columns + j;
  }
  at(lookahead_);
  locateIndexed(target, element);
  return target;
}

TypeCode IndexNode::eval(ValueCell& cell) {
  ValueDescriptor* target = locate(cell);
  return loadElement(cell, target, variables.lastIndex);
}

CallNode::CallNode(FunctionRecord* f, std::vector<ArgumentPart> arguments, uint32_t closeParen)
    : f_(f),
      arguments_(std::move(arguments)),
      closeParen_(closeParen),
      afterCall_(siteAfter(closeParen)) {
  nonPointer = f->returnType != TYPE_POINTER;
}

// Pushes the arguments from left to right, each before the next is evaluated. An argument that
// ended early is still pushed, so an error from pushing it precedes the one for the parenthesis.
size_t CallNode::pushArguments() {
  for (const ArgumentPart& part : arguments_) {
    ValueCell cell;
    TypeCode t = part.expr.eval(cell);
    at(earlyEnd ? earlyEnd->at : part.closeAt);
    pushArgument(t, cell);
    if (earlyEnd) closerMissing(ERR_PARENS_EXPECTED);
  }
  return arguments_.size();
}

TypeCode CallNode::eval(ValueCell& cell) {
  interpreter.returnValue.set = false;
  // Taken before the arguments are pushed, so that the frame includes them.
  size_t frameBase = variables.locals.top();
  size_t count = pushArguments();
  // The call saves the reader position and puts it back; it reads no token.
  moveReaderAfter(closeParen_);
  errorSite = nullptr;
  // compiled_ may be null after the lookup, so lookedUp_ tells that answer from a lookup not made
  // yet.
  if (!lookedUp_) {
    compiled_ = compiledFunction(f_);
    lookedUp_ = true;
  }
  invokeFunction(f_, compiled_, frameBase, count);
  at(afterCall_);
  return callResult(cell, f_);
}

BuiltinCallNode::BuiltinCallNode(int row, const ArgumentList* arguments, uint32_t closeParen)
    : row_(row), arguments_(arguments), afterCall_(siteAfter(closeParen)) {}

TypeCode BuiltinCallNode::eval(ValueCell& cell) {
  // The row is read at the call, so functions filled in later count.
  BuiltinFunction function = builtinTable[row_].function;
  at(arguments_->nameAfter());
  if (!function) raiseError(ERR_FUNCTION_UNDEFINED);
  // The built-in sees the line it is called from.
  moveReaderAfter(arguments_->name());
  const ValueDescriptor* result;
  {
    CompiledArgumentsScope scope(*arguments_);
    result = function();
  }
  at(afterCall_);
  return loadElement(cell, result, 0);
}

BuiltinNode::BuiltinNode(uint32_t nameToken) : nameToken_(nameToken) {}

TypeCode BuiltinNode::eval(ValueCell& cell) {
  // The reader is placed first, as findBuiltin takes the name from lexer.tokenValue.
  placeReaderAfter(nameToken_);
  errorSite = nullptr;
  if (!record_) record_ = findBuiltin(lexer.tokenValue);
  return callBuiltin(cell, record_);
}

MathNode::MathNode(double (*unary)(double), double (*binary)(double, double),
                   std::vector<ArgumentPart> arguments, Site afterClose)
    : unary_(unary), binary_(binary), arguments_(std::move(arguments)), afterClose_(afterClose) {
  nonPointer = true;
}

// Evaluates one argument and converts it to the type wanted. `error` is raised when the argument
// ends before its closing token, but only after the conversion, whose own error comes first.
void computedArgument(ValueCell& value, const ArgumentPart& part, TypeCode wanted, int error) {
  TypeCode t = part.expr.eval(value);
  at(earlyEnd ? earlyEnd->at : part.closeAt);
  convertArgument(value, t, wanted);
  if (earlyEnd) closerMissing(error);
}

double MathNode::argument(const ArgumentPart& part, int error) {
  ValueCell value;
  computedArgument(value, part, TYPE_DOUBLE, error);
  return value.d;
}

TypeCode MathNode::eval(ValueCell& cell) {
  double result;
  if (unary_) {
    double x = argument(arguments_[0], ERR_PARENS_EXPECTED);
    at(afterClose_);
    result = unary_(x);
  } else {
    // The first argument must end at a comma and the second at the parenthesis, hence the two
    // errors. Separate statements fix the order of evaluation.
    double x = argument(arguments_[0], ERR_PARAMETER);
    double y = argument(arguments_[1], ERR_PARENS_EXPECTED);
    at(afterClose_);
    result = binary_(x, y);
  }
  cell = doubleCell(result);
  return TYPE_DOUBLE;
}

// --- Prefix and parentheses -------------------------------------------------------

ParenthesesNode::ParenthesesNode(ExprNode* inner) : inner_(inner) {
  isVariable = inner->isVariable;
  nonPointer = inner->nonPointer;
}

// Leaves variables.lastVariable as the inner node set it, so `(x) = 1` still has a target. An
// early end inside is an error here: `(p + 1 + 2)` with a pointer p stops at the second `+`, where
// the `)` was due.
TypeCode ParenthesesNode::eval(ValueCell& cell) {
  TypeCode t = inner_->eval(cell);
  if (earlyEnd) closerMissing(ERR_PARENS_EXPECTED);
  return t;
}

// What `parameter` means depends on the kind: the type code for CAST, the operator character for
// NEGATE, the step for STEP and the depth for DEREFERENCE; ADDRESS does not use it.
PrefixNode::PrefixNode(Kind kind, int parameter, ExprNode* operand, Site site)
    : kind_(kind), parameter_(parameter), operand_(operand), site_(site) {
  isVariable = kind == DEREFERENCE;
  switch (kind) {
    case CAST:
      nonPointer = parameter != TYPE_POINTER;
      break;
    case NEGATE:
      nonPointer = true;  // a pointer operand is an error
      break;
    case STEP:
      nonPointer = operand->nonPointer;
      break;
    default:
      break;
  }
}

bool PrefixNode::dereferencesVariable() const {
  return kind_ == DEREFERENCE && parameter_ == 1 &&
         (dynamic_cast<GlobalNode*>(operand_.node()) || dynamic_cast<LocalNode*>(operand_.node()));
}

// Returns false for a null pointer, a target that is not an int, or an int that directElement does
// not reach. It leaves the errors for these to eval, which the caller has to use next.
bool PrefixNode::readPointedInt(int32_t& v) {
  ValueDescriptor* d;
  if (!operand_.readPointer(d)) return false;
  at(site_);
  // As dereference and loadElement read an int.
  void* p;
  if (!d || d->type != TYPE_INT || !(p = directElement(d, 0, 4))) return false;
  variables.lastVariable = d;
  variables.lastIndex = 0;
  std::memcpy(&v, p, 4);
  return true;
}

TypeCode PrefixNode::eval(ValueCell& cell) {
  TypeCode t = operand_.eval(cell);
  at(site_);
  switch (kind_) {
    case CAST:
      return castValue(static_cast<TypeCode>(parameter_), t, cell);
    case NEGATE:
      return negate(t, cell, static_cast<char>(parameter_));
    case STEP:
      return prefixStep(cell, parameter_, operand_->isVariable);
    case ADDRESS:
      return addressOf(cell);
    case DEREFERENCE:
      return dereference(cell, t, parameter_);
  }
  return t;
}

// --- Binary levels -----------------------------------------------------------------

ChainNode::ChainNode(Kind kind, ExprNode* first, std::vector<ChainLink> links)
    : kind_(kind), first_(first), links_(std::move(links)), ints_(first_.mayReadInt()) {
  nonPointer = true;
  if (kind == ADDITIVE) {
    // Pointer arithmetic at any operator but the last ends the chain early.
    bool pointerBeforeLast = !first->nonPointer;
    for (size_t k = 0; k + 1 < links_.size(); ++k)
      pointerBeforeLast = pointerBeforeLast || !links_[k].operand->nonPointer;
    // With p possibly a pointer, `p + 1 + 2` may end early. `p + 1` cannot, having no operator
    // left, and neither can `1 + 2 + p`, whose pointer joins at the last operator; both may still
    // give a pointer.
    mayEndEarly = links_.size() >= 2 && pointerBeforeLast;
    nonPointer = !pointerBeforeLast && links_.back().operand->nonPointer;
  } else if (kind == INTEGER) {
    mayEndEarly = first->mayEndEarly;
    for (const ChainLink& link : links_) mayEndEarly = mayEndEarly || link.operand->mayEndEarly;
  }
}

// Combines the leading int operands and returns the first link still to be done, or the end. For
// `2 + 3 + d` with a double d it leaves int 5 in the cell and returns the link of d, which the
// caller's loop evaluates.
inline const ChainLink* ChainNode::first(ValueCell& cell, TypeCode& t) {
  int32_t v, w;
  const ChainLink* link = links_.data();
  if (!ints_) {
    t = first_.eval(cell);
    return link;
  }
  if (!first_.readIntOrEval(v, cell, t)) return link;
  // Int operands combine as the operations of each level combine ints.
  for (const ChainLink* end = linksEnd(); link != end && link->operand.readInt(w); ++link) {
    at(link->site);
    v = integerOperation(v, w, link->op);
  }
  cell = intCell(v);
  t = TYPE_INT;
  return link;
}

inline TypeCode ChainNode::evalAdditive(ValueCell& cell) {
  TypeCode t;
  const ChainLink* end = linksEnd();
  for (const ChainLink* link = first(cell, t); link != end; ++link) {
    ValueCell rhs;
    TypeCode rt = link->operand.eval(rhs);
    at(link->site);
    bool endsChain = false;
    t = additiveOperation(cell, t, rhs, rt, link->op, endsChain);
    if (endsChain) {
      // Set only when an operator is left over; after the last link the chain is simply complete.
      if (link + 1 != end) earlyEnd = &link[1].atOp;
      return t;
    }
  }
  return t;
}

TypeCode ChainNode::eval(ValueCell& cell) {
  if (kind_ == ADDITIVE) return evalAdditive(cell);
  return evalOtherLevel(cell);
}

inline TypeCode ChainNode::evalOtherLevel(ValueCell& cell) {
  TypeCode t;
  const ChainLink* end = linksEnd();
  for (const ChainLink* link = first(cell, t); link != end; ++link) {
    // Stops before the next operand is evaluated once the left side has ended early. If a right
    // operand ends early, the operation is still made with its value, and the next turn of the
    // loop returns here.
    if (earlyEnd) return t;
    ValueCell rhs;
    TypeCode rt = link->operand.eval(rhs);
    at(siteOr(link->site));
    t = binaryOperation(cell, t, rhs, rt, link->op);
  }
  return t;
}

// For POINTED and INT_CHAIN only: a node that is not POINTED is cast to ChainNode without a check.
bool Operand::readComputedInt(int32_t& v) const {
  if (kind_ == POINTED) return static_cast<PrefixNode*>(node_)->readPointedInt(v);
  return static_cast<ChainNode*>(node_)->readInt(v);
}

bool ChainNode::ofIntOperands() const {
  if (!first_.mayReadInt()) return false;
  for (const ChainLink& link : links_)
    if (!link.operand.mayReadInt()) return false;
  return true;
}

// Succeeds only if each operand can be read as an int. On false, `v` may hold a partial result,
// and the caller has to evaluate the whole chain from its start.
bool ChainNode::readInt(int32_t& v) const {
  if (!first_.readInt(v)) return false;
  int32_t w;
  for (const ChainLink *link = links_.data(), *end = linksEnd(); link != end; ++link) {
    if (!link->operand.readInt(w)) return false;
    at(link->site);
    v = integerOperation(v, w, link->op);
  }
  return true;
}

bool ChainNode::isGlobalPointerOffset() const {
  return kind_ == ADDITIVE && links_.size() == 1 && dynamic_cast<GlobalNode*>(first_.node()) &&
         !first_->nonPointer;
}

RelationalNode::RelationalNode(ExprNode* left, int op, ExprNode* right, Site site)
    : left_(left),
      op_(op),
      right_(right),
      site_(site),
      ints_(left_.mayReadInt() && right_.mayReadInt()),
      bounded_(dynamic_cast<LocalNode*>(left) && right_.isIntConstant()) {
  nonPointer = true;
  mayEndEarly = left->mayEndEarly || right->mayEndEarly;
  // The cast relies on isIntConstant, which holds only for a ConstantNode; in `i < 10` with a
  // local i the bound is 10.
  if (bounded_) bound_ = static_cast<ConstantNode*>(right)->value().i;
}

namespace {

// The chain a plain `=` stores into a variable, when it is a pointer global
// moved by one offset.
ChainNode* pointerOffsetStored(ExprNode* target, int code, ExprNode* value) {
  // `q = p + 1` with a global pointer p qualifies; `q += 1` and `q = p + 1 + 2` do not.
  if (code != '=' || !(dynamic_cast<GlobalNode*>(target) || dynamic_cast<LocalNode*>(target)))
    return nullptr;
  auto* chain = dynamic_cast<ChainNode*>(value);
  return chain && chain->isGlobalPointerOffset() ? chain : nullptr;
}

}  // namespace

// Chooses the quick ways of evalForEffect once, from the shape of the two sides. The test for
// intCompound_ relies on the compound operator codes lying in one run from OP_ADD_ASSIGN to
// OP_SHR_ASSIGN.
AssignNode::AssignNode(ExprNode* target, int code, Site atOperator, ExprNode* value, Site site)
    : target_(target),
      element_(code == '=' ? dynamic_cast<IndexNode*>(target) : nullptr),
      offset_(pointerOffsetStored(target, code, value)),
      intConstant_(Operand(value).isIntConstant()),
      intCompound_((code == '=' || (code >= OP_ADD_ASSIGN && code <= OP_SHR_ASSIGN)) &&
                   dynamic_cast<LocalNode*>(target) && Operand(value).mayReadInt()),
      code_(code),
      atOperator_(atOperator),
      value_(value),
      site_(site) {
  mayEndEarly = target->mayEndEarly || value->mayEndEarly;
}

inline TypeCode AssignNode::storePointerOffset(ValueCell& cell) {
  // Pointers read at once and an int: the target's own copy moves with no
  // value read into a cell.  Each read is repeated by the general way,
  // which reads the same again.
  ValueDescriptor* from;
  int32_t n;
  const ChainLink& link = offset_->onlyLink();
  if (target_.readPointer(from)) {
    // Saved at once, since reading the second pointer can replace lastVariable.
    ValueDescriptor* d = variables.lastVariable;
    at(atOperator_);
    if (d->count > 0 && offset_->firstOperand().readPointer(from) && link.operand.readInt(n)) {
      at(link.site);
      // Widened before the sign changes: for n = -2147483648 the negated value, 2147483648, does
      // not fit an int32_t.
      if (moveIntoOwnCopy(&d->cell, from, link.op == '-' ? -int64_t{n} : n)) {
        at(site_);
        return TYPE_POINTER;
      }
    }
  }
  return storeComputedPointerOffset(cell);
}

TypeCode AssignNode::storeComputedPointerOffset(ValueCell& cell) {
  // As operands() reads the target, and the chain its operands.
  TypeCode t = target_.eval(cell);
  at(atOperator_);
  ValueDescriptor* d = variables.lastVariable;
  int32_t index = variables.lastIndex;
  if (!d) raiseError(ERR_SYNTAX);
  const ChainLink& link = offset_->onlyLink();
  ValueCell value, rhs;
  TypeCode vt = offset_->firstOperand().eval(value);
  int32_t n;
  TypeCode rt = TYPE_INT;
  if (link.operand.readInt(n))
    rhs = intCell(n);
  else
    rt = link.operand.eval(rhs);
  at(link.site);
  // The target's own copy is moved only for a pointer and an int going into a pointer variable
  // that has its own cell. In other cases, or when moveIntoOwnCopy declines, the sum is computed
  // and stored the general way.
  if (vt == TYPE_POINTER && rt == TYPE_INT && d->type == TYPE_POINTER && d->ownCell && index == 0 &&
      d->offset == 0 && d->count > 0 &&
      moveIntoOwnCopy(&d->cell, value.target, link.op == '-' ? -int64_t{rhs.i} : rhs.i)) {
    at(site_);
    return TYPE_POINTER;
  }
  // The chain has a single link, so no operator can be left over and the flag is not looked at.
  bool endsChain = false;
  vt = additiveOperation(value, vt, rhs, rt, link.op, endsChain);
  at(site_);
  storeAssigned(d, index, code_, cell, t, value, vt);
  return d->type;
}

inline bool AssignNode::operands(ValueCell& cell, TypeCode& t, Operands& o) {
  if (element_) {
    // A plain `=` stores without the element's value before, but makes the
    // checks of reading it all the same.
    element_->locate(cell);
    checkElementRead(variables.lastVariable, variables.lastIndex);
    t = variables.lastVariable->type;
  } else {
    t = target_.eval(cell);
    if (earlyEnd) return false;
  }
  at(atOperator_);
  // Kept before the value is evaluated: in `a = b`, reading b makes b the last variable. A null
  // target raises its error before the right side is evaluated.
  o.target = variables.lastVariable;
  o.index = variables.lastIndex;
  if (!o.target) raiseError(ERR_SYNTAX);
  o.type = value_.eval(o.value);
  at(siteOr(site_));
  return true;
}

// Needs an indexed target and an int constant as the value. An int element is written straight
// into its block; for another type, such as double, the checks of a read come first and
// storeElement stores the constant.
inline TypeCode AssignNode::storeConstantElement(ValueCell& cell) {
  element_->locate(cell);
  ValueDescriptor* d = variables.lastVariable;
  int32_t index = variables.lastIndex;
  void* p;
  // An int element its block holds passes every check of the read and the
  // store.
  if (d->type == TYPE_INT && (p = directElement(d, index, 4))) {
    int32_t v = 0;
    value_.readInt(v);
    at(site_);
    std::memcpy(p, &v, 4);
    return TYPE_INT;
  }
  checkElementRead(d, index);
  at(atOperator_);
  ValueCell value;
  TypeCode type = value_.eval(value);
  at(site_);
  storeElement(d, value, type, index);
  return d->type;
}

// Returns false, with nothing stored, when the target cannot be read as an int. Past that point it
// finishes the assignment itself, even if the value is not a plain int, so the target is not read
// twice. With x at 4, `x += 3` reads 4 and 3 and stores 7.
inline bool AssignNode::combineIntLocal(ValueCell& cell) {
  int32_t a, b;
  if (!target_.readInt(a)) return false;
  ValueDescriptor* d = variables.lastVariable;
  at(atOperator_);
  if (!value_.readInt(b)) {
    // As operands() goes on after the target.
    Operands o{d, 0, {}, TYPE_INT};
    o.type = value_.eval(o.value);
    at(siteOr(site_));
    cell = intCell(a);
    storeAssigned(d, 0, code_, cell, TYPE_INT, o.value, o.type);
    return true;
  }
  at(site_);
  int32_t v = code_ == '=' ? b : integerOperation(a, b, compoundOperator(code_));
  d->cell.i = v;
  cell = intCell(v);
  return true;
}

TypeCode AssignNode::eval(ValueCell& cell) {
  TypeCode t;
  Operands o;
  if (!operands(cell, t, o)) return t;
  return assignValue(o.target, o.index, code_, cell, t, o.value, o.type);
}

// For callers that do not use the value, as the cell need not hold what was stored.
// combineIntLocal may decline, so the other ways are tried after it; the pointer and constant ways
// finish the assignment themselves.
TypeCode AssignNode::evalForEffect(ValueCell& cell) {
  if (intCompound_ && combineIntLocal(cell)) return TYPE_INT;
  if (offset_) return storePointerOffset(cell);
  if (element_ && intConstant_) return storeConstantElement(cell);
  TypeCode t;
  Operands o;
  if (!operands(cell, t, o)) return t;
  // Reading the value back cannot fail once the store succeeded.
  storeAssigned(o.target, o.index, code_, cell, t, o.value, o.type);
  return o.target->type;
}

}  // namespace kurvo
