#include "graphics/backend/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kurvo {

namespace {

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr double kTenths[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5};
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal exponent of `a` (1e-5 <= a < 1e7), perhaps one off where `a`
// lies next to a power of ten (sixDigits puts that right).
int exponentOf(double a) {
  int x = 0;
  if (a >= 1) {
    while (a >= kPowersOfTen[x + 1]) ++x;
  } else {
    while (x > -5 && a < kTenths[-x]) --x;
  }
  return x;
}

// The six digits of `a` at decimal exponent `x` (a = r * 10^(x-5)), when
// the rounding of `a` to them is certain and `x` is the exponent "%g"
// writes without an exponent part (-4 to 5); false otherwise.
bool sixDigits(double a, int& x, uint32_t& r) {
  for (int tries = 0; tries < 2; ++tries) {
    if (x < -4 || x > 5) return false;
    double scaled = a * kPowersOfTen[5 - x];  // one rounding: the power is exact
    double whole = std::floor(scaled);
    double fraction = scaled - whole;
    // Near a half the product's rounding might decide: leave it to the
    // exact conversion.
    if (std::fabs(fraction - 0.5) < 1e-6) return false;
    r = static_cast<uint32_t>(whole) + (fraction > 0.5 ? 1 : 0);
    if (r >= 1000000)
      ++x;
    else if (r < 100000)
      --x;
    else
      return true;
  }
  return false;
}

}  // namespace

char* putNumber(char* at, double v) {
  double a = std::fabs(v);
  int x = 0;
  uint32_t r = 0;
  // Finite, not zero, and within the range written without an exponent.
  if (!(a >= 1e-5 && a < 1e7) || !sixDigits(a, x = exponentOf(a), r))
    return std::to_chars(at, at + 16, v, std::chars_format::general, 6).ptr;
  // The six digits, then room for the word-wide copies below.
  char digits[16] = {};
  const uint32_t pairs[3] = {r / 10000, r / 100 % 100, r % 100};
  for (int k = 0; k < 3; ++k) std::memcpy(digits + 2 * k, kDigitPairs + 2 * pairs[k], 2);
  int count = 6;  // without the trailing zeros after the point
  while (count > x + 1 && count > 0 && digits[count - 1] == '0') --count;
  if (v < 0) *at++ = '-';
  if (x < 0) {
    *at++ = '0';
    *at++ = '.';
    for (int k = x + 1; k < 0; ++k) *at++ = '0';
    for (int k = 0; k < count; ++k) *at++ = digits[k];
    return at;
  }
  // Whole words: what they copy beyond the digits wanted lies within the
  // room of 16 characters and is left behind the end.
  std::memcpy(at, digits, 8);
  at += x + 1;
  if (count > x + 1) {
    *at++ = '.';
    std::memcpy(at, digits + x + 1, 8);
    at += count - (x + 1);
  }
  return at;
}

}  // namespace kurvo
