// Storage a run gives back while it goes on: the locals of a block go when
// the block ends, a function's arrays when it returns, a freed block at once;
// pointers left behind find the storage gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/builtin_table.h"
#include "script/builtins.h"
#include "script/compile_cache.h"
#include "script/errors.h"
#include "script/values.h"
#include "support/script_runner.h"

namespace kurvo {
namespace {

using test::globalValue;
using test::runScriptText;

// `whereis(0)` in the scripts below gives the height of the local list,
// `whereis(1)` the number of run-time descriptors in use, `whereis(2)` the
// number of temporaries, `whereis(3)` the number of run-time block headers.
ValueDescriptor* storageInUse() {
  double what = fetchDouble(ARG_ONLY);
  size_t n = what == 0   ? variables.locals.top()
             : what == 1 ? variables.allocations.descriptorsInUse()
             : what == 2 ? variables.temporaries.size()
                         : variables.allocations.blockHeaders();
  return makeIntResult(static_cast<int32_t>(n));
}

// Runs every case with the compiled statements and with the token reader.
class RunStorage : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    row_ = builtinIndex("whereis");
    ASSERT_GE(row_, 0);
    saved_ = builtinTable[row_].function;
    builtinTable[row_].function = storageInUse;
    setCompiledExecution(GetParam());
  }
  void TearDown() override {
    builtinTable[row_].function = saved_;
    setCompiledExecution(true);
  }

 private:
  int row_ = -1;
  BuiltinFunction saved_ = nullptr;
};

std::string program(const char* globals, const char* body) {
  return std::string("int r, first, last, n;\n") + globals + "\nmain()\n{\n  int i, s;\n" + body +
         "\n}\n";
}

// Loops whose bodies declare locals, measured in their first and last pass
// (`first` and `last`): the local list is as high in both.
TEST_P(RunStorage, LoopBodiesDeclaringLocalsKeepTheLocalListFlat) {
  const char* bodies[] = {
      "for (i = 0; i < 300; i++) { int k; double h[4]; k = i;\n"
      "  if (i == 0) first = whereis(0); if (i == 299) last = whereis(0); }",
      "i = 0; while (i < 300) { int k, *p; { int j; j = i; } i++;\n"
      "  if (i == 1) first = whereis(0); if (i == 300) last = whereis(0); }",
      "for (i = 0; i < 300; i++) { int k; if (i == 0) first = whereis(0);\n"
      "  { double t[3]; if (i % 2) continue; } if (i == 298) last = whereis(0); }",
      "for (i = 0; i < 300; i++) { for (n = 0; n < 3; n++) { int k; if (n == 1) break; }\n"
      "  int z; if (i == 0) first = whereis(0); if (i == 299) last = whereis(0); }",
      "for (i = 0; i < 300; i++) { switch (i % 3) { case 0: { int a[2]; } case 1: ; }\n"
      "  int z; if (i == 0) first = whereis(0); if (i == 299) last = whereis(0); }",
  };
  for (const char* body : bodies) {
    std::string source = program("", body);
    ASSERT_EQ(runScriptText(source), 0) << source;
    EXPECT_GT(globalValue("first"), 0) << source;
    EXPECT_EQ(globalValue("first"), globalValue("last")) << source;
  }
}

TEST_P(RunStorage, CallsDeclaringArraysKeepTheLocalListFlat) {
  std::string source =
      "int r, first, last;\n"
      "int f(int n) { double buf[1000]; int *p; buf[999] = n; if (n > 0) { int t[2]; }\n"
      "  return buf[999]; }\n"
      "main() { int i; for (i = 0; i < 200; i++) { r = f(i);\n"
      "  if (i == 0) first = whereis(0); if (i == 199) last = whereis(0); } }\n";
  ASSERT_EQ(runScriptText(source), 0);
  EXPECT_EQ(globalValue("r"), 199);
  EXPECT_EQ(globalValue("first"), globalValue("last"));
}

struct ValueCase {
  const char* globals;
  const char* body;
  double expected;  // r
};

