// Reports of script variables inspected by name: the report formats for
// scalars, strings, arrays, pointers and macros, the failures, and the
// locals seen from a breakpoint.
#include "script/variable_display.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "script/interpreter.h"
#include "script/lexer.h"
#include "script/preprocessor.h"
#include "script/values.h"
#include "support/script_runner.h"
#include "text/linelist.h"

namespace kurvo {
namespace {

using test::globalValue;
using test::runScriptText;

// The report's texts, or the failure message as the only element after "!".
std::vector<std::string> report(const std::string& name) {
  Message message;
  auto lines = describeValue(name, message);
  // The "!" keeps a failure apart from a report of one line, so a test can compare both through
  // the same vector.
  if (!lines) return {"!" + message};
  std::vector<std::string> texts;
  for (const ReportLine& l : *lines) texts.push_back(l.text);
  return texts;
}

// Streams the identity in lower-case hex without a 0x prefix, the form a pointer's report line
// uses, so a test can build the expected text without a fixed number.
std::string hexIdentity(const ValueDescriptor* target) {
  std::ostringstream s;
  s << std::hex << pointerIdentity(target);
  return s.str();
}

// Loads element 0 of a global pointer into a cell and returns the descriptor it points to. A
// script that declares the global must have run before, since the lookup goes to the variables
// that run left.
const ValueDescriptor* targetOf(const char* global) {
  ValueCell cell;
  loadElement(cell, variables.globals.find(nameHash(global)), 0);
  return cell.target;
}

// One script and the report expected for a name once the script has ended. The name may carry
// leading stars, and a failure is written as its message after "!".
struct ReportCase {
  const char* source;
  const char* name;
  std::vector<std::string> lines;
};

// GoogleTest finds this by argument-dependent lookup and prints the name and script of a failing
// case; without it the parameter would show as raw bytes.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name << " in " << c.source; }

class VariableReport : public testing::TestWithParam<ReportCase> {};

// The script runs to its end before the name is looked up, so a case can show only globals: a
// function's locals are out of scope by then.
TEST_P(VariableReport, ShowsTheValue) {
  const ReportCase& c = GetParam();
  ASSERT_EQ(runScriptText(c.source), 0) << c.source;
  EXPECT_EQ(report(c.name), c.lines) << c.source;
}

// Floating values fill 16 characters after the equals sign: four blanks before the 12 of
// 5.000000e-01, three before the 13 of -1.234500e+03. A char array reads as a string up to its
// terminator or its size, so the full s[3] gives xyz and s[8] stops after ab. A single row, as in
// t[1][4], still counts as a string, and a freed char pointer gives an empty one.
INSTANTIATE_TEST_SUITE_P(
    Scalars, VariableReport,
    testing::Values(
        ReportCase{"int x = 5; main() { }", "x", {"int x = 5"}},
        ReportCase{"char c = 'A'; main() { }", "c", {"char c = A"}},
        ReportCase{"float f = 0.5; main() { }", "f", {"float f =    5.000000e-01"}},
        ReportCase{"double d; main() { d = -1234.5; }", "d", {"double d =   -1.234500e+03"}},
        ReportCase{"char s[] = \"abc\"; main() { }", "s", {"string s = abc"}},
        ReportCase{
            "char s[3]; main() { s[0] = 'x'; s[1] = 'y'; s[2] = 'z'; }", "s", {"string s = xyz"}},
        ReportCase{"char s[8]; main() { strcpy(s, \"ab\"); }", "s", {"string s = ab"}},
        ReportCase{"char t[1][4]; main() { strcpy(t, \"ab\"); }", "t", {"string t = ab"}},
        ReportCase{"char *p; main() { p = malloc(4); free(p); }", "p", {"string p = "}}));

// Minima and maxima are taken down each column: the third column of m holds 3 and -6, so -6 stands
// among the minima and 3 among the maxima. A one-dimensional array counts as one column, so v has
// 3 rows. Each floating element takes 17 characters, trailing blank included, which keeps the
// columns aligned whatever the sign. A char array with more than one row, like t[2][2], is listed
// by element and compared by character.
INSTANTIATE_TEST_SUITE_P(
    Arrays, VariableReport,
    testing::Values(
        ReportCase{
            "double m[2][3];\n"
            "main() { m[0][0] = 1; m[0][1] = -2; m[0][2] = 3;"
            " m[1][0] = 4; m[1][1] = 5; m[1][2] = -6; }",
            "m",
            {"array m has 3 cols and 2 rows", "a total of 6 elements of type double", " ",
             "    1.000000e+00    -2.000000e+00     3.000000e+00 ",
             "    4.000000e+00     5.000000e+00    -6.000000e+00 ", " ", "min value of each column",
             "    1.000000e+00    -2.000000e+00    -6.000000e+00 ", " ", "max value of each column",
             "    4.000000e+00     5.000000e+00     3.000000e+00 "}},
        ReportCase{"int v[3] = {7, -1, 4}; main() { }",
                   "v",
                   {"array v has 1 cols and 3 rows", "a total of 3 elements of type int", " ",
                    " 7 ", " -1 ", " 4 ", " ", "min value of each column", " -1 ", " ",
                    "max value of each column", " 7 "}},
        ReportCase{"float w[1][2]; main() { w[0][1] = 2.5; }",
                   "w",
                   {"array w has 2 cols and 1 rows", "a total of 2 elements of type float", " ",
                    "    0.000000e+00     2.500000e+00 ", " ", "min value of each column",
                    "    0.000000e+00     2.500000e+00 ", " ", "max value of each column",
                    "    0.000000e+00     2.500000e+00 "}},
        ReportCase{"char t[2][2]; main() { t[0][0] = 'd'; t[0][1] = 'a'; t[1][0] = 'b'; "
                   "t[1][1] = 'c'; }",
                   "t",
                   {"array t has 2 cols and 2 rows", "a total of 4 elements of type char", " ",
                    " d  a ", " b  c ", " ", "min value of each column", " b  a ", " ",
                    "max value of each column", " d  c "}}));

// Stars are followed one at a time: for **p the first reaches the int x, and the second finds no
// pointer to follow. A lone star leaves an empty name, which fails like an unknown variable.
INSTANTIATE_TEST_SUITE_P(
    Failures, VariableReport,
    testing::Values(ReportCase{"int x; main() { }", "q", {"!not a variable, or out of scope"}},
                    ReportCase{"int x; main() { }", "*x", {"!not a pointer"}},
                    ReportCase{"int x, *p; main() { p = &x; }", "**p", {"!not a pointer"}},
                    ReportCase{"int *p; main() { p = 0; }", "*p", {"!null pointer"}},
                    ReportCase{"int *a[2]; main() { }", "a", {"!unknown type"}},
                    ReportCase{"int x; main() { }", "*", {"!not a variable, or out of scope"}}));

// The stars reach an element, which is shown by its own type.
INSTANTIATE_TEST_SUITE_P(
    Stars, VariableReport,
    testing::Values(
        ReportCase{"int x = 7; int *p; main() { p = &x; }", "*p", {"int *p = 7"}},
        ReportCase{
            "int x = 7; int *p, **pp; main() { p = &x; pp = &p; }", "**pp", {"int **pp = 7"}},
        ReportCase{"double a[3]; main() { a[0] = 0.125; }", "*a", {"double *a =    1.250000e-01"}},
        ReportCase{"char s[] = \"hi\"; main() { }", "*s", {"char *s = h"}}));

TEST(VariableReport, PointersShowWhereTheyPoint) {
  ASSERT_EQ(runScriptText("int x; int *p, **pp; main() { p = &x; pp = &p; }"), 0);
  const ValueDescriptor* p = targetOf("p");
  EXPECT_EQ(report("p"), std::vector<std::string>{"pointer p = " + hexIdentity(p)});
  // One star on pp reaches p, itself a pointer, so the report shows where p points and not the
  // identity of p.
  EXPECT_EQ(report("*pp"), std::vector<std::string>{"pointer *pp = " + hexIdentity(p)});
  // A pointer to a variable is no null pointer.
  EXPECT_NE(report("p"), std::vector<std::string>{"pointer p = 0"});
}

TEST(VariableReport, ArrayLinesAreNumberedFromTwo) {
  ASSERT_EQ(runScriptText("int v[2]; main() { }"), 0);
  Message message;
  auto lines = describeValue("v", message);
  ASSERT_TRUE(lines);
  // Two headings, a blank and 2 rows, then a blank, a heading and one line each for the minima and
  // the maxima: 3 + 2 + 3 + 3 = 11, numbered 2 to 12.
  ASSERT_EQ(lines->size(), 11u);
  for (size_t i = 0; i < lines->size(); ++i) EXPECT_EQ((*lines)[i].number, int32_t(i + 2));
}

// Elements that would make a line longer than 255 characters are left out,
// and only the displayed ones count for the minima and maxima.
TEST(VariableReport, LongLinesLeaveElementsOut) {
  // Row 0 rises from 100000 and row 1 falls from 200000; in column 99 they are still 100099 and
  // 199901. Row 0 therefore holds the minimum of each column and row 1 the maximum, so the rows
  // double as the expected minima and maxima.
  ASSERT_EQ(runScriptText("int w[2][100];\n"
                          "main() { int i; for (i = 0; i < 100; i++) { w[0][i] = 100000 + i;"
                          " w[1][i] = 200000 - i; } }"),
            0);
  std::vector<std::string> lines = report("w");
  ASSERT_EQ(lines.size(), 11u);
  std::string row0, row1, minima, maxima;
  // 31 pieces make 248 characters; a 32nd would make 256, one too many.
  for (int i = 0; i < 31; ++i) {  // 31 pieces of 8 characters fit in 255
    row0 += " " + std::to_string(100000 + i) + " ";
    row1 += " " + std::to_string(200000 - i) + " ";
  }
  EXPECT_EQ(lines[3], row0);
  EXPECT_EQ(lines[4], row1);
  EXPECT_EQ(lines[7], row0);
  EXPECT_EQ(lines[10], row1);
}

TEST(VariableReport, LongStringsAreCut) {
  ASSERT_EQ(runScriptText("char s[300];\n"
                          "main() { int i; for (i = 0; i < 299; i++) s[i] = 'k'; }"),
            0);
  std::vector<std::string> lines = report("s");
  ASSERT_EQ(lines.size(), 1u);
  // The limit of 255 covers the whole line: the 11 characters of "string s = " leave room for 244
  // of the 299 k's.
  EXPECT_EQ(lines[0], "string s = " + std::string(255 - 11, 'k'));
}

TEST(VariableReport, MacrosAreReportedWhenNoVariableHasTheName) {
  ASSERT_EQ(runScriptText("int x; main() { }"), 0);
  defineMacro(Macro{"N", "", "10", 0, false});
  // x is now both a variable holding 0 and a macro for 99, so its report shows which lookup wins.
  defineMacro(Macro{"x", "", "99", 0, false});
  EXPECT_EQ(report("N"), std::vector<std::string>{"define N = 10"});
  EXPECT_EQ(report("x"), std::vector<std::string>{"int x = 0"});  // variables come first
  EXPECT_EQ(report("M"), std::vector<std::string>{"!not a variable, or out of scope"});
  // Macros are global state, so they are released here and not left to the tests that follow.
  releaseMacros();
}

TEST(VariableReport, ShowValueHandsTheReportOrTheMessageOn) {
  ASSERT_EQ(runScriptText("int x = 3; main() { }"), 0);
  std::string title, message;
  std::vector<ReportLine> shown;
  // Both hooks capture this test's locals by reference, so they are cleared at the end; a later
  // showValue would otherwise write to strings that no longer exist.
  valueDisplayHooks.showReport = [&](const std::string& t, const std::vector<ReportLine>& l) {
    title = t;
    shown = l;
  };
  valueDisplayHooks.showMessage = [&](const std::string& m) { message = m; };
  EXPECT_TRUE(showValue("x"));
  EXPECT_EQ(title, "data value(s) of x");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "int x = 3");
  EXPECT_FALSE(showValue("nothing"));
  EXPECT_EQ(message, "not a variable, or out of scope");
  valueDisplayHooks.showReport = nullptr;
  valueDisplayHooks.showMessage = nullptr;
}

// --- Breakpoints ---------------------------------------------------------------

// Runs `source` with the lines whose numbers are in `marked` as breakpoints;
// at each, reports `name`.
std::vector<std::vector<std::string>> breakpointReports;
std::string breakpointName;

// The hook is not told which variable to inspect: the name comes in through breakpointName, and
// the results gather in breakpointReports, one entry for each stop.
void reportAtBreakpoint(const char*) { breakpointReports.push_back(report(breakpointName)); }

// A breakpoint is a mark on a line record, so the script is run from a line list. Reports of an
// earlier call are dropped first, the hook is set only around the run so that other runs do not
// report, and the lines are freed once the run is over. Returns the run's code, 0 for success.
int runWithBreakpoint(const std::string& source, int32_t marked, const std::string& name) {
  LineRecord* head = test::linesFromText(source);
  for (LineRecord* l = head; l; l = l->next)
    if (l->number == marked) l->mark = MARK_BREAKPOINT;
  breakpointReports.clear();
  breakpointName = name;
  lexer.breakpointHook = reportAtBreakpoint;
  int code = runEncoded(head);
  lexer.breakpointHook = nullptr;
  freeLines(head);
  return code;
}

TEST(VariableReport, LocalsAreVisibleWhileTheirFunctionRuns) {
  const char* source =
      "int g = 1;\n"
      "f(int k)\n"
      "{\n"
      "  int j;\n"
      "  j = k * 2;\n"
      "  g = j;\n"
      "}\n"
      "main()\n"
      "{\n"
      "  f(21);\n"
      "}\n";
  ASSERT_EQ(runWithBreakpoint(source, 5, "k"), 0);
  ASSERT_FALSE(breakpointReports.empty());
  // Only the last stop is compared, so the test does not depend on how often the hook fires for
  // the line.
  EXPECT_EQ(breakpointReports.back(), std::vector<std::string>{"int k = 21"});
  // k went out of scope with its function, while the global g keeps 21 * 2 = 42 after the run.
  EXPECT_EQ(report("k"), std::vector<std::string>{"!not a variable, or out of scope"});
  EXPECT_EQ(report("g"), std::vector<std::string>{"int g = 42"});
}

// Looking at a variable in the middle of an expression leaves the
// assignment's target alone.
TEST(VariableReport, InspectingDoesNotDisturbTheRun) {
  const char* source =
      "int x; int b;\n"
      "main()\n"
      "{\n"
      "  x\n"
      "    = 3;\n"
      "}\n";
  ASSERT_EQ(runWithBreakpoint(source, 5, "b"), 0);
  ASSERT_FALSE(breakpointReports.empty());
  EXPECT_EQ(breakpointReports.back(), std::vector<std::string>{"int b = 0"});
  EXPECT_EQ(globalValue("x"), 3);
  EXPECT_EQ(globalValue("b"), 0);
}

}  // namespace
}  // namespace kurvo
