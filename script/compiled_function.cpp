/*
 * Turns a script function's header into a list of binding steps once, then replays that list at
 * each call instead of reading the header again. compileFunction points the shared lexer at the
 * definition, lets a recorder note the steps, and passes them on with the token index of the `{`.
 * At a call, run names and converts the arguments in place, in the local list from frameBase on,
 * before it runs the body.
 */
#include "script/compiled_function.h"

#include <utility>

#include "script/calls.h"
#include "script/compile_cache.h"
#include "script/decoded_program.h"
#include "script/errors.h"
#include "script/lexer.h"

namespace kurvo {

namespace {

// Reads the header as binding does and notes each step with the reader
// position at it.
class HeaderRecorder final : public HeaderVisitor {
 public:
  void parameter(const Parameter& p) override {
    // The step's own position serves as the argument's index, which holds only while parameters
    // are reported before old-style declarations.
    steps.push_back({CompiledFunction::Step::PARAMETER, steps.size(), p.name, p.typed, p.type,
                     p.stars > 0, here()});
    ++bound_;
  }

  void oldStyle(const Parameter& p, TypeCode type) override {
    // Only the first bound_ steps are parameters, so a match at i is also argument i: after
    // parameters a and b, a declaration of b records index 1.
    for (size_t i = 0; i < bound_; ++i) {
      if (steps[i].name == p.name) {
        steps.push_back(
            {CompiledFunction::Step::OLD_STYLE, i, p.name, true, type, p.stars > 0, here()});
        return;
      }
    }
    // An unknown name is no error yet: bindSteps raises it when a call reaches this step.
    steps.push_back({CompiledFunction::Step::NOT_BOUND, 0, p.name, true, type, false, here()});
  }

  std::vector<CompiledFunction::Step> steps;

 private:
  static Site here() { return {lexer.line, lexer.pos}; }
  size_t bound_ = 0;
};

}  // namespace

CompiledFunction::CompiledFunction(std::vector<Step> steps, uint32_t brace, bool entersLine)
    : steps_(std::move(steps)), body_({brace, true}), entersLine_(entersLine) {
  parametersOnly_ = true;
  for (size_t i = 0; i < steps_.size(); ++i)
    parametersOnly_ = parametersOnly_ && steps_[i].kind == Step::PARAMETER && steps_[i].index == i;
}

void CompiledFunction::bindSteps(size_t frameBase, size_t argumentCount) const {
  for (const Step& s : steps_) {
    at(s.site);
    switch (s.kind) {
      case Step::PARAMETER: {
        // Checked step by step, so a failing conversion of an earlier argument is reported before
        // a missing later one.
        if (s.index >= argumentCount) raiseError(ERR_PARAMETER);
        Entry& arg = variables.locals.at(frameBase + s.index);
        arg.name = s.name;
        declareParameter(arg.value, s.typed, s.type, s.pointer);
        break;
      }
      case Step::OLD_STYLE:
        declareParameter(variables.locals.at(frameBase + s.index).value, true, s.type, s.pointer);
        break;
      case Step::NOT_BOUND:
        raiseError(ERR_PARAMETER);
    }
  }
}

void CompiledFunction::convertAt(const Step& s, ValueDescriptor& arg) const {
  at(s.site);
  convertParameter(arg, s.typed, s.type, s.pointer);
}

[[gnu::always_inline]] inline void CompiledFunction::bind(size_t frameBase,
                                                          size_t argumentCount) const {
  const Step* s = steps_.data();
  const Step* end = s + steps_.size();
  // Surplus arguments do not matter here: with two steps and three arguments, the third is left
  // untouched.
  if (parametersOnly_ && argumentCount >= steps_.size()) {
    // Every parameter has its argument: only a conversion can fail.
    for (size_t i = frameBase; s != end; ++s, ++i) {
      Entry& arg = variables.locals.at(i);
      arg.name = s->name;
      // A pointer parameter is converted even when the types match; an untyped plain one keeps its
      // argument's type.
      if (s->pointer || (s->typed && arg.value.type != s->type)) convertAt(*s, arg.value);
    }
  } else {
    bindSteps(frameBase, argumentCount);
  }
  // The names were written in place, and a LocalNode trusts the local it found until the list's
  // version changes.
  variables.locals.touch();
}

void CompiledFunction::run(size_t frameBase, size_t argumentCount) const {
  runCompiled([&] {
    bind(frameBase, argumentCount);
    if (entersLine_) enterLaterLine();
    body_.run(CONTEXT_BODY);
    return 0;
  });
}

CompiledFunction* compileFunction(const FunctionRecord* f) {
  ReaderSnapshot snapshot;
  lexer.line = f->definitionLine;
  lexer.pos = f->definitionPos;
  HeaderRecorder recorder;
  try {
    readFunctionHeader(recorder);
  } catch (const ScriptError&) {
    return nullptr;
  }
  uint32_t brace = lastDecodedToken();
  const DecodedProgram& program = decodedProgram();
  if (brace >= program.tokens.size() || program.tokens[brace].kind != TK_BRACE) return nullptr;
  bool entersLine = program.lines[program.tokens[brace].line].record != f->definitionLine;
  return makeNode<CompiledFunction>(std::move(recorder.steps), brace, entersLine);
}

}  // namespace kurvo
