// Decimal numbers in the program's own texts (options, settings, messages),
// read and written the same way whatever the locale.
#pragma once

#include <cstdint>

namespace kurvo {

// Reads a number from the start of `text`: white space skipped, an optional
// sign, decimal digits, stopping at the first character that cannot continue
// it; clamped to low..high.  False (and `value` untouched) when the text does
// not start with a number.
bool scanDecimal(const char* text, int64_t low, int64_t high, int64_t& value);

// `value` in decimal into `out` (at least 21 characters), NUL-terminated.
void formatDecimal(int64_t value, char* out);

}  // namespace kurvo
