// A script function compiled for its calls: its header read once into the
// steps that bind the arguments, and its body compiled.  Used while no line
// of the program is a breakpoint.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "script/compiled_nodes.h"
#include "script/compiled_statements.h"
#include "script/values.h"

namespace kurvo {

class CompiledFunction final : public CompiledNode {
 public:
  // One thing the header asks of the arguments, in the header's order, with
  // the reader position the token reader would report its error at.
  struct Step {
    enum Kind { PARAMETER, OLD_STYLE, NOT_BOUND } kind;
    size_t index;  // of the argument
    int32_t name;
    bool typed;
    TypeCode type;
    bool pointer;
    Site site;
  };

  CompiledFunction(std::vector<Step> steps, uint32_t brace, bool entersLine);

  // Binds the arguments above `frameBase` and runs the body, as the
  // activation's reading of the header and runStatements would.
  void run(size_t frameBase, size_t argumentCount) const;

 private:
  // Defined, and used, in compiled_function.cpp only.
  inline void bind(size_t frameBase, size_t argumentCount) const;
  // Binds step by step, with every check.
  [[gnu::noinline]] void bindSteps(size_t frameBase, size_t argumentCount) const;
  // Gives an argument the type its parameter declares.
  [[gnu::noinline]] void convertAt(const Step& s, ValueDescriptor& arg) const;

  std::vector<Step> steps_;
  Body body_;
  bool entersLine_;      // the `{` stands on a later line than the name
  bool parametersOnly_;  // the steps are the parameters in order, no old-style ones
};

// Reads the header of `f` once; null when it is not compiled.
CompiledFunction* compileFunction(const FunctionRecord* f);

}  // namespace kurvo