struct ErrorCase {
  const char* globals;
  const char* body;
  int code;
};

// Pointer stores in a loop, measured in their second and last pass: no
// descriptors pile up.
TEST_P(RunStorage, StoredPointerArithmeticKeepsNoGrowingStorage) {
  const char* globals =
      "int a[8]; int *p, *e[2];\n"
      "int at(int *q) { int *t; t = q + 1; t = t + 1; return *t; }\n"
      "int *moved(int *q) { return q + 1; }";
  const char* bodies[] = {
      "for (i = 0; i < 300; i++) { p = a + (i % 6);\n"
      "  if (i == 1) first = whereis(1); if (i == 299) last = whereis(1); }",
      "for (i = 0; i < 300; i++) { int *q; q = a + 1; q = q + i % 3; e[i % 2] = q + 1;\n"
      "  if (i == 1) first = whereis(1); if (i == 299) last = whereis(1); }",
      "for (i = 0; i < 300; i++) { s = s + at(a + i % 5);\n"
      "  if (i == 1) first = whereis(1); if (i == 299) last = whereis(1); }",
      "for (i = 0; i < 300; i++) { int *w; w = moved(a + i % 5); s = s + *w;\n"
      "  if (i == 1) first = whereis(1); if (i == 299) last = whereis(1); }",
  };
  for (const char* body : bodies) {
    std::string source = program(globals, body);
    ASSERT_EQ(runScriptText(source), 0) << source;
    EXPECT_EQ(globalValue("first"), globalValue("last")) << source;
  }
}

// Blocks freed or gone with their activation, and pointer slots given
// another value, give their storage back: a loop of them holds as many
// blocks (`first`, `last`) and descriptors (`n`, `r`) in its last pass as in
// its second.
TEST_P(RunStorage, LoopsOfAllocationsAndPointerStoresKeepNoGrowingStorage) {
  const char* globals =
      "int a[8], b[8]; char *m; int *p, *q;\n"
      "int f(int k) { double buf[100]; buf[k] = k; return buf[k]; }\n"
      "int *moved(int *t) { return t + 1; }\n"
      "int second(int *t) { t++; return *t; }";
  const char* bodies[] = {
      "for (i = 0; i < 300; i++) { m = malloc(16); m[i % 16] = i; s = s + m[i % 16]; free(m);\n",
      "for (i = 0; i < 300; i++) { m = malloc(i % 3 + 1); q = a + 1; free(m);\n",
      "for (i = 0; i < 300; i++) { s = s + f(i % 100);\n",
      "for (i = 0; i < 300; i++) { int c[3]; char *t; t = malloc(4); c[0] = i; free(t);\n",
      "for (i = 0; i < 300; i++) { p = a + i % 3; p = b; q = moved(p); q = p;\n",
      "for (i = 0; i < 300; i++) { p = a + i % 3; p = p; q = a + 1; q = q; q = q + 1;\n",
      "for (i = 0; i < 300; i++) { p = a; p++; p += 2; q = p; q--; s = s + *q + second(q);\n",
      "for (i = 0; i < 300; i++) { int *t; t = b; t++; q = t; t -= 1; s = s + *t + *q;\n",
  };
  for (const char* body : bodies) {
    std::string source = program(
        globals, (std::string(body) + "  if (i == 1) { first = whereis(3); n = whereis(1); }\n"
                                      "  if (i == 299) { last = whereis(3); r = whereis(1); } }")
                     .c_str());
    ASSERT_EQ(runScriptText(source), 0) << source;
    EXPECT_EQ(globalValue("first"), globalValue("last")) << source;
    EXPECT_EQ(globalValue("n"), globalValue("r")) << source;
  }
}

