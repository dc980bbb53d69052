// Numbers in the text of PostScript files: as C's "%g" writes them (six
// significant digits, trailing zeros dropped), the same bytes in every
// locale.
#pragma once

namespace kurvo {

// Writes `v` at `at`, which has room for 16 characters; returns the end.
char* putNumber(char* at, double v);

}  // namespace kurvo
