// The EPS page body held in memory and spilled into a temporary file.
#include "plotwindow/eps_body.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kurvo {
namespace {

// The bytes copyTo writes.
std::string copied(EpsBody& body) {
  FILE* out = std::tmpfile();
  EXPECT_TRUE(out);
  EXPECT_TRUE(body.copyTo(out));
  std::string text(size_t(std::ftell(out)), '\0');
  std::rewind(out);
  EXPECT_EQ(std::fread(text.data(), 1, text.size(), out), text.size());
  std::fclose(out);
  return text;
}

// Lines that go over the bound now and then, longer than the bound too.
TEST(EpsBody, GivesTheLinesInOrderWhereverTheyAreHeld) {
  std::vector<std::string> lines;
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    lines.push_back(std::to_string(i * 7) + (i % 97 == 0 ? std::string(300, 'x') : " l"));
    expected += lines.back() + "\n";
  }
  lines.push_back("");
  expected += "\n";
  struct Case {
    size_t bound, chunk;
  } cases[] = {{0, 16},
               {1, 100},
               {64, 16},
               {1000, 100},
               {5000, 64},
               {1 << 20, 100},
               {EpsBody::kMemoryBound, EpsBody::kChunkBytes}};
  for (const Case& c : cases) {
    EpsBody body(c.bound, c.chunk);
    for (const std::string& line : lines) ASSERT_TRUE(body.appendLine(line)) << c.bound;
    EXPECT_EQ(copied(body), expected) << c.bound << " " << c.chunk;
    // Copied again, it gives the same bytes.
    EXPECT_EQ(copied(body), expected) << c.bound << " " << c.chunk;
  }
}

TEST(EpsBody, AnEmptyBodyCopiesNothing) {
  for (size_t bound : {size_t(0), EpsBody::kMemoryBound}) {
    EpsBody body(bound, 16);
    EXPECT_EQ(copied(body), "");
  }
}

}  // namespace
}  // namespace kurvo
