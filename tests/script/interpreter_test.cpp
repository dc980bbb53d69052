// Scripts run through the interpreter: values, expressions, statements and
// calls, checked by the globals they leave behind or the error they raise.
#include "script/interpreter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "script/errors.h"
#include "support/script_runner.h"

namespace kurvo {
namespace {

using test::globalValue;
using test::runScriptText;

// Runs short scripts through the interpreter and judges them by what is left afterwards: the code
// runScriptText returns, with 0 for success, and globals read back with globalValue. A value case
// supplies declarations and a body, which the test wraps in a main function that has to leave its
// result in the global r. An error case supplies a whole program and the code it must raise. The
// single tests at the end cover what a table row cannot show well, such as recursion, the storage
// behind strings and pointers, and the nesting limit. Globals are read after the run has ended, so
// they have to outlive it.
struct ValueCase {
  const char* globals;  // declarations before main
  const char* body;     // main's body
  double expected;      // value of the global r
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ValueCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.globals << " | " << c.body; }

class ScriptValue : public testing::TestWithParam<ValueCase> {};

// Builds one program from the case. With "int r;" and "r = 7 / 2;" the source becomes "int r;",
// "main()", "{", "r = 7 / 2;" and "}" on lines of their own.
TEST_P(ScriptValue, LeavesExpectedResult) {
  const ValueCase& c = GetParam();
  std::string source = std::string(c.globals) + "\nmain()\n{\n" + c.body + "\n}\n";
  // An assertion rather than an expectation: after a failed run r says nothing about the case, so
  // the comparison below must not happen.
  ASSERT_EQ(runScriptText(source), 0) << source;
  // Integer results are compared as doubles too. This loses nothing, because a double holds any
  // 32-bit integer exactly.
  EXPECT_DOUBLE_EQ(globalValue("r"), c.expected) << source;
}

// Precedence differs from C in one place: 1 | 2 ^ 3 is taken from the left, (1 | 2) ^ 3 = 0, where
// C gives 1. The product of two chars stays a char, so 100 * 3 = 300 wraps to 300 - 256 = 44,
// while a char times an int constant keeps 300. Integers wrap at 32 bits, the lowest one divided
// by -1 gives itself, and a shift by 33 acts as a shift by 1. Operands are evaluated left to
// right: i++ + i with i = 5 is 5 + 6.
INSTANTIATE_TEST_SUITE_P(
    Expressions, ScriptValue,
    testing::Values(
        ValueCase{"int r;", "r = 7 / 2;", 3}, ValueCase{"int r;", "r = -7 / 2;", -3},
        ValueCase{"int r;", "r = 2 * 3 + 4 * 5;", 26}, ValueCase{"int r;", "r = 1 << 2 + 1;", 8},
        ValueCase{"int r;", "r = 5 & 3 == 1;", 0}, ValueCase{"int r;", "r = 1 | 2 ^ 3;", 0},
        ValueCase{"int r;", "r = 'a' + 1;", 98},
        ValueCase{"int r; char c, d;", "c = 100; d = 3; r = c * d;", 44},  // 8-bit wrap
        ValueCase{"int r; char c;", "c = 100; r = c * 3;", 300}, ValueCase{"int r;", "r = 2.5;", 2},
        ValueCase{"int r;", "r = 1; r += 1.5;", 2},
        ValueCase{"double r;", "r = (double)1 / 4;", 0.25}, ValueCase{"int r;", "r = (int)2.9;", 2},
        ValueCase{"int r, k;", "k = -4; r = k > 0 ? k : -k;", 4},
        ValueCase{"int r, k;", "k = 6; r = k > 0 ? k : -k;", 6},
        ValueCase{"int r;", "r = 2147483647 + 1;", -2147483648.0},
        ValueCase{"int r;", "r = -2147483647 - 1; r = r / -1;", -2147483648.0},
        ValueCase{"int r;", "r = -2147483647 - 1; r = r % -1;", 0},
        ValueCase{"int r;", "r = 3 && 0 || 2;", 1}, ValueCase{"int r;", "r = !0 + ~0;", 0},
        ValueCase{"int r;", "r = 1 << 33;", 2}, ValueCase{"int r;", "r = -8 >> 1;", -4},
        ValueCase{"int r, i;", "i = 5; r = i++ + i;", 11},
        ValueCase{"int r, i;", "i = 5; r = ++i;", 6},
        ValueCase{"double r;", "r = 1.5; r++; r *= 2;", 5},
        ValueCase{"int r, a;", "r = (a = 4) + 1;", 5}, ValueCase{"int r;", "r = ();", 0},
        ValueCase{"int r;", "r = 17; r %= 5; r <<= 2; r |= 1; r ^= 3;", 10}));

// An int and a double combine as doubles, the int widened first, in the order written.
INSTANTIATE_TEST_SUITE_P(
    MixedOperands, ScriptValue,
    testing::Values(ValueCase{"double r;", "r = 7 / 2.0;", 3.5},
                    ValueCase{"double r;", "r = 7.0 / 2;", 3.5},
                    ValueCase{"double r;", "r = 1 - 0.25;", 0.75},
                    ValueCase{"double r;", "r = 0.25 - 1;", -0.75},
                    ValueCase{"double r;", "r = 2147483647 * 2.0;", 4294967294.0},
                    ValueCase{"double r;", "r = 0.5 + 2147483647 + 1;", 2147483648.5},
                    ValueCase{"double r; int i;", "i = 3; r = i * 0.5 + 2;", 3.5},
                    ValueCase{"double r; int i;", "i = -3; r = 1.5 / i;", -0.5},
                    ValueCase{"double r; int i;", "for (i = 0; i < 4; i++) r = r + i * 0.25;", 1.5},
                    ValueCase{"int r;", "r = 1 < 1.5;", 1},
                    ValueCase{"int r;", "r = 2.5 > 3;", 0}));

// Variables start at zero, and declaring x a second time makes it zero again, so the earlier 3 is
// gone. Reading through a null pointer yields 0, whereas writing through one is an error in the
// table of error cases. A string carries its terminator: t[3] adds 0 to 'c'. An assignment outside
// any function, as in "r = 5;", creates the global without a type.
INSTANTIATE_TEST_SUITE_P(
    Declarations, ScriptValue,
    testing::Values(ValueCase{"int a, *p, b[3] = {1, 2, 3}; int r;", "r = b[0] + b[1] + b[2];", 6},
                    ValueCase{"double m[2][3]; double r;", "m[1][2] = 7.5; r = m[1][2];", 7.5},
                    ValueCase{"int x = 3; int x; int r;", "r = x;", 0},
                    ValueCase{"char s[] = \"abc\"; int r;", "r = s[1];", 'b'},
                    ValueCase{"char *t = \"abc\"; int r;", "r = t[2] + t[3];", 'c'},
                    ValueCase{"int *p; int r;", "r = *p;", 0},
                    ValueCase{"double r = 1.0 / 4;", "", 0.25},
                    ValueCase{"int r;", "float x; r = x == 0.0;", 1}, ValueCase{"r = 5;", "", 5},
                    ValueCase{"int r;",
                              "int a[4], i; for (i = 0; i < 4; i++) a[i] = i * i; r = a[3];", 9},
                    ValueCase{"int r;", "int *a[3]; int x; x = 4; a[1] = &x; r = *a[1];", 4}));

// Many cases count in r without setting it first and so rely on zeroed globals. Others check that
// skipped code is passed over as a unit: with k = 2 the inner "case 2" belongs to the switch
// nested in case 1, so the outer switch must go on to its own case 2 and leave 2, not 5. Likewise
// "if (0) do ... while (i < 3);" has to skip the closing while along with the body. In the for
// loop around a while, i ends at 3 and j at 5, which gives 35.
INSTANTIATE_TEST_SUITE_P(
    Statements, ScriptValue,
    testing::Values(
        ValueCase{"int r, x;", "x = 1; if (x) r = 1; else r = 2;", 1},
        ValueCase{"int r, x;", "x = 0; if (x) { r = 1; } else { r = 2; }", 2},
        ValueCase{"int r, x;", "x = 3; if x > 0 r = 1;", 1},
        ValueCase{"int r;", "r = 0; while (r < 10) { if (r == 5) break; r++; }", 5},
        ValueCase{"int r;", "r = 0; while (1) { { if (r == 3) { break; } } r++; }", 3},
        ValueCase{"int r, i;", "for (i = 0; i < 3; i++) { if (i == 1) continue; r++; }", 2},
        ValueCase{"int r;", "do { r++; } while (r < 3);", 3},
        ValueCase{"int r, k;",
                  "k = 1; switch (k) { case 1: r = 1; case 2: r = 2; break; default: r = 3; }", 2},
        ValueCase{"int r, k;", "k = 7; switch (k) { case 1: r = 1; break; default: r = 3; }", 3},
        ValueCase{"int r, k;", "k = 7; r = 9; switch (k) { case 1: r = 1; }", 9},
        ValueCase{
            "int r, k;",
            "k = 2; switch (k) { case 1: switch (k) { case 2: r = 5; } break; case 2: r = 2; }", 2},
        ValueCase{"int r, i;",
                  "for (i = 0; i < 4; i++) { switch (i) { case 1: if (i) continue; } r++; }", 3},
        ValueCase{"int r, i;", "for (;;) { if (++i == 4) break; } r = i;", 4},
        ValueCase{"int r, i, j;", "for (i = 0; i < 3; i++) for (j = 0; j < 2; j++) r++;", 6},
        ValueCase{"int r, i, j;",
                  "i = 0; while (i < 3) { i++; j = 0; while (j < 2) j++; r = r + j; }", 6},
        ValueCase{"int r, i, j;", "for (i = 0; i < 3; i++) while (j < 5) j++; r = i * 10 + j;", 35},
        ValueCase{"int r, i;", "if (0) do { i++; } while (i < 3); r = i;", 0},
        ValueCase{"int r;", "r = 1; if (r) do r++; while (r < 4); else r = 100;", 4}));

// Arguments are converted to the parameter's type, so f(2.7) passes 2 to an int and f(3) passes
// 3.0 to a double. Surplus arguments are dropped, and a function that ends without return yields
// 0, which replaces the earlier 5. The return type converts as well: 1 + 2.25 * 2 = 5.5 comes back
// from an int function as 5. Locals start at zero, which sum relies on for s.
INSTANTIATE_TEST_SUITE_P(
    Calls, ScriptValue,
    testing::Values(
        ValueCase{"int r; int f(int n) { int i; for (i = 0; ; i++) if (i == n) return i * 2; }",
                  "r = f(4);", 8},
        ValueCase{"int r; int fact(int n) { if (n < 2) return 1; return fact(n - 1) * n; }",
                  "r = fact(10);", 3628800},
        ValueCase{"int r; int f(int a) { return a; }", "r = f(1, 2);", 1},
        ValueCase{"int r; int f(int a) { return a; }", "r = f(2.7);", 2},
        ValueCase{"double r; double f(double a) { return a / 2; }", "r = f(3);", 1.5},
        ValueCase{"int r; f() { }", "r = 5; r = f();", 0},
        ValueCase{"int r; int sq(int x) { return x * x; }", "r = sq(sq(3));", 81},
        ValueCase{"int r; int f(a, b) int a; double b; { return a + b * 2; }", "r = f(1, 2.25);",
                  5},
        ValueCase{"int r; int f();  int f(int a) { return a + 1; }", "r = f(1);", 2},
        ValueCase{"int r; set2(int *p) { *p = 42; }", "set2(&r);", 42},
        ValueCase{"int r; int sum(int *v, int n) { int s, i; for (i = 0; i < n; i++) s += v[i]; "
                  "return s; }",
                  "int a[3] = {4, 5, 6}; r = sum(a, 3);", 15}));

// Pointer arithmetic counts elements, not bytes: (a + 3) - (a + 1) is 2. In r = *p++ the old
// element is read before the pointer moves, so r is 1, then 1 * 10 + 2 = 12.
INSTANTIATE_TEST_SUITE_P(
    Pointers, ScriptValue,
    testing::Values(
        ValueCase{"int r; int a[4] = {1, 2, 3, 4};", "int *p; p = a + 2; r = *p;", 3},
        ValueCase{"int r; int a[4] = {1, 2, 3, 4};", "int *p; p = 1 + a; r = p[1];", 3},
        ValueCase{"int r; int a[4] = {1, 2, 3, 4};", "int *p, *q; p = a + 3; q = a + 1; r = p - q;",
                  2},
        ValueCase{"int r; int a[4] = {1, 2, 3, 4};", "int *p, *q; p = a + 3; q = a + 1; r = q < p;",
                  1},
        ValueCase{"int r; int a[4] = {1, 2, 3, 4};", "int *p; p = a; p++; r = *p + a[0];", 3},
        ValueCase{"int r; int a[4] = {1, 2, 3, 4};", "int *p; p = a; r = *p++; r = r * 10 + *p;",
                  12},
        ValueCase{"int r; char s[8];", "char *p; p = s; *p = 'x'; r = s[0];", 'x'},
        ValueCase{"int r; int x;", "int *p, **pp; p = &x; pp = &p; **pp = 9; r = x;", 9}));

// The source is a whole program, unlike a value case, because some errors arise outside main or
// from its absence.
struct ErrorCase {
  const char* source;
  int error;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.source; }

class ScriptError : public testing::TestWithParam<ErrorCase> {};

// The error arrives as the return value of runScriptText, so no exception has to be caught here.
TEST_P(ScriptError, RaisesItsCode) {
  EXPECT_EQ(runScriptText(GetParam().source), GetParam().error) << GetParam().source;
}

// Some codes name what the parser was waiting for when it stopped. An initializer list must fill
// its array exactly: after two of three values a comma is expected, after the third a closing
// brace. Comparisons do not chain, so in b < c < 1 the second < stands where the semicolon should
// be. A continue directly under a case is refused even inside a loop, while the one behind an if
// in the statements table goes through. Operators such as %, <<, & and ! refuse doubles, and
// pointers into different arrays cannot be subtracted.
INSTANTIATE_TEST_SUITE_P(
    Errors, ScriptError,
    testing::Values(
        ErrorCase{"main() { int x; x = 7 % 0; }", ERR_ZERO_DATA},
        ErrorCase{"main() { double x; x = 1.0 / 0.0; }", ERR_ZERO_DATA},
        ErrorCase{"main() { double x; x = 1.5 % 2; }", ERR_FLOAT_OPERATOR},
        ErrorCase{"main() { double x; x = 1 / 0.0; }", ERR_ZERO_DATA},
        ErrorCase{"main() { double x; x = 1.5 / 0; }", ERR_ZERO_DATA},
        ErrorCase{"main() { double x; x = 3 % 2.5; }", ERR_FLOAT_OPERATOR},
        ErrorCase{"main() { double x; x = 1 << 2.0; }", ERR_FLOAT_OPERATOR},
        ErrorCase{"main() { double x; x = 2.0 & 1; }", ERR_FLOAT_OPERATOR},
        ErrorCase{"main() { int x; x = !1.0; }", ERR_FLOAT_OPERATOR},
        ErrorCase{"double m[2][3]; main() { m[2][0] = 1; }", ERR_INDEX_RANGE},
        ErrorCase{"int v[3]; main() { v[-1] = 1; }", ERR_INDEX_RANGE},
        ErrorCase{"int b[3] = {1, 2};", ERR_COMMA_EXPECTED},
        ErrorCase{"int b[3] = {1, 2, 3, 4};", ERR_BRACE_EXPECTED},
        ErrorCase{"int a; int b = a;", ERR_SYNTAX},
        ErrorCase{"main() { int a, b, c; a = b < c < 1; }", ERR_SEMICOLON},
        ErrorCase{"main() { int i; for (i = 0; i < 3; i++) { switch (i) { case 0: continue; } } }",
                  ERR_ONLY_IN_LOOPS},
        ErrorCase{"main() { break; }", ERR_ONLY_IN_LOOPS},
        ErrorCase{"int f(int a) { return a; } main() { f(); }", ERR_PARAMETER},
        ErrorCase{"main() { g(); }", ERR_FUNCTION_UNDEFINED},
        ErrorCase{"main() { int x; x = y; }", ERR_NOT_VARIABLE}, ErrorCase{"int x;", ERR_NO_MAIN},
        ErrorCase{"main() { 5++; }", ERR_NOT_INCREMENTABLE},
        ErrorCase{"main() { int x; x = (int)1e300; }", ERR_OUT_OF_RANGE},
        ErrorCase{"main() { int a[2]; int *p; p = a + 5; *p = 1; }", ERR_INDEX_RANGE},
        ErrorCase{"main() { int *p; *p = 1; }", ERR_NULL_POINTER},
        ErrorCase{"main() { int a[2], b[2]; int x; x = a - b; }", ERR_POINTER_OPERATION},
        ErrorCase{"main() { int a[2]; int x; x = a + a; }", ERR_POINTER_OPERATION},
        ErrorCase{"main() { int a[2]; double x; x = a * 2; }", ERR_POINTER_OPERATION},
        ErrorCase{"main() { do { } until (1); }", ERR_WHILE_EXPECTED},
        ErrorCase{"main() { int x; x = 1 ? 2 ; }", ERR_COLON_EXPECTED},
        ErrorCase{"main() { int x; x = 1 }", ERR_SEMICOLON},
        ErrorCase{"int f(int n) { return f(n + 1); } main() { f(0); }", ERR_NESTED_CALLS}));

// Each conditional has to end at the parenthesis around it and leave the rest of the expression
// alone. With c = 0 the call gives id(20) + 1 = 21, and the second conditional adds 2.
TEST(Interpreter, ConditionalInsideParenthesesEndsAtItsLevel) {
  ASSERT_EQ(runScriptText("int r, c; int id(int v) { return v; }\n"
                          "main() { c = 0; r = id(c ? 10 : 20) + 1; r = r + (c ? 1 : 2); }"),
            0);
  EXPECT_EQ(globalValue("r"), 23);
}

// The parameter n is read again after the inner call returns, so every call needs its own copy.
// The results from f(0) to f(4) are 1, 2, 6, 21 and 88; an n left at the innermost 0 would make
// the result 0.
TEST(Interpreter, RecursionReadsItsOwnParameterAfterTheCall) {
  ASSERT_EQ(runScriptText("int r; int f(int n) { if (n == 0) return 1; return f(n - 1) * n + n; }\n"
                          "main() { r = f(4); }"),
            0);
  EXPECT_EQ(globalValue("r"), 88);  // (((1*1+1)*2+2)*3+3)*4+4
}

// The counterpart of the endless recursion among the error cases: 10001 calls are active at once
// here and must still be accepted.
TEST(Interpreter, DeepRecursionWithinTheLimitWorks) {
  ASSERT_EQ(
      runScriptText("int r; int depth(int n) { if (n == 0) return 0; return depth(n - 1) + 1; }\n"
                    "main() { r = depth(10000); }"),
      0);
  EXPECT_EQ(globalValue("r"), 10000);
}

// Both calls of fetch return the same storage, so the 'x' written through p is seen through q. The
// constant also has to survive the return from fetch.
TEST(Interpreter, StringConstantsAreSharedHiddenGlobals) {
  ASSERT_EQ(runScriptText("int r; char *p, *q;\n"
                          "char *fetch() { return \"abc\"; }\n"
                          "main() { p = fetch(); p[0] = 'x'; q = fetch(); r = q[0]; }"),
            0);
  EXPECT_EQ(globalValue("r"), 'x');
}

// The pointer is computed inside f and used after later statements have produced other values. It
// must refer to the array itself and not to working storage of the expression: 4 + 5 = 9.
TEST(Interpreter, StoredPointerArithmeticStaysValid) {
  ASSERT_EQ(runScriptText("int r; int a[5] = {1, 2, 3, 4, 5}; int *p;\n"
                          "f() { p = a + 3; }\n"
                          "main() { int x; f(); x = 1; x = 2; r = *p + p[1]; }"),
            0);
  EXPECT_EQ(globalValue("r"), 9);
}

// An empty constant still needs its terminator, or the loop in len would run past it. Both ways of
// passing it are tried, directly and through a stored pointer.
TEST(Interpreter, EmptyStringConstantsWork) {
  ASSERT_EQ(
      runScriptText("int r; char *s;\nint len(char *t) { int n; while (t[n]) n++; return n; }\n"
                    "main() { s = \"\"; r = len(\"\") + len(s); }"),
      0);
  EXPECT_EQ(globalValue("r"), 0);
}

TEST(Interpreter, CarriageReturnsAreWhiteSpace) {
  ASSERT_EQ(runScriptText("int r;\r\nmain()\r\n{\r\n r = 3;\r\n}\r\n"), 0);
  EXPECT_EQ(globalValue("r"), 3);
}

}  // namespace
}  // namespace kurvo

