// malloc and free in compiled expressions: the argument is evaluated here
// and the storage given or released as the built-ins do (clibrary.h).
#pragma once

#include "script/clibrary.h"
#include "script/compiled_expressions.h"

namespace kurvo {

class MemoryNode final : public ExprNode {
 public:
  MemoryNode(MemoryBuiltin kind, ArgumentPart argument, Site afterClose);
  TypeCode eval(ValueCell& cell) override;

 private:
  MemoryBuiltin kind_;
  ArgumentPart argument_;
  Site afterClose_;
};

}  // namespace kurvo
