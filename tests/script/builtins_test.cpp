// The C-library built-ins called from scripts: their results, the checks of
// the calling convention and of each built-in, the lines they print, the
// format parser and the safety of script texts.
#include "script/builtins.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "script/errors.h"
#include "script/run_output.h"
#include "support/run_program.h"
#include "support/script_runner.h"
#include "text/linelist.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace kurvo {
namespace {

using test::globalValue;
using test::runScriptText;

// What one run left behind: the code, 0 for success or one of the ERR_ constants, and the output
// texts in the order they arrived.
struct ScriptRun {
  int code;
  std::vector<std::string> lines;  // appended to "Output"
};

// Wraps body in main() and puts globals in front of it, so a case gives only declarations and
// statements. The globals may also hold whole functions, as the Exit cases do with stop().
ScriptRun runMain(const std::string& globals, const std::string& body) {
  ScriptRun run;
  // The listener holds a reference to the local run, so it has to be cleared below before this
  // function returns. Each string_view is copied into a std::string, since the text it points at
  // need not outlive the call.
  runBuffers.outputListener = [&run](std::string_view text) { run.lines.emplace_back(text); };
  run.code = runScriptText(globals + "\nmain()\n{\n" + body + "\n}\n");
  runBuffers.outputListener = nullptr;
  return run;
}

// Builds the label shown on a failure, for example "double r; | r = sqrt(2);".
std::string source(const char* globals, const char* body) {
  return std::string(globals) + " | " + body;
}

// --- Results -----------------------------------------------------------------

struct ValueCase {
  const char* globals;
  const char* body;
  // A double holds every 32-bit int exactly, so one field serves scripts that declare r as int and
  // as double.
  double expected;  // value of the global r
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be shown as
// the raw bytes of the struct, pointers included.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << source(c.globals, c.body); }

class BuiltinValue : public testing::TestWithParam<ValueCase> {};

TEST_P(BuiltinValue, LeavesExpectedResult) {
  const ValueCase& c = GetParam();
  ScriptRun run = runMain(c.globals, c.body);
  // After a failed run r says nothing about the built-in, so the test stops before comparing it.
  ASSERT_EQ(run.code, 0) << source(c.globals, c.body);
  // The comparison allows 4 units in the last place, enough for small rounding differences in
  // results such as atan(1) * 4 against M_PI.
  EXPECT_DOUBLE_EQ(globalValue("r"), c.expected) << source(c.globals, c.body);
}

// Float, char and int arguments are widened to double: a char holding 9 gives 3. The smallest int
// has no positive counterpart in 32 bits, so abs leaves it at -2147483648. The last case stores
// the outcome of a comparison: sqrt(2) squared misses 2 by about 4e-16, which is below 1e-15, so r
// becomes 1.
INSTANTIATE_TEST_SUITE_P(
    Mathematics, BuiltinValue,
    testing::Values(ValueCase{"double r;", "r = sqrt(0);", 0},
                    ValueCase{"double r;", "r = sqrt(2);", M_SQRT2},
                    ValueCase{"double r;", "r = sqrt(2.25);", 1.5},
                    ValueCase{"double r; float f;", "f = 0.25; r = sqrt(f);", 0.5},
                    ValueCase{"double r; char c;", "c = 9; r = sqrt(c);", 3},
                    ValueCase{"int r;", "r = abs(-3);", 3}, ValueCase{"int r;", "r = abs(3);", 3},
                    ValueCase{"int r;", "r = abs(-2147483647 - 1);", -2147483648.0},
                    ValueCase{"double r;", "r = fabs(-3.5);", 3.5},
                    ValueCase{"double r;", "r = acos(-1);", M_PI},
                    ValueCase{"double r;", "r = acos(1);", 0},
                    ValueCase{"double r;", "r = asin(1.0);", M_PI_2},
                    ValueCase{"double r;", "r = atan(1) * 4;", M_PI},
                    ValueCase{"double r;", "r = atan2(1, -1);", 3 * M_PI_4},
                    ValueCase{"double r;", "r = atan2(-1.0, 0);", -M_PI_2},
                    ValueCase{"double r;", "r = ceil(-2.5);", -2},
                    ValueCase{"double r;", "r = floor(-2.5);", -3},
                    ValueCase{"double r;", "r = cos(0) + sin(0) + tan(0);", 1},
                    ValueCase{"double r;", "r = exp(1);", M_E},
                    ValueCase{"double r;", "r = fmod(7.5, 2);", 1.5},
                    ValueCase{"double r;", "r = fmod(-7.5, 2);", -1.5},
                    ValueCase{"double r;", "r = log(exp(2.0));", 2},
                    ValueCase{"double r;", "r = log10(1000);", 3},
                    ValueCase{"double r;", "r = pow(2, 10);", 1024},
                    ValueCase{"double r;", "r = pow(sqrt(2), 2) - 2 < 1e-15;", 1}));

// Several cases pack two facts into one number. After strcat(s, s) the text is "abcabc", so length
// 6 times 1000 plus s[5], 'c' or 99, gives 6099; s[2] + s[3] equals 'c' only if the terminating 0
// was written. A pointer just past the block reads as an empty text, a single char counts as a
// block of one, and atoi clamps a number too large for int to 2147483647. The digits 123 with
// their NUL fill a char[4] exactly. The last case starts r at 5 to show that puts really returns
// 0.
INSTANTIATE_TEST_SUITE_P(
    Strings, BuiltinValue,
    testing::Values(
        ValueCase{"int r;", "r = strlen(\"abc\");", 3}, ValueCase{"int r;", "r = strlen(\"\");", 0},
        ValueCase{"int r; char s[8];", "strcpy(s, \"hello\"); r = strlen(s);", 5},
        ValueCase{"int r; char s[4];", "strcpy(s, \"abc\"); r = s[2] + s[3];", 'c'},
        ValueCase{"int r; char s[10];", "strcpy(s, \"ab\"); strcat(s, \"cd\"); r = strlen(s);", 4},
        // Appending a text to itself reads it whole before writing.
        ValueCase{"int r; char s[10];",
                  "strcpy(s, \"abc\"); strcat(s, s); r = strlen(s) * 1000 + s[5];", 6099},
        // Reads stop at the end of the block when no NUL comes first.
        ValueCase{"int r; char s[3];", "s[0] = 'x'; s[1] = 'y'; s[2] = 'z'; r = strlen(s);", 3},
        ValueCase{"int r; char *p;",
                  "p = malloc(4); p[0] = '1'; p[1] = '2'; p[2] = '3'; p[3] = '4'; r = atoi(p);",
                  1234},
        ValueCase{"int r; char *p;", "p = \"hello\"; r = strlen(p + 2);", 3},
        ValueCase{"int r; char s[3];", "r = strlen(s + 3);", 0},
        ValueCase{"int r; char c;", "c = 'q'; r = strlen(&c);", 1},
        ValueCase{"int r;", "r = atoi(\"  -42x\");", -42},
        ValueCase{"int r;", "r = atoi(\"99999999999\");", 2147483647},
        ValueCase{"int r;", "r = atoi(\"abc\");", 0},
        ValueCase{"double r;", "r = atof(\"2.5e3\");", 2500},
        ValueCase{"double r;", "r = atof(\" -0.125 \");", -0.125},
        ValueCase{"double r;", "r = atof(\"x\");", 0},
        ValueCase{"int r; char s[20];", "sprintf(s, \"%d%d\", 12, 34); r = atoi(s);", 1234},
        ValueCase{"int r; char s[20]; char f[] = \"%d\";", "sprintf(s, f, 77); r = atoi(s);", 77},
        ValueCase{"int r; char s[20];", "sprintf(s, \"xyz\"); r = strlen(s);", 3},
        ValueCase{"int r; char s[4];", "sprintf(s, \"%d\", 123); r = atoi(s);", 123},
        ValueCase{"int r;", "r = 5; r = puts(\"x\");", 0}));

// The sizes 1, 4, 4 and 8 give 1000 + 400 + 40 + 8 = 1448, so a wrong size shows in the sum.
// Storing 300 in a char block keeps 300 - 256 = 44, even through an int pointer. Reading through a
// freed pointer yields 0, whereas the Free cases expect an error for writing through one. Naming a
// char array in free raises no error, and freeing one block leaves its neighbour usable.
INSTANTIATE_TEST_SUITE_P(
    Memory, BuiltinValue,
    testing::Values(
        ValueCase{
            "int r;",
            "r = sizeof(char) * 1000 + sizeof(int) * 100 + sizeof(float) * 10 + sizeof(double);",
            1448},
        ValueCase{"int r; char *p;", "p = malloc(10); p[9] = 7; r = p[9];", 7},
        // A malloc block holds chars whatever pointer holds it.
        ValueCase{"int r; int *p;", "p = malloc(4); p[3] = 300; r = p[3];", 44},
        ValueCase{"int r; char *p;", "p = malloc(4); p[0] = 5; free(p); r = p[0];", 0},
        ValueCase{"int r; char s[4];", "free(s); r = 1;", 1},
        ValueCase{"int r; char *p, *q;",
                  "p = malloc(2); q = malloc(2); free(p); q[1] = 3; r = q[1];", 3}));

// exit(0) inside stop() ends the whole script, not just that function: r stays 1, neither 2 nor 3.
// The run still counts as a success, so globals can be read afterwards.
INSTANTIATE_TEST_SUITE_P(Exit, BuiltinValue,
                         testing::Values(ValueCase{"int r; stop() { exit(0); r = 2; }",
                                                   "r = 1; stop(); r = 3;", 1},
                                         ValueCase{"int r;", "r = 4; if (r) exit(0); r = 5;", 4}));

// --- Errors ----------------------------------------------------------------------

struct ErrorCase {
  const char* globals;
  const char* body;
  // The code the run must end with. The checks look at this alone, not at any output printed
  // before the error.
  int error;
};

// Gives error cases the same readable label as value cases.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << source(c.globals, c.body); }

class BuiltinError : public testing::TestWithParam<ErrorCase> {};

TEST_P(BuiltinError, RaisesItsCode) {
  const ErrorCase& c = GetParam();
  EXPECT_EQ(runMain(c.globals, c.body).code, c.error) << source(c.globals, c.body);
}

// Too few arguments raise ERR_PARAMETER, while a surplus one raises ERR_PARENS_EXPECTED, because a
// closing parenthesis is due after the last argument taken. An int is accepted where a double is
// wanted, but not the reverse, so abs(-3.5) and exit(1.0) are mismatches. Where text is wanted, a
// number and an int array raise different codes.
INSTANTIATE_TEST_SUITE_P(
    Arguments, BuiltinError,
    testing::Values(ErrorCase{"double r;", "r = sqrt(2;", ERR_PARENS_EXPECTED},
                    ErrorCase{"double r;", "r = sqrt(1, 2);", ERR_PARENS_EXPECTED},
                    ErrorCase{"double r;", "r = atan2(1);", ERR_PARAMETER},
                    ErrorCase{"double r;", "r = atan2(1, 2, 3);", ERR_PARENS_EXPECTED},
                    ErrorCase{"int r;", "r = abs(-3.5);", ERR_TYPE_MISMATCH},
                    ErrorCase{"int r;", "r = abs(\"x\");", ERR_TYPE_MISMATCH},
                    ErrorCase{"double r;", "r = sqrt(\"x\");", ERR_TYPE_MISMATCH},
                    ErrorCase{"int r;", "r = strlen(5);", ERR_POINTER_EXPECTED},
                    ErrorCase{"int r; int a[3];", "r = strlen(a);", ERR_QUOTE_EXPECTED},
                    ErrorCase{"", "puts(5);", ERR_POINTER_EXPECTED},
                    ErrorCase{"", "exit(1.0);", ERR_TYPE_MISMATCH}));

// The domain checks allow no tolerance: even -1e-300 is refused by sqrt. sizeof takes a bare type
// name, so a variable fails at once and "int *" fails at the star, where the parenthesis should
// close. Only 0 is a valid exit code, and exit must stand as its own statement: exit(0) + 1 raises
// an error instead of ending the run. A negative malloc size is reported as lack of memory.
INSTANTIATE_TEST_SUITE_P(
    Checks, BuiltinError,
    testing::Values(ErrorCase{"double r;", "r = sqrt(-1);", ERR_OUT_OF_RANGE},
                    ErrorCase{"double r;", "r = sqrt(0.0 - 1e-300);", ERR_OUT_OF_RANGE},
                    ErrorCase{"double r;", "r = acos(1.5);", ERR_OUT_OF_RANGE},
                    ErrorCase{"double r;", "r = asin(-1.01);", ERR_OUT_OF_RANGE},
                    ErrorCase{"double r;", "r = sqrt(sqrt(-0.0) - 1);", ERR_OUT_OF_RANGE},
                    ErrorCase{"int x;", "sizeof(x);", ERR_TYPE_EXPECTED},
                    ErrorCase{"", "sizeof(int *);", ERR_PARENS_EXPECTED},
                    ErrorCase{"", "exit(0) + 1;", ERR_SEMICOLON},
                    ErrorCase{"", "exit(3);", ERR_EXIT_CODE},
                    ErrorCase{"", "exit(-1);", ERR_EXIT_CODE},
                    ErrorCase{"char *p;", "p = malloc(-1);", ERR_OUT_OF_MEMORY}));

// A pointer given to free must be the start of a block malloc returned and not yet freed: an
// offset such as p + 1, a literal, a variable's address and a second free are all refused. So is
// an int pointer that was never assigned, unlike a null pointer in C. In the last case free
// succeeds and the write after it raises the error.
INSTANTIATE_TEST_SUITE_P(
    Free, BuiltinError,
    testing::Values(ErrorCase{"", "free(\"abc\");", ERR_PARAMETER},
                    ErrorCase{"char *p;", "p = \"abc\"; free(p);", ERR_PARAMETER},
                    ErrorCase{"char *p;", "p = malloc(4); free(p); free(p);", ERR_PARAMETER},
                    ErrorCase{"int x;", "free(&x);", ERR_PARAMETER},
                    ErrorCase{"int *p;", "free(p);", ERR_PARAMETER},
                    ErrorCase{"char *p;", "p = malloc(4); free(p + 1);", ERR_PARAMETER},
                    ErrorCase{"char *p;", "p = malloc(4); p++; free(p);", ERR_PARAMETER},
                    ErrorCase{"char *p;", "p = malloc(4); free(p); p[0] = 1;", ERR_NULL_POINTER}));

// Destinations: never written past their block (error 50), never without
// storage (error 51), always char (error 16).
INSTANTIATE_TEST_SUITE_P(
    TextSafety, BuiltinError,
    testing::Values(
        ErrorCase{"char s[3];", "strcpy(s, \"abc\");", ERR_INDEX_RANGE},
        ErrorCase{"char s[4];", "strcpy(s + 4, \"\");", ERR_INDEX_RANGE},
        ErrorCase{"char s[4];", "strcpy(s + 6, \"\");", ERR_INDEX_RANGE},
        ErrorCase{"char s[5];", "strcpy(s, \"abc\"); strcat(s, \"d\"); strcat(s, \"e\");",
                  ERR_INDEX_RANGE},
        ErrorCase{"char s[6];", "strcpy(s, \"abc\"); strcat(s, s);", ERR_INDEX_RANGE},
        ErrorCase{"char s[3];", "s[0] = 'a'; s[1] = 'b'; s[2] = 'c'; strcat(s, \"\");",
                  ERR_INDEX_RANGE},
        ErrorCase{"char s[4];", "sprintf(s, \"%d\", 12345);", ERR_INDEX_RANGE},
        ErrorCase{"char *p;", "strcpy(p, \"x\");", ERR_NULL_POINTER},
        ErrorCase{"char *p;", "p = malloc(4); free(p); strcpy(p, \"x\");", ERR_NULL_POINTER},
        ErrorCase{"char *p; int r;", "r = strlen(p);", ERR_NULL_POINTER},
        ErrorCase{"int a[4];", "strcpy(a, \"x\");", ERR_QUOTE_EXPECTED},
        ErrorCase{"char s[4]; int a[4];", "strcpy(s, a);", ERR_QUOTE_EXPECTED},
        ErrorCase{"int a[4];", "sprintf(a, \"x\");", ERR_QUOTE_EXPECTED}));

// The format parser takes flags, a width, a precision and a letter that fits
// the value; everything else is a type mismatch.
INSTANTIATE_TEST_SUITE_P(
    Formats, BuiltinError,
    testing::Values(ErrorCase{"", "printf(\"done\");", ERR_PARAMETER},
                    ErrorCase{"", "printf(\"%d\");", ERR_PARAMETER},
                    ErrorCase{"char s[8];", "sprintf(s, \"%d\");", ERR_PARAMETER},
                    ErrorCase{"int n;", "printf(\"%n\", n);", ERR_TYPE_MISMATCH},
                    ErrorCase{"", "printf(\"%ld\", 1);", ERR_TYPE_MISMATCH},
                    ErrorCase{"", "printf(\"%hd\", 1);", ERR_TYPE_MISMATCH},
                    ErrorCase{"", "printf(\"%*d\", 3, 1);", ERR_TYPE_MISMATCH},
                    ErrorCase{"", "printf(\"%.*f\", 3, 1.0);", ERR_TYPE_MISMATCH},
                    ErrorCase{"char s[4];", "printf(\"%p\", s);", ERR_TYPE_MISMATCH},
                    ErrorCase{"", "printf(\"%a\", 1.0);", ERR_TYPE_MISMATCH},
                    ErrorCase{"", "printf(\"%s\", 5);", ERR_TYPE_MISMATCH},
                    ErrorCase{"", "printf(\"%d\", 2.5);", ERR_TYPE_MISMATCH},
                    ErrorCase{"", "printf(\"%f\", 1);", ERR_TYPE_MISMATCH},
                    ErrorCase{"", "printf(\"%c\", \"x\");", ERR_TYPE_MISMATCH},
                    ErrorCase{"int a[2];", "printf(\"%s\", a);", ERR_TYPE_MISMATCH},
                    ErrorCase{"", "printf(\"100%\", 1);", ERR_TYPE_MISMATCH},
                    ErrorCase{"", "printf(\"%5\", 1);", ERR_TYPE_MISMATCH},
                    ErrorCase{"", "printf(\"%-%\", 1);", ERR_TYPE_MISMATCH},
                    ErrorCase{"", "printf(\"%d %d\", 1);", ERR_PARAMETER},
                    ErrorCase{"", "printf(\"%d\", 1, 2);", ERR_PARENS_EXPECTED},
                    ErrorCase{"", "printf(\"x\", 1);", ERR_PARENS_EXPECTED},
                    ErrorCase{"", "printf(5,);", ERR_POINTER_EXPECTED},
                    ErrorCase{"char *p;", "printf(\"%s\",p);", ERR_NULL_POINTER},
                    ErrorCase{"char s[8];", "sprintf(s, 5);", ERR_POINTER_EXPECTED},
                    ErrorCase{"char s[8]; int x;", "sprintf(s, x);", ERR_POINTER_EXPECTED},
                    ErrorCase{"", "print(1;", ERR_PARENS_EXPECTED}));

// --- Output ----------------------------------------------------------------------

struct OutputCase {
  const char* globals;
  const char* body;
  // One entry for each printing call, without a newline; puts("") still adds an empty entry.
  std::vector<std::string> lines;
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << source(c.globals, c.body); }

class BuiltinOutput : public testing::TestWithParam<OutputCase> {};

// Compares the whole list, so a missing, extra or reordered line fails as well as a wrong text.
TEST_P(BuiltinOutput, AppendsItsLines) {
  const OutputCase& c = GetParam();
  ScriptRun run = runMain(c.globals, c.body);
  ASSERT_EQ(run.code, 0) << source(c.globals, c.body);
  EXPECT_EQ(run.lines, c.lines) << source(c.globals, c.body);
}

// print joins its values with " , ". A character constant prints as its number, 97 for 'a', and
// doubles keep six significant digits as with %g, so 1.0 / 3 gives 0.333333. A line printed before
// exit(0) is kept.
INSTANTIATE_TEST_SUITE_P(
    Print, BuiltinOutput,
    testing::Values(OutputCase{"", "print(1, 2.5, 'a');", {"1 , 2.5 , 97"}},
                    OutputCase{"", "print(-7);", {"-7"}},
                    OutputCase{"", "print(1.0 / 3, 1e20);", {"0.333333 , 1e+20"}},
                    OutputCase{"float f;", "f = 0.5; print(f);", {"0.5"}},
                    OutputCase{"", "puts(\"hello\"); puts(\"\");", {"hello", ""}},
                    OutputCase{
                        "char s[3];", "s[0] = 'x'; s[1] = 'y'; s[2] = 'z'; puts(s);", {"xyz"}},
                    OutputCase{"", "puts(\"a\"); exit(0); puts(\"b\");", {"a"}}));

// A format without values needs a comma after it: printf("done",) prints, while the Formats cases
// expect ERR_PARAMETER for printf("done"). In "%10.2s" the precision first cuts "abc" to "ab" and
// the width then adds eight spaces. The script's \n is not an escape here: the output holds a
// backslash and an n.
INSTANTIATE_TEST_SUITE_P(
    Printf, BuiltinOutput,
    testing::Values(
        OutputCase{"int n = 3; char name[] = \"pens\";",
                   "printf(\"%d items of %s\", n, name);",
                   {"3 items of pens"}},
        OutputCase{"", "printf(\"\",);", {""}}, OutputCase{"", "printf(\"done\",);", {"done"}},
        OutputCase{"", "printf(\"done\",,);", {"done"}},
        OutputCase{"", "printf(\"100%% sure\",);", {"100% sure"}},
        OutputCase{"", "printf(\"%d%%\", 5);", {"5%"}},
        OutputCase{"", "printf(\"%%d %d\", 5);", {"%d 5"}},
        OutputCase{"",
                   "printf(\"[%5d|%-5d|%05d|%+d|% d]\", 42, 42, 42, 42, 42);",
                   {"[   42|42   |00042|+42| 42]"}},
        OutputCase{
            "", "printf(\"%x %X %#o %u %i\", 255, 255, 8, -1, 7);", {"ff FF 010 4294967295 7"}},
        OutputCase{"", "printf(\"%c%c\", 'o', 107);", {"ok"}},
        OutputCase{"char c;", "c = -5; printf(\"%d\", c);", {"-5"}},
        OutputCase{"",
                   "printf(\"%.3f %e %g %G %E\", 3.14159, 1234.5, 0.0001, 1e-10, 2.0);",
                   {"3.142 1.234500e+03 0.0001 1E-10 2.000000E+00"}},
        OutputCase{"float f;", "f = 0.5; printf(\"%.2f\", f);", {"0.50"}},
        OutputCase{"", "printf(\"%10.2s|%-4s|\", \"abc\", \"x\");", {"        ab|x   |"}},
        OutputCase{"", "printf(\"%s\", \"hello\" + 1);", {"ello"}},
        OutputCase{
            "char s[3];", "s[0] = 'x'; s[1] = 'y'; s[2] = 'z'; printf(\"<%s>\", s);", {"<xyz>"}},
        OutputCase{"char s[20];", "sprintf(s, \"%d-%s\", 7, \"x\"); puts(s);", {"7-x"}},
        OutputCase{"char s[20];", "sprintf(s, \"%%\"); puts(s);", {"%"}},
        OutputCase{"", "printf(\"%d\\n\", 1);", {"1\\n"}}));

TEST(BuiltinOutput, LinesCarryThePrintedFlags) {
  Message m;
  // This test needs the flags of the stored lines, which the listener used by runMain does not
  // receive, so it gives the run a real output buffer.
  runBuffers.output = newBuffer(m);
  ASSERT_NE(runBuffers.output, nullptr);
  ASSERT_EQ(runScriptText("main() { puts(\"first\"); printf(\"%d\", 2); print(3); }"), 0);
  std::vector<std::pair<std::string, int>> appended;
  // The filter passes over lines with other flags, such as those the buffer may have had before
  // the run.
  for (LineRecord* l = runBuffers.output; l; l = l->next)
    if (l->flags == kPrintedLineFlags) appended.emplace_back(l->text, l->flags);
  freeLines(runBuffers.output);
  // Cleared together with the freeing, so that a later run does not append to freed lines.
  runBuffers.output = nullptr;
  // The literal 65 pins the value of kPrintedLineFlags; the filter alone would accept whatever the
  // constant became.
  EXPECT_EQ(appended,
            (std::vector<std::pair<std::string, int>>{{"first", 65}, {"2", 65}, {"3", 65}}));
}

// A pointer assigned to an int, printed by print and formatted with %x must show one and the same
// number. Its value is not fixed, so the expected text is built from the global n after the run.
TEST(BuiltinOutput, PointersPrintAsTheirIdentity) {
  ScriptRun run =
      runMain("int a[4]; int *p; int n;",
              "p = a + 1; n = p; print(p); printf(\"%x\", p); printf(\"%d\", p == a + 1);");
  ASSERT_EQ(run.code, 0);
  ASSERT_EQ(run.lines.size(), 3u);
  EXPECT_EQ(run.lines[0], run.lines[1]);
  // Room to spare: a 32-bit value takes at most eight hex digits and a NUL.
  char expected[16];
  std::snprintf(expected, sizeof expected, "%x", static_cast<unsigned>(globalValue("n")));
  // print writes a pointer in lower-case hex without a prefix, unlike the decimal it uses for an
  // int.
  EXPECT_EQ(run.lines[0], expected);
  EXPECT_EQ(run.lines[2], "1");
}

// Text longer than the buffers is cut: 79 characters per conversion, 255 per
// printf or print line, and what is kept is what the C library would print.
TEST(BuiltinOutput, LongTextIsCut) {
  // A hundred characters exceed the limit of one conversion but not that of a line, so the results
  // show which limit was applied.
  std::string hundred(100, 'a');
  std::string globals = "char t[] = \"" + hundred + "\";";
  ScriptRun run = runMain(globals,
                          "printf(\"%s|\", t);"
                          "printf(\"%300d|\", 1);"
                          "printf(\"%-300d|\", 1);"
                          "printf(\"%.400f\", 1.0);"
                          "printf(\"%s%s%s%s\", t, t, t, t);"
                          "puts(t);");
  ASSERT_EQ(run.code, 0);
  ASSERT_EQ(run.lines.size(), 6u);
  // The bar is ordinary format text, not part of the conversion, so it follows the 79 characters
  // that were kept.
  EXPECT_EQ(run.lines[0], std::string(79, 'a') + "|");
  // The number is right-aligned in 300 columns, so its digit lies beyond the cut and only spaces
  // remain. Left-aligned, in the next check, the digit survives: 1 + 78 spaces = 79.
  EXPECT_EQ(run.lines[1], std::string(79, ' ') + "|");
  EXPECT_EQ(run.lines[2], "1" + std::string(78, ' ') + "|");
  // "1." takes two of the 79 characters, which leaves 77 zeros.
  EXPECT_EQ(run.lines[3], "1." + std::string(77, '0'));
  // Each of the four conversions gives 79 characters, 316 together, and the line limit cuts them
  // to 255.
  EXPECT_EQ(run.lines[4], std::string(255, 'a'));
  // puts applies neither limit and shows the text in full.
  EXPECT_EQ(run.lines[5], hundred);

  std::string many;
  // Forty ten-digit numbers with 39 separators of three characters make 400 + 117 = 517 characters
  // of output, well over 255. The number itself fits in a 32-bit int, so it prints unchanged.
  for (int i = 0; i < 40; ++i) many += (i ? ", " : "") + std::string("1234567890");
  run = runMain("", "print(" + many + ");");
  ASSERT_EQ(run.code, 0);
  ASSERT_EQ(run.lines.size(), 1u);
  std::string full;
  for (int i = 0; i < 40; ++i) full += (i ? " , " : "") + std::string("1234567890");
  // The cut ignores the borders between values and may fall inside a number.
  EXPECT_EQ(run.lines[0], full.substr(0, 255));
}

TEST(BuiltinOutput, ExitEndsTheRunFromAnyDepth) {
  // depth(5) calls itself down to n == 0, so six calls are open when exit(0) runs. None of them
  // resumes to print "back", and main does not reach "after".
  ScriptRun run = runMain("int depth(int n) { if (n == 0) exit(0); depth(n - 1); puts(\"back\"); }",
                          "depth(5); puts(\"after\");");
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(run.lines.empty());
}

// --- Locale --------------------------------------------------------------------

// A locale that writes a decimal comma, built for the test when the system
// has none installed.
class CommaLocale {
 public:
  // Tries the installed locale first and compiles one into a temporary directory only if that
  // fails. When neither works, locale_ stays null and the caller has to check get().
  CommaLocale() {
    locale_ = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
    if (locale_) return;
    // The output directory bears the locale's own name, because newlocale looks for that name
    // below LOCPATH.
    std::string command =
        "localedef -i de_DE -f UTF-8 " + dir_.file("de_DE.UTF-8") + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return;
    const char* old = std::getenv("LOCPATH");
    // Copied because the setenv below may invalidate the text getenv returned. Later old serves
    // only to tell an unset variable from an empty one, which is restored as empty.
    std::string saved = old ? old : "";
    setenv("LOCPATH", dir_.path().c_str(), 1);
    {
#if defined(__SANITIZE_ADDRESS__)
      // newlocale never frees its copy of LOCPATH.
      __lsan::ScopedDisabler leaksInGlibc;
#endif
      locale_ = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
    }
    if (old)
      setenv("LOCPATH", saved.c_str(), 1);
    else
      unsetenv("LOCPATH");
  }
  ~CommaLocale() {
    // freelocale must not be given a null locale, which is what remains when none could be made.
    // dir_ is removed only after this body has run.
    if (locale_) freelocale(locale_);
  }
  locale_t get() const { return locale_; }

