// Locale-free decimal numbers.
#include "text/decimal.h"

#include <algorithm>
#include <charconv>

namespace kurvo {

bool scanDecimal(const char* text, int64_t low, int64_t high, int64_t& value) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (*p < '0' || *p > '9') return false;
  constexpr int64_t kCeiling = INT64_MAX / 10 - 10;
  int64_t magnitude = 0;
  for (; *p >= '0' && *p <= '9'; ++p) magnitude = std::min(magnitude * 10 + (*p - '0'), kCeiling);
  value = std::clamp(negative ? -magnitude : magnitude, low, high);
  return true;
}

void formatDecimal(int64_t value, char* out) {
  auto end = std::to_chars(out, out + 20, value).ptr;
  *end = '\0';
}

}  // namespace kurvo
