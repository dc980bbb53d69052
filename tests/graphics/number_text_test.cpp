// Numbers in PostScript text: byte for byte what C's "%g" writes.
#include "graphics/backend/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace kurvo {
namespace {

// The result of putNumber bounds the string, so the text needs no terminating NUL. 32 bytes are
// ample: the longest "%g" text of a double, such as -1.23457e-308, has 13 characters.
std::string written(double v) {
  char text[32];
  return std::string(text, putNumber(text, v));
}

std::string printed(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// The values sit where "%g" changes form or rounds. 0.0001 is still written plainly, while
// 9.99999e-5 takes an exponent. 999999.4 rounds to 999999, but 999999.5 is an exact tie that
// rounds up to seven digits and so becomes 1e+06. Zero keeps its sign, and infinities and NaN must
// match the C library's spelling as well.
TEST(NumberText, EdgesAreWrittenAsPrintfWritesThem) {
  const double inf = std::numeric_limits<double>::infinity();
  const double cases[] = {0,
                          -0.0,
                          1,
                          -1,
                          0.5,
                          0.15,
                          2.5,
                          100,
                          100.024,
                          101.8,
                          1e-5,
                          9.99999e-5,
                          9.999995e-5,
                          0.0001,
                          0.00015,
                          0.000123456789,
                          999999.4,
                          999999.5,
                          1e6,
                          -999999.5,
                          123456.5,
                          12345.65,
                          1.000005,
                          9.999995,
                          99999.95,
                          5e-324,
                          1e300,
                          -1e-300,
                          inf,
                          -inf,
                          std::nan(""),
                          0.1 + 0.2,
                          1.0 / 3,
                          2.0 / 3 * 1e5,
                          4194304.5,
                          21.5};
  for (double v : cases) EXPECT_EQ(written(v), printed(v)) << v;
}

TEST(NumberText, RandomValuesAreWrittenAsPrintfWritesThem) {
  // The fixed seed gives the same values on each run with a given standard library, so a mismatch
  // can be reproduced.
  std::mt19937_64 random(19);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-8, 8);
  std::uniform_int_distribution<int64_t> thousandths(-2000000000, 2000000000);
  for (int i = 0; i < 200000; ++i) {
    // Any magnitude, and sums of thousandths as device coordinates are,
    // which often lie near a half of the sixth digit.
    double v = i % 2 ? mantissa(random) * std::pow(10.0, exponent(random))
                     : double(thousandths(random)) / 1000 / std::pow(10.0, i % 7);
    // ASSERT ends the test at the first mismatch; EXPECT could report up to 200000 of them.
    ASSERT_EQ(written(v), printed(v)) << v;
  }
}

}  // namespace
}  // namespace kurvo
