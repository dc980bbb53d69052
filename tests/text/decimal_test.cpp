// Decimal numbers read from the program's texts.
#include "text/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Numbers beyond the 64-bit range are read as its ends, never wrapped.
TEST(ScanDecimal, ReadsTheWholeRangeAndSaturatesBeyondIt) {
  struct Case {
    const char* text;
    int64_t value;
  };
  const Case cases[] = {
      {"  42x", 42},
      {"-17", -17},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775806", INT64_MAX - 1},
      {"99999999999999999999999", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"-9223372036854775807", INT64_MIN + 1},
      {"-99999999999999999999999", INT64_MIN},
  };
  for (const Case& c : cases) {
    int64_t value = 0;
    EXPECT_TRUE(kurvo::scanDecimal(c.text, INT64_MIN, INT64_MAX, value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  int64_t untouched = 5;
  EXPECT_FALSE(kurvo::scanDecimal("x1", INT64_MIN, INT64_MAX, untouched));
  EXPECT_EQ(untouched, 5);
  int64_t clamped = 0;
  kurvo::scanDecimal("99999999999999999999", -10, 10, clamped);
  EXPECT_EQ(clamped, 10);
}

}  // namespace
