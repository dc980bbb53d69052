#include "support/constants_prelude.h"

#include <cstdio>
#include <sstream>

#include "support/run_program.h"

namespace kurvo::test {

const std::string& constantsPrelude() {
  static const std::string prelude = [] {
    // Every integer constant of the constants include file, as globals on
    // one line (the preprocessor's #include is not needed for them).
    std::istringstream in(readFile(KURVO_SOURCE_DIR "/data/kurvo.h"));
    std::string line, out;
    while (std::getline(in, line)) {
      char name[64];
      int value;
      char rest;
      if (std::sscanf(line.c_str(), "#define %63s %d%c", name, &value, &rest) == 2)
        out += std::string(out.empty() ? "int " : ", ") + name + " = " + std::to_string(value);
    }
    return out + ";";
  }();
  return prelude;
}

}  // namespace kurvo::test
