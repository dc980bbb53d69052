// Plot symbols placed one at a time: placeSymbol and the built-in symbol.
#pragma once

namespace kurvo {

// Appends the symbol `code` at (x, y) to the current path, turned to
// `angle` degrees and, when `scaled`, sized by symmult; codes above 14 make
// nothing.
void placeSymbol(double x, double y, int code, double angle, bool scaled);

void registerSymbolBuiltins();

}  // namespace kurvo
