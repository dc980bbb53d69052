// The option and keyword constants of the constants file as script globals,
// for runs that have no constants file to include.
#pragma once

#include <string>

namespace kurvo::test {

// Every integer constant of data/kurvo.h as one line of global declarations.
const std::string& constantsPrelude();

}  // namespace kurvo::test
