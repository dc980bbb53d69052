// Locale-free decimal numbers.
#include "text/decimal.h"

#include <algorithm>
#include <charconv>

namespace kurvo {

// Converts decimal text to 64-bit numbers and back, saturating rather than overflowing on overlong
// input.
bool scanDecimal(const char* text, int64_t low, int64_t high, int64_t& value) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  // The magnitude saturates at 2^63, which only INT64_MIN reaches.
  constexpr uint64_t kCeiling = uint64_t{1} << 63;
  uint64_t magnitude = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    uint64_t digit = static_cast<uint64_t>(*p - '0');
    // The division test comes first, so the multiplication cannot wrap 64 bits.
    magnitude = magnitude > kCeiling / 10 ? kCeiling : std::min(magnitude * 10 + digit, kCeiling);
  }
  // INT64_MIN has no positive counterpart to negate, so it is named directly.
  int64_t signedValue = negative
                            ? (magnitude == kCeiling ? INT64_MIN : -static_cast<int64_t>(magnitude))
                            : static_cast<int64_t>(std::min(magnitude, kCeiling - 1));
  value = std::clamp(signedValue, low, high);
  return true;
}

void formatDecimal(int64_t value, char* out) {
  // The longest value, INT64_MIN, fills exactly 20 characters, leaving out[20] for the NUL.
  auto end = std::to_chars(out, out + 20, value).ptr;
  *end = '\0';
}

}  // namespace kurvo
