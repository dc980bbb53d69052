// The statement executor and the calls of script functions.
#pragma once

#include "script/interpreter.h"

namespace kurvo {

int runStatements(int context);
void skipStatement(bool isBlock);
bool peekBlock();

}  // namespace kurvo
