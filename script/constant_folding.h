// Integer constant folding for macro replacements.
#pragma once

#include <string>

namespace kurvo {

// `text` with every integer constant expression (integer constants joined by
// + - * / %, with parentheses and signs) replaced by its value in decimal,
// computed like the script's 32-bit integers.  Operator precedence decides
// what is constant: in `x*2+3` nothing is, in `x+2*3` the product is.  A part
// that divides by zero is left as written, its constant parts folded.
std::string foldConstants(const std::string& text);

}  // namespace kurvo