// A block allocated where one was freed does not become the old pointers':
// they find their block freed and keep their value.
TEST_P(RunStorage, PointersToAFreedBlockStayApartFromTheNextBlock) {
  const char* globals = "char *p, *q; f() { int b[4]; free(b); }";
  const ValueCase values[] = {
      {globals, "f(); p = malloc(4); q = malloc(4); p[0] = 1; q[0] = 2; r = p[0] * 10 + q[0];", 12},
      {globals, "p = malloc(4); q = p; free(p); p = malloc(4); p[0] = 7; r = q[0] * 10 + p[0];", 7},
      {globals, "p = malloc(4); q = p; n = q; free(p); p = malloc(4); r = q == n;", 1},
      {globals, "p = malloc(4); q = p; n = q; free(p); p = malloc(400); r = q == n;", 1},
  };
  for (const ValueCase& c : values) {
    std::string source = program(c.globals, c.body);
    ASSERT_EQ(runScriptText(source), 0) << source;
    EXPECT_EQ(globalValue("r"), c.expected) << source;
  }
  const ErrorCase errors[] = {
      {globals, "p = malloc(4); q = p; free(p); p = malloc(4); q[0] = 1;", ERR_NULL_POINTER},
      {globals, "p = malloc(4); q = p; free(p); p = malloc(4); free(q);", ERR_PARAMETER},
  };
  for (const ErrorCase& c : errors) {
    std::string source = program(c.globals, c.body);
    EXPECT_EQ(runScriptText(source), c.code) << source;
  }
}

// A condition in a function called in the middle of a statement leaves the
// statement's pointer temporaries alone (an address computed before the
// call is used after it), and temporaries do not pile up in a loop.
TEST_P(RunStorage, ConditionsKeepTheTemporariesOfTheStatementAroundThem) {
  const char* callees[] = {
      "int zork() { if (1) return 1; return 0; }",
      "int zork() { int k; while (k < 1) k++; return k; }",
      "int zork() { int k; for (k = 0; k < 1; k++) ; return k; }",
      "int zork() { int k; do k++; while (k < 1); return k; }",
      "int zork() { switch (1) { case 1: return 1; } return 0; }",
      "int zork() { int *q = a + 1; return q - a; }",
  };
  for (const char* callee : callees) {
    std::string source = program(
        (std::string("int a[40];\n") + callee).c_str(),
        "r = *(a+1) + *(a+2) + *(a+3) + *(a+4) + *(a+5) + *(a+6) + *(a+7) + *(a+8) + *(a+9) + "
        "*(a+10) + *(a+11) + ((a + 12) - (a + zork()));\n"
        "for (i = 0; i < 300; i++) { int *q = a + 1; s = s + zork();\n"
        "  if (q + i % 2) n++; if (i == 1) first = whereis(2); if (i == 299) last = whereis(2); }");
    ASSERT_EQ(runScriptText(source), 0) << source;
    EXPECT_EQ(globalValue("r"), 11) << source;
    EXPECT_EQ(globalValue("first"), globalValue("last")) << source;
  }
}

// A pointer value handed on keeps pointing where it did when the slot it
// came from is given another.
TEST_P(RunStorage, PointersHandedOnKeepTheirTargets) {
  const char* globals =
      "int a[5] = {10, 11, 12, 13, 14}; int *p, *q, *keep, *e[2];\n"
      "hold(int *t) { keep = t; }\n"
      "int *third() { int *t; t = a + 2; return t; }\n"
      "int *same(int *t) { return t; }";
  const ValueCase cases[] = {
      {globals, "p = a + 1; q = p; p = a + 2; r = *q * 100 + *p;", 1112},
      {globals, "p = a + 1; hold(p); p = a + 3; r = *keep * 100 + *p;", 1113},
      {globals, "hold(a + 1); p = a + 3; q = a + 4; r = *keep;", 11},
      {globals, "p = third(); q = a + 4; keep = a + 3; r = *p * 100 + *q;", 1214},
      {globals, "p = a + 1; q = same(p); p = a + 4; r = *q * 100 + *p;", 1114},
      {globals, "e[0] = a + 1; e[1] = e[0]; e[0] = a + 2; r = *e[1] * 100 + *e[0];", 1112},
      {globals, "p = a + 1; q = p + 1; p = q + 2; r = *q * 100 + *p;", 1214},
      {globals, "p = a + 1; p++; q = p; p = a; r = *q * 100 + *p;", 1210},
  };
  for (const ValueCase& c : cases) {
    std::string source = program(c.globals, c.body);
    ASSERT_EQ(runScriptText(source), 0) << source;
    EXPECT_EQ(globalValue("r"), c.expected) << source;
  }
}