namespace kurvo {
namespace {

// Parentheses nest by recursion in the expression parser, so the limit has to stop them before the
// stack runs out. The code is the one that endless script recursion gives.
TEST(Interpreter, RunawayNestingIsAnErrorNotACrash) {
  const int depth = 200000;
  std::string parens =
      "main() { int x; x = " + std::string(depth, '(') + "1" + std::string(depth, ')') + "; }";
  EXPECT_EQ(runScriptText(parens), ERR_NESTED_CALLS);
  std::string blocks = "main() { " + std::string(depth, '{') + std::string(depth, '}') + " }";
  // Blocks nest in one statement loop: no recursion, no limit needed.
  EXPECT_EQ(runScriptText(blocks), 0);
}

// The nesting limit holds within one call: a recursion deeper than it, each
// call nesting an expression, runs, and so does a deep but bounded nesting.
TEST(Interpreter, NestingIsCountedWithinEachCall) {
  // Half the limit leaves room for whatever levels the statement itself takes up, and the 7 must
  // come through unchanged.
  std::string parens = "int r; main() { r = " + std::string(kMaxNesting / 2, '(') + "7" +
                       std::string(kMaxNesting / 2, ')') + "; }";
  ASSERT_EQ(runScriptText(parens), 0);
  EXPECT_EQ(globalValue("r"), 7);
  // Each call opens two parentheses before calling itself again. A count carried from call to call
  // would pass the limit long before 2 * kMaxNesting calls are reached.
  std::string recursion =
      "int r;\nint f(int n) { if (n == 0) return 0; return (1 + (f(n - 1))); }\n"
      "main() { r = f(" +
      std::to_string(2 * kMaxNesting) + "); }";
  ASSERT_EQ(runScriptText(recursion), 0);
  // Every level adds 1 to the 0 at the bottom, so f(n) equals n when no level is lost.
  EXPECT_EQ(globalValue("r"), 2 * kMaxNesting);
}

}  // namespace
}  // namespace kurvo
