// The built-ins that mirror the C library: mathematics, strings, memory,
// output and exit.
#pragma once

#include <string>
#include <string_view>

namespace kurvo {

// Fills the C library's rows of the built-in table.
void registerCLibraryBuiltins();

// The text of printf and sprintf: formats `format` with the argument
// expressions that follow in the token stream, up to and including the
// closing `)`.  `%%` is a per cent sign; every other conversion takes one
// argument and accepts flags, a width, a precision and a letter that fits
// the argument's type (error 20 otherwise).  Each conversion gives at most
// 79 characters and the whole text at most 255.
void formatArgs(std::string& out, std::string_view format);

}  // namespace kurvo