TEST_P(RunStorage, BlockLocalsAreFreshAndGoWithTheirBlock) {
  const ValueCase cases[] = {
      {"", "int k; k = 1; { int k; k = 5; r = k; } r = r * 10 + k;", 51},
      {"", "for (i = 0; i < 3; i++) { int t; r = r + t; t = 9; }", 0},
      {"", "for (i = 0; i < 3; i++) { int t[2]; r = r + t[1]; t[1] = 7; }", 0},
      {"", "for (i = 0; i < 10; i++) { int k; double h; k = i; h = k * 0.5; r = r + h * 2; }", 45},
      {"", "for (i = 0; i < 4; i++) { int k; k = i; { int j; j = k * 2; s = s + j; } } r = s;", 12},
      {"", "switch (1) { case 1: { int z; z = 3; r = z; } }", 3},
      {"", "for (i = 0; i < 3; i++) { r = r + i; { int i; i = 7; r = r + i; } }", 24},
      {"int g(int n) { { int a[3]; a[2] = n; if (n) return a[2] + g(n - 1); } return 0; }",
       "r = g(4);", 10},
      {"", "for (i = 0; i < 5; i++) { int k; k = i; if (k == 3) break; } r = i;", 3},
  };
  for (const ValueCase& c : cases) {
    std::string source = program(c.globals, c.body);
    ASSERT_EQ(runScriptText(source), 0) << source;
    EXPECT_EQ(globalValue("r"), c.expected) << source;
  }
}

TEST_P(RunStorage, StorageThatIsGoneIsReportedWhenUsed) {
  const ErrorCase cases[] = {
      // A block's local is not seen after the block.
      {"", "{ int k; k = 1; } k = 2;", ERR_NOT_VARIABLE},
      {"", "for (i = 0; i < 2; i++) { int k; } r = k;", ERR_NOT_VARIABLE},
      // A function's array goes when the function returns, also through a
      // pointer into its middle.
      {"int *keep; f() { int buf[4]; keep = buf; }", "f(); keep[0] = 1;", ERR_NULL_POINTER},
      {"int *keep; f() { int buf[4]; keep = buf + 1; }", "f(); keep[0] = 1;", ERR_NULL_POINTER},
      {"int *f() { int buf[4]; return buf; }", "int *p; p = f(); p[1] = 1;", ERR_NULL_POINTER},
      {"int *keep;", "{ int b[2]; keep = b; } keep[0] = 1;", ERR_NULL_POINTER},
      // `free` of what it cannot free, twice, and use after it.
      {"char *p;", "p = malloc(4); free(p); free(p);", ERR_PARAMETER},
      {"char *p;", "p = malloc(4); free(p + 1);", ERR_PARAMETER},
      {"char *p;", "p = \"text\"; free(p);", ERR_PARAMETER},
      {"char *p;", "p = malloc(4); free(p); p[0] = 1;", ERR_NULL_POINTER},
  };
  for (const ErrorCase& c : cases) {
    std::string source = program(c.globals, c.body);
    EXPECT_EQ(runScriptText(source), c.code) << source;
  }
}

TEST_P(RunStorage, FreeingOneBlockLeavesTheOthers) {
  std::string source = program("char *a, *b, *c;",
                               "for (i = 0; i < 2000; i++) { a = malloc(8); free(a); }\n"
                               "a = malloc(8); b = malloc(8); c = malloc(8); b[7] = 5; c[0] = 6;\n"
                               "free(a); free(c); r = b[7]; b[0] = 1; free(b);");
  ASSERT_EQ(runScriptText(source), 0);
  EXPECT_EQ(globalValue("r"), 5);
}

INSTANTIATE_TEST_SUITE_P(CompiledAndRead, RunStorage, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Compiled" : "TokenReader";
                         });

}  // namespace
}  // namespace kurvo