 private:
  test::TempDir dir_;
  locale_t locale_ = nullptr;
};

TEST(BuiltinFormatting, NumbersUseTheCLocaleWhateverTheThreadsLocale) {
  CommaLocale comma;
  // Going on would be pointless: uselocale with a null locale changes nothing, so the control
  // check for "2,5" would fail.
  if (!comma.get()) GTEST_SKIP() << "no locale with a decimal comma can be made here";
  // Changes the locale of this thread only and returns the one to restore.
  locale_t previous = uselocale(comma.get());
  char check[16];
  // A control: plain snprintf has to follow the comma locale, or the results below would prove
  // nothing.
  std::snprintf(check, sizeof check, "%g", 2.5);
  std::string formatted = formatInCLocale(79, "%g|%.2f", 2.5, 0.25);
  double scanned = scanDouble("2.5");
  // The old locale returns before any assertion, since a failing ASSERT leaves the test at once
  // and comma's destructor would then free a locale still in use. The value returned is the locale
  // that was active until now, which shows whether the formatting and scanning left it in place.
  locale_t during = uselocale(previous);
  ASSERT_STREQ(check, "2,5");      // the locale really writes a comma
  EXPECT_EQ(during, comma.get());  // and the formatting put it back
  EXPECT_EQ(formatted, "2.5|0.25");
  EXPECT_EQ(scanned, 2.5);
}

}  // namespace
}  // namespace kurvo
