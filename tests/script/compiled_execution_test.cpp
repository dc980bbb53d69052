// Compiled execution against the token reader: every script runs both ways
// and must leave the same trace (result, error and where the reader stood at
// it, the globals, what it printed, what a probe built-in saw of the line it
// was called from and of the line's item count, the breakpoints met).
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "script/builtin_table.h"
#include "script/builtins.h"
#include "script/compile_cache.h"
#include "script/compiled_expressions.h"
#include "script/declarations.h"
#include "script/decoded_program.h"
#include "script/errors.h"
#include "script/expression_compiler.h"
#include "script/interpreter.h"
#include "script/lexer.h"
#include "script/run_output.h"
#include "script/statement_ends.h"
#include "script/statements.h"
#include "script/values.h"
#include "support/script_runner.h"
#include "text/linelist.h"

namespace kurvo {
namespace {

// Points into the result of the run in progress. `run` sets it before the script starts and clears
// it before returning, because it borrows a vector inside that function's local `result`. While it
// is null, `note` drops what it is given.
std::vector<std::string>* trace = nullptr;

// Output, probes and breakpoints append to one list in the order they happen, so two runs that do
// the same things in another order leave different traces.
void note(const std::string& line) {
  if (trace) trace->push_back(line);
}

// The first conversion in `f` must take a double and the later ones a `long`, since those are the
// types passed on. A format with fewer conversions is fine: surplus arguments are ignored. Text
// beyond 159 characters is cut, so strings of unknown length are appended by the caller and not
// formatted here.
std::string format(const char* f, double a, long b = 0, long c = 0, long d = 0) {
  char text[160];
  std::snprintf(text, sizeof text, f, a, b, c, d);
  return text;
}

// `whereis(x)` in the scripts below: a built-in outside the C library that
// notes its argument, the line it is called from, its item number on that
// line and the caller's line.
ValueDescriptor* probe() {
  // The argument is read before anything is noted, so a probe nested in it leaves its own event
  // ahead of this one.
  double x = fetchDouble(ARG_ONLY);
  note(format("probe %g line %ld item %ld caller %ld", x, currentSourceLine(), takeLineItem(),
              callerSourceLine()));
  // A fixed result makes the calls usable as operands: `whereis(1) + whereis(2)` is 14 whatever
  // the arguments are.
  return makeIntResult(7);
}

// Probes that read their lists as the graphics and plotting built-ins do,
// noting what they read.
//
// `lineto(x, y, ...)`: pairs, each checked before the next is read.
ValueDescriptor* pairsProbe() {
  expectDelimiter('(', ERR_PARENS_EXPECTED);
  int delimiter, pairs = 0;
  do {
    double x = fetchDouble(ARG_MIDDLE);
    ValueCell y;
    // The inner call fills `y` and returns the type it found; the outer one then converts the cell
    // in place, after which `y.d` may be read.
    convertArgument(y, evalArgument(y), TYPE_DOUBLE);
    // The check stands after both values of a pair are read and before the pair is noted. For
    // `lineto(1, 2, -1, 3, 5, 6)` the trace holds the pair 1 2, then the error, and the values 5
    // and 6 are not read. A compiled call that evaluated the whole list beforehand would differ as
    // soon as a later argument prints, stores or fails.
    if (x < 0) raiseError(ERR_NO_CURRENT_POINT);
    // `format` has room for one double, so the coordinates take a call each. Seventeen significant
    // digits tell any two different doubles apart, so a result that is off in its last bit shows
    // up.
    note(format("pair %.17g", x) + format(" %.17g", y.d) +
         format(" line %g item %ld", currentSourceLine(), takeLineItem()));
    ++pairs;
    delimiter = nextDelimiter();
  } while (delimiter == ',');
  // The loop ends at the first delimiter that is not a comma, and anything but the closing
  // parenthesis there is an error.
  if (delimiter != ')') raiseError(ERR_PARENS_EXPECTED);
  // The number of pairs is the result, so `lineto(1, 2, 3, 4)` is worth 2 in an expression.
  return makeIntResult(pairs);
}

// `ticklabel(...)`: values of any type, or none.
ValueDescriptor* valuesProbe() {
  expectDelimiter('(', ERR_PARENS_EXPECTED);
  // An empty list has to be caught here, because the loop below reads a value before it looks for
  // a delimiter.
  if (acceptDelimiter(')')) {
    note("values none");
    return makeIntResult(0);
  }
  int count = 0;
  do {
    ValueCell cell;
    TypeCode t = evalArgument(cell);
    // Arithmetic values are brought to double so that one format prints them. A pointer is noted
    // by its type number alone, as its address may differ between the two runs.
    if (isArithmetic(t)) convertValue(t, TYPE_DOUBLE, cell);
    note(format("value type %g", t) + (isArithmetic(t) ? format(" %.17g", cell.d) : ""));
    ++count;
  } while (acceptDelimiter(','));
  expectDelimiter(')', ERR_PARENS_EXPECTED);
  // The half makes the result a real number that an int cannot hold: two values give 2.5, so a
  // caller that took the result for an int would compute something else.
  return makeDoubleResult(count + 0.5);
}

// `get(x, y)`: the first argument read as compiled, the rest token by token.
ValueDescriptor* tokensProbe() {
  double x = fetchDouble(ARG_FIRST);
  readArgumentTokens();
  int32_t y = fetchInt(ARG_LAST);
  note(format("tokens %g %ld", x, y));
  return makeIntResult(y);
}

// `elements` and `describe` call each other, since an element that is a pointer is described by
// what it points to.
std::string describe(const ValueDescriptor* d, int depth);

// Lists at most 40 elements, each after a space. An element that cannot be loaded ends the list
// with its error code and does not abandon the trace, so a pointer left outside its block can
// still be compared between runs.
std::string elements(const ValueDescriptor* d, int depth) {
  std::string text;
  for (int32_t i = 0; i < d->count && i < 40; ++i) {
    ValueCell cell;
    TypeCode t;
    try {
      t = loadElement(cell, d, i);
    } catch (const ScriptError& e) {
      // A pointer left outside its block.
      return text + format(" error %g", e.code());
    }
    switch (t) {
      case TYPE_CHAR:
        text += format(" %g", cell.c);
        break;
      case TYPE_INT:
        text += format(" %g", cell.i);
        break;
      case TYPE_FLOAT:
        text += format(" %g", cell.f);
        break;
      case TYPE_DOUBLE:
        text += format(" %.17g", cell.d);
        break;
      default:
        // The depth limit ends the walk when pointers form a cycle or a long chain. Starting from
        // a global at depth 0, targets are described at depths 1, 2 and 3; a pointer found at
        // depth 3 gives "none", the same text as a null pointer.
        text += " -> " + (cell.target && depth < 3 ? describe(cell.target, depth + 1) : "none");
        break;
    }
  }
  return text;
}

// A descriptor and what it holds, without pointer identities (they differ
// from run to run).
std::string describe(const ValueDescriptor* d, int depth) {
  std::string text = format("type %g count %ld offset %ld", d->type, d->count, d->offset);
  // Elements are loaded only when there is storage to load them from, either the descriptor's own
  // cell or a block that has data. Otherwise type, count and offset are the whole description.
  if (d->ownCell || (d->block && d->block->data)) text += elements(d, depth);
  return "[" + text + "]";
}

// What one run left behind, in a form that can be compared and printed. Everything in it is a
// number or text copied out of the interpreter, so it stays valid after the next run replaces the
// variables and lines.
struct RunTrace {
  // Zero for a run without error, which includes `exit(0)`. A script ended by `exit(3)` counts as
  // ended in error, as its code is not zero.
  int code = 0;
  std::string errorAt;  // line number, position and text of the reader after an error
  std::string globals;
  std::vector<std::string> events;  // output lines, probes and breakpoints in order

  // The defaulted comparison covers each field, so a field added here takes part in the tests
  // without further change. It must then hold nothing that differs between two equal runs, such as
  // an address.
  bool operator==(const RunTrace&) const = default;
};

// GoogleTest prints both traces through this operator when `EXPECT_EQ` fails, with one event to a
// line so that the first difference is easy to find.
std::ostream& operator<<(std::ostream& os, const RunTrace& t) {
  os << "code " << t.code << " at " << t.errorAt << "\n" << t.globals << "\n";
  for (const std::string& e : t.events) os << "  " << e << "\n";
  return os;
}

// Adds the value of the global `r` at the moment the breakpoint is met, which shows whether the
// statements before it have already stored their results. A script without a global `r` gets the
// line text alone.
void noteBreakpoint(const char* line) {
  std::string text = std::string("break ") + line;
  if (ValueDescriptor* r = variables.globals.find(nameHash("r"))) text += " r " + describe(r, 0);
  note(text);
}

// Executes one script from its text, either compiled or by the token reader, and gathers its
// trace. The interpreter's state is global, so the hooks and the mode are set for this run and put
// back afterwards, and two runs cannot overlap.
RunTrace run(const std::string& source, bool compiled, const std::vector<int>& breakpoints) {
  RunTrace result;
  trace = &result.events;
  runBuffers.outputListener = [](std::string_view text) { note("out " + std::string(text)); };
  setCompiledExecution(compiled);
  LineRecord* lines = test::linesFromText(source);
  // Marks go on the freshly built lines and so have to be set before the run starts. A number that
  // no line has marks nothing.
  for (LineRecord* l = lines; l; l = l->next)
    for (int b : breakpoints)
      if (l->number == b) l->mark = MARK_BREAKPOINT;
  lexer.breakpointHook = noteBreakpoint;
  result.code = runEncoded(lines);
  lexer.breakpointHook = nullptr;
  // The reader still stands where the error left it. Line number, position and text are copied out
  // here, ahead of `freeLines` and of the next run, which moves the reader.
  if (result.code != 0 && lexer.line)
    result.errorAt = format("line %g pos %ld ", lexer.line->number, lexer.pos) + lexer.line->text;
  // The globals outlive the run itself and are read after it, so this sees their final values also
  // when the script stopped in an error.
  variables.globals.forEach([&](int32_t name, ValueDescriptor* d) {
    result.globals += format("%g ", name) + describe(d, 0) + "\n";
  });
  freeLines(lines);
  // Compiled execution is left switched on whichever way this run went, so that a token reader run
  // does not change the mode for whatever executes next in the process.
  setCompiledExecution(true);
  runBuffers.outputListener = nullptr;
  trace = nullptr;
  return result;
}

struct Script {
  std::string source;
};

// Every main body starts by calling the probe, so that a run shows that it
// got there.
bool reachedMain(const RunTrace& t) {
  // A search at position 0 alone is a test for the beginning of the string. The space after the 0
  // matters: without it `whereis(0.5)`, noted as "probe 0.5 line ...", would count as well.
  for (const std::string& e : t.events)
    if (e.rfind("probe 0 ", 0) == 0) return true;
  return false;
}

// How the token reader's run is expected to end. EITHER puts no condition on its code and suits
// lists that mix both endings and programs whose ending is not known beforehand.
enum class Ending { NORMALLY, IN_ERROR, EITHER };

// Puts the probes into the global built-in table for the length of a test and puts the former
// functions back afterwards. The scripts then reach the probes through ordinary calls, by names
// the interpreter already knows.
class CompiledExecution : public testing::Test {
 protected:
  void SetUp() override {
    for (const Probe& p : kProbes) {
      int row = builtinIndex(p.name);
      // A negative row means that the table lacks the name. The assertion leaves `SetUp` before
      // the row is used as an index, GoogleTest skips the test body, and `TearDown` still restores
      // the rows saved up to then.
      ASSERT_GE(row, 0);
      // The old function must be saved before the next statement overwrites it.
      saved_.push_back({row, builtinTable[row].function});
      builtinTable[row].function = p.function;
    }
  }
  void TearDown() override {
    for (const auto& [row, function] : saved_) builtinTable[row].function = function;
  }

  // Runs each script both ways; the token reader's run must end as `ending`
  // says, so that no comparison passes by failing early in both.
  void expectSameRuns(const std::vector<Script>& scripts, Ending ending,
                      std::vector<int> breakpoints = {}) {
    for (const Script& script : scripts) {
      RunTrace reader = run(script.source, false, breakpoints);
      RunTrace compiled = run(script.source, true, breakpoints);
      // A failed expectation does not end the loop, so one differing script does not hide the
      // others. The script's source is added to the message, as the traces alone do not tell which
      // one it was.
      EXPECT_EQ(reader, compiled) << script.source;
      if (ending == Ending::NORMALLY) {
        EXPECT_EQ(reader.code, 0) << script.source;
      } else if (ending == Ending::IN_ERROR) {
        EXPECT_NE(reader.code, 0) << script.source;
      }
      // Checking the reader's trace is enough: if the compiled run had not got to main, its events
      // would differ and the comparison above would have failed.
      EXPECT_TRUE(reachedMain(reader)) << script.source;
    }
  }

 private:
  struct Probe {
    const char* name;
    BuiltinFunction function;
  };
  // Each name must be a row of the built-in table, and none may occur twice, or the second pass
  // would save a probe as the function to restore.
  static constexpr Probe kProbes[] = {
      {"whereis", probe}, {"lineto", pairsProbe}, {"ticklabel", valuesProbe}, {"get", tokensProbe}};
  // Pairs of table row and the function it held before the test.
  std::vector<std::pair<int, BuiltinFunction>> saved_;
};

// Scripts of one main body, after the given globals.
std::vector<Script> mains(const char* globals, std::initializer_list<const char*> bodies) {
  // The opening probe stands on a line of its own, so the body starts on a fresh line with its own
  // item count. The newline after the body lets a body end in an unfinished statement without
  // joining the closing brace to it.
  std::vector<Script> scripts;
  for (const char* body : bodies)
    scripts.push_back({std::string(globals) + "\nmain()\n{\nwhereis(0);\n" + body + "\n}\n"});
  return scripts;
}

// Many bodies use `i`, `j`, `k`, `n` or array elements without assigning them first and so depend
// on globals starting at zero. The sizes matter too: `a[5]` and `m[3][0]` are errors because of
// the bounds declared here. `stepped` has its `return` and the value on different lines, so that a
// call moves the reader across a line end inside the function.
const char* const kGlobals =
    "int r, i, j, k, n; char c; float f; double d, s; int a[5], m[3][4]; double v[4];\n"
    "int *p, *q, **pp; char text[] = \"abc\";\n"
    "int twice(int x) { return 2 * x; }\n"
    "double half(double x) { return x / 2; }\n"
    "int *first(int *t) { return t; }\n"
    "int none() { }\n"
    "int stepped() { whereis(2); return\n 5; }";

// Only agreement between the two runs and a zero code are checked here; values are compared with C
// in the `CompiledAndRead` tests. Some bodies, such as `r = ();`, are not C at all but are
// accepted by the interpreter, and the compiled run has to accept them alike.
TEST_F(CompiledExecution, ExpressionsGiveTheSameValues) {
  expectSameRuns(
      mains(kGlobals,
            {
                "r = 7 / 2; d = -7 / 2.0; f = 1.5; f = f * 3;",
                "r = 2 * 3 + 4 * 5 - 6 % 4; r = 1 << 2 + 1; r = 5 & 3 == 1; r = 1 | 2 ^ 3;",
                "c = 100; r = c * 3; c = c * 3; r = c; c = 'a' + 1; r = c << 2;",
                "r = 3 && 0 || 2; r = !0 + ~0; r = -8 >> 1; r = 1 << 33;",
                "i = 5; r = i++ + i; r = ++i; r = i--; r = --i; d = 1.5; d++; ++d; f--; --f;",
                "r = (a[1] = 4) + 1; a[2] += a[1] * 2; a[3] -= 1; a[4] *= 3; r = a[1] % 3;",
                "r = 17; r %= 5; r <<= 2; r |= 1; r ^= 3; r &= 6; r >>= 1; r /= 2;",
                "m[1][2] = 7; m[2][3] = m[1][2] * 2; r = m[2][3] + m[0][0]; v[3] = m[1][2] / 2.0;",
                "d = (double)1 / 4; r = (int)2.9; c = (char)300; f = (float)d; r = (int)-2.5;",
                "r = (); r = (r = 3) * 2; i = (j = 2) + (k = 3); r = ((i)) + (((j)));",
                "r = twice(21); d = half(3); r = twice(twice(twice(1))); d = half(twice(3));",
                "r = none(); r = twice(2.9); d = half(1) + twice(1);",
                "d = sin(1) + cos(2) * tan(0.5); d = sqrt(16) + pow(2, 10) + atan2(1, 2);",
                "d = fabs(-2) + floor(2.5) + ceil(2.5) + fmod(7, 3) + exp(0) + log(1);",
                "r = abs(-5) + strlen(text) + atoi(\"42\"); d = atof(\"2.5\") + log10(100);",
                "s = 0; for (i = 1; i <= 10; i++) s = s + sin(i); d = s;",
                "printf(\"%d %g %s\", 3, 2.5, text); print(1, 2.5, 'c'); puts(text);",
                "p = a; p[1] = 9; r = *p + p[1]; q = p + 2; *q = 5; r = q - p; r = a[2];",
                "p = a + 1; p++; r = *p; p--; r = *p; p += 2; r = *p; p -= 1; r = p[0];",
                "pp = &p; p = a; **pp = 3; r = a[0]; r = **pp + a[0]; q = first(a); r = *q;",
                "p = &i; *p = 8; r = i; r = &i == p; r = p != q; r = p > q;",
                "text[0] = 'x'; r = text[0]; c = text[1]; c++; r = c;",
                "r = whereis(1) + whereis(2); whereis(r);",
                "d = 1e300; f = d; r = f > 0;",
                "r = sizeof(int) + sizeof(double);",
                "r = 1 ? 2 : 3; r = 0 ? 2 : 3 + twice(1);",
                "r = 1; exit(0); r = 2;",
            }),
      Ending::NORMALLY);
}

// The error position is part of the trace, so a compiled run has to leave the reader on the line
// and at the position where reading token by token would have stopped. Adding twice to a pointer,
// as in `p + 1 + 2`, is an error in this language. It is therefore tried in each kind of place:
// assigned, as a condition, in parentheses, as an index, as an argument of a user's function and
// of a built-in, and as an operand of a shift and of a comparison.
TEST_F(CompiledExecution, ErrorsStopAtTheSamePlace) {
  expectSameRuns(mains(kGlobals,
                       {
                           "r = 1; r = r / 0;",
                           "r = 1; d = 1.0 / 0.0;",
                           "r = 7 % 0;",
                           "d = 1.5 % 2;",
                           "d = !1.0;",
                           "r = a[5];",
                           "r = a[-1];",
                           "r = m[3][0];",
                           "r = m[1][-1];",
                           "r = a[1.5e10];",
                           "r = a[p];",
                           "r = r[1];",
                           "r = *r;",
                           "r = (int)1e300;",
                           "r = twice(p);",
                           "p = a; r = p * 2;",
                           "p = a; q = a; r = p + q;",
                           "p = a; d = p + 1.5;",
                           "p = a; q = p + 1 + 2;",
                           "p = a; q = 1 + p + 2 + 3;",
                           "p = a; if (p + 1 + 2) r = 1;",
                           "p = a; r = (p + 1 + 2);",
                           "p = a; r = a[p + 1 + 2];",
                           "p = a; r = twice(p + 1 + 2);",
                           "p = a; d = sin(p + 1 + 2);",
                           "p = a; r = r << p + 1 + 2;",
                           "p = a; r = 2 < p + 1 + 2;",
                           "p = a; q = p + 1 + 2 < 2;",
                           "p = a; q = a; q = p - q + 1 + 2;",
                           "d = sqrt(-1);",
                           "d = acos(2);",
                           "d = sin(p);",
                           "d = pow(p, 2);",
                           "r = abs(1.5);",
                           "r = 5 = 3;",
                           "r = 1 r;",
                           "r = twice(1, 2) + twice();",
                           "r = undefined(1);",
                           "r = (1 + 2;",
                           "r = a[1;",
                           "r = 5++;",
                           "r = x;",
                           "p = 0; r = *p;",
                           "exit(3);",
                           "printf(\"%d\");",
                           "printf(\"done\");",
                           "sprintf(text, r);",
                           "sprintf(text, text + 1);",
                           "sprintf(text, 5);",
                           "sprintf(text, undefined);",
                           "r = 0 < 1 < 2;",
                           "r = 2 > 1 == 1;",
                           "i = 3; r = i = 4;",
                       }),
                 Ending::IN_ERROR);
}

// A `;` on a later line makes the reader cross a line end to finish the statement, which changes
// the line number and item count the next probe sees. The second body divides by zero and the
// others run through, so no single ending fits the list.
TEST_F(CompiledExecution, TerminatorsOnLaterLinesAndProbesAgree) {
  expectSameRuns(mains(kGlobals,
                       {
                           "r = 1 +\n 2\n;",
                           "r = twice(3)\n;\nr = r / 0\n;",
                           "whereis(1); r = whereis(2)\n;\nwhereis(3); whereis(4);",
                           "r = whereis(1) + twice(2)\n\n\n;whereis(5);",
                       }),
                 Ending::EITHER);
}

// The bodies cover taken and skipped branches, leaving loops early, and blocks with their own
// variables. In `{ int t; t = 4; { int t; t = 5; r = t; } r = r * 10 + t; }` the inner `t` must
// not touch the outer one, which gives 54. In the loop around `case 1: r += 10; break; default:
// r++;` the four passes take `r` to 1, 11, 12 and 13.
TEST_F(CompiledExecution, StatementsTakeTheSamePaths) {
  expectSameRuns(
      mains(kGlobals,
            {
                "if (i) r = 1; else r = 2; if (!i) { r = r + 10; } else { r = 0; }",
                "for (i = 0; i < 6; i++) if (i % 2) r = r + i; else r = r - 1;",
                "for (i = 0; i < 6; i++) { if (i == 4) break; if (i == 1) continue; r += i; }",
                "i = 0; while (i < 10) { i++; if (i > 6) break; else if (i > 3) continue; r++; }",
                "for (i = 0; i < 3; i++) for (j = 0; j < 4; j++) { if (j == 2) break; r++; }",
                "for (i = 0; i < 3; i++) while (j < 5) j++; r = i * 10 + j;",
                "for (;;) { if (++i == 4) break; } r = i;",
                "for (i = 0; i < 3;) i++; for (; i < 6; i++); r = i;",
                "i = 5; while (i) i--; while (i < 3) { { i++; } } r = i;",
                "if (0) do { i++; } while (i < 3); r = i;",
                "r = 1; if (r) do r++; while (r < 4); else r = 100;",
                "for (i = 0; i < 4; i++) { switch (i) { case 1: r += 10; break; default: r++; } }",
                "for (i = 0; i < 4; i++) { switch (i) { case 1: if (i) continue; } r++; }",
                "for (i = 0; i < 3; i++) { int t; t = i * i; r = r + t; } r = r * 2;",
                "for (i = 0; i < 3; i++) { r = r + i; int t; t = r; } r = r + 1;",
                "{ int t; t = 4; { int t; t = 5; r = t; } r = r * 10 + t; }",
                "for (i = 0; i < 4; i++) { int t, u; t = i; { int t; t = 100; u = t; } "
                "r += t + u; }",
                "for (i = 0; i < 3; i++) { r = r + i; { int i; i = 7; r = r + i; } }",
                "{ char c2; float f2; double d2; int i2; c2 = 300; f2 = 1.5; d2 = f2 * 2; "
                "i2 = d2; r = c2 + i2; } { int a1,\n a2; a1 = 1; a2 = a1; r = r + a2; }",
                "for (i = 0; i < 4; i++) { int t[2]; { int u; u = t[1]; if (i == 2) break; "
                "r = r + u; } t[1] = i; }",
                "k = 3; while (k) { k--; whereis(k); }",
                "r = twice(3); if (r > 5) { r = half(r); } ;;; r++;",
                "i = 2; if (i == 1) r = 1; else if (i == 2) r = 2; else r = 3;",
                "for (i = 0; i < 3; i++) if (i) r++; else if (i == 5) r = 50; r = r * 7;",
                "for (i = 0; i < 3; i++) if (i == 1) { r += 2; } else r += 3; r++;",
                "p = a; for (i = 0; i < 5; i++) *p = i; for (q = a + 1; i < 9; i++) r += *q;",
                // The last variable read is what an assignment without one
                // stores into, also after statements whose value goes unused.
                "i = j; 5 = 7; r = j;",
                "i = 3; i += 2; 6 = 1; r = i;",
                "a[1] = 4; 9 = 5; r = a[1] * 10 + a[2];",
                "for (i = 0; i < 3; i = i + 1) r += i; 8 = 1; r = r * 10 + i;",
                "d = 2.5; d += 1; d++; 4 = 1; r = d;",
                "c = 'x'; c++; c += 1; r = c; f = 1.5; f++; f *= 2; d = f;",
                "p = a + 1; p++; q = p; p--; r = q - p; p += 2; p -= 1; r = r * 10 + (p - a);",
                "for (i = 5; i < 3; i++) r++; while (i < 3) r++; r = r + i;",
                "for (i = 0; i < 4; i += 2) { r = r + i; } for (; i > 0; i--) ; r = r * 10 + i;",
            }),
      Ending::NORMALLY);
}

// What a script printed, its output lines joined by '|'.
std::string printed(const RunTrace& t) {
  // Each call of the output listener is one piece, so two calls that print x give "x|x". The
  // prefix "out " has four characters, which is where the piece begins.
  std::string text;
  for (const std::string& e : t.events)
    if (e.rfind("out ", 0) == 0) text += (text.empty() ? "" : "|") + e.substr(4);
  return text;
}

struct PrintCase {
  const char* body;
  const char* printed;  // what C prints
};

// Agreement alone would also hold if both ways of running made the same mistake. These tests
// therefore compare what is printed with the result C gives as well.
class CompiledAndRead : public CompiledExecution {
 protected:
  // Runs each main body after the globals both ways: they must agree and
  // print what C prints.
  void expectPrinted(std::initializer_list<PrintCase> cases, const char* globals = kGlobals) {
    for (const PrintCase& c : cases) {
      std::vector<Script> script = mains(globals, {c.body});
      expectSameRuns(script, Ending::NORMALLY);
      // A further compiled run supplies the text, as `expectSameRuns` keeps its traces to itself.
      // The token reader needs no check of its own, because its output is part of the traces just
      // compared.
      EXPECT_EQ(printed(run(script[0].source, true, {})), c.printed) << c.body;
    }
  }
};

// An `else` must stay with its `if` also while the statement is merely skipped. In the first case
// `k` is 0, so the inner `if` is skipped together with its `else`, and `r` keeps the value 5. In
// the case printing 112, `i` = 0 and 2 add 1 each through the outer `else`, 1 adds 10 through the
// inner one, and 3 adds 100.
TEST_F(CompiledAndRead, ElseGoesWithTheNearestIfAlsoWhenSkipped) {
  expectPrinted({
      {"r = 5; if (k) if (j) r = 1; else r = 2; printf(\"%d\", r);", "5"},
      {"if (k) if (j) r = 1; else r = 2; else r = 3; printf(\"%d\", r);", "3"},
      {"k = 1; if (k) if (j) r = 1; else r = 2; else r = 3; printf(\"%d\", r);", "2"},
      {"k = 1; j = 1; if (k) if (j) r = 1; else r = 2; else r = 3; printf(\"%d\", r);", "1"},
      {"if (k) if (j) { r = 1; } else { r = 2; } else { r = 3; } printf(\"%d\", r);", "3"},
      {"if (k) if (j) r = 1; else if (n) r = 2; else r = 4; else r = 3; printf(\"%d\", r);", "3"},
      {"if (k) while (j < 3) if (j) r = 1; else r = 2; else r = 3; printf(\"%d\", r);", "3"},
      {"if (k) for (i = 0; i < 2; i++) if (i) r = 1; else r = 2; else r = 3; printf(\"%d\", r);",
       "3"},
      {"if (k) do if (j) r = 1; else r = 2; while (0); else r = 3; printf(\"%d\", r);", "3"},
      {"if (k) switch (j) { case 0: r = 1; } else r = 3; printf(\"%d\", r);", "3"},
      {"for (i = 0; i < 4; i++) if (i % 2) if (i == 3) r += 100; else r += 10; else r += 1;"
       " printf(\"%d\", r);",
       "112"},
      {"for (i = 0; i < 3; i++) if (i == 5) while (j < 3) if (j) r = 1; else r = 2; else r++;"
       " printf(\"%d\", r);",
       "3"},
      {"while (i < 2) { i++; if (i == 5) for (;;) if (j) r = 1; else r = 2; else r += 10; }"
       " printf(\"%d\", r);",
       "20"},
      {"for (i = 0; i < 5; i++) if (i == 2) break; else r += i; printf(\"%d %d\", r, i);", "1 2"},
  });
}

// `printf` with nothing to convert is written with a comma after the format; `printf("done");`
// without one is among the errors in `ErrorsStopAtTheSamePlace`. `sprintf` takes a format alone.
// Even without arguments `%%` comes out as a single percent sign.
TEST_F(CompiledAndRead, AFormatWithoutArgumentsPrintsAsItIs) {
  expectPrinted({
      {"printf(\"hello\",);", "hello"},
      {"printf(\"100%% sure\",); printf(\"%d%%\", 5);", "100% sure|5%"},
      {"sprintf(text, \"%%\"); puts(text); sprintf(text, \"ok\"); puts(text);", "%|ok"},
      {"for (i = 0; i < 2; i++) printf(\"x\",);", "x|x"},
      {"for (i = 0; i < 2; i++) { sprintf(text, \"%d\", i + 7); puts(text); }", "7|8"},
  });
}

// A loop body's locals, declared again on every pass, around calls whose
// own bodies declare the same names.
TEST_F(CompiledAndRead, LocalsDeclaredOnEveryPassAreTheirBlocksOwn) {
  // In the first case `inner(i)` adds 2i + 1 to `r` before returning i, and has a `t` of its own
  // in a loop. The passes leave `r` at 10, then 13 * 10 + 2 = 132, then 137 * 10 + 4 + 1 = 1375.
  // In the last case each active call of `down` must keep its `t` across the inner call: the calls
  // finish from n = 0 upwards and build 0, 1, 12, 123.
  expectPrinted(
      {
          {"for (i = 0; i < 3; i++) { int t; double h; t = inner(i) * 2; h = t / 4.0;\n"
           "r = r * 10 + t + (int)h; } printf(\"%d\", r);",
           "1375"},
          {"for (i = 0; i < 4; i++) { int a; a = i; { int b; b = a * 2;\n"
           "for (k = 0; k < 2; k++) { int a; a = b + k; r = r + a; } } r = r * 2 + a; }\n"
           "printf(\"%d\", r);",
           "129"},
          {"r = 0; down(3); printf(\"%d\", r);", "123"},
      },
      "int r, i, k;\n"
      "int inner(int x) { int j, t; for (j = 0; j < 2; j++) { int t; t = x + j; r = r + t; }\n"
      "return x; }\n"
      "int down(int n) { int t; t = n; if (n > 0) down(n - 1); r = r * 10 + t; }");
}

// Blocks left by `return`, `break` or `continue` on some runs and run to
// their end on others, also while calls of the same function are under way.
TEST_F(CompiledAndRead, BlocksLeftEarlyOnSomeRunsAgree) {
  // `first` leaves from inside a block for arguments above 2 and runs to its end for the others,
  // and one expression calls it both ways. With `i` = 0 it adds first(4) = 40 and first(0) = 1.
  // The five passes leave `r` at 41, 319, 239, 705 and 976. In the first case `k` counts the calls
  // of `fib` that do not return early, 88 for n = 10.
  expectPrinted(
      {
          {"r = fib(10); printf(\"%d %d\", r, k);", "55 88"},
          {"for (i = 0; i < 5; i++) r = (r * 7 + first(4 - i) + first(i)) % 1000;\n"
           "printf(\"%d\", r);",
           "976"},
          {"for (i = 0; i < 6; i++) { r = r + 1; if (i == 0) continue; r = r * 2;\n"
           "if (i == 4) break; r = r + 3; } printf(\"%d\", r);",
           "88"},
          {"for (k = 0; k < 3; k++) for (i = 0; i < 4; i++) { if (i == k) break; r = r * 3 + i; }\n"
           "printf(\"%d\", r);",
           "1"},
      },
      "int r, i, k;\n"
      "int fib(int n) { if (n < 2) return n; k++; return fib(n - 1) + fib(n - 2); }\n"
      "int first(int n) { int j; j = n; if (j > 2) { return j * 10; } j = j + 1; return j; }");
}

// Loops over locals of every kind, compared with locals and constants in
// either order, stepped in every way, changed in the body, and with the
// clauses on later lines.
TEST_F(CompiledAndRead, LoopHeadersOverLocalsOfEveryKindAgree) {
  // Each loop folds its counter into `s`, so a wrong number of passes or a wrong step changes the
  // total. After the loops `s` is 11, 13, 382, 391, 393, 390, 48763 and 48765. The seventh loop
  // sets `i` to 2 in its body when it is 1, so its body ends with `i` at 0, 2 and 3, and a counter
  // kept apart from the variable would show.
  expectPrinted({{"r = loops(); printf(\"%d\", r);", "48765"}},
                "int r;\n"
                "int loops() { int i, n; double x; char ch; int s;\n"
                "s = 0; n = 3;\n"
                "for (i = 0; i < 4; i++) s = s * 2 + i;\n"
                "for (x = 0; x < 2; x++) s = s + 1;\n"
                "for (ch = 'a'; ch < 'd'; ch++) s = s * 3 + ch % 5;\n"
                "for (i = 5; i > n; i--) s = s + i;\n"
                "for (i = 0; i <= 3; i += 2) s = s + i;\n"
                "for (i = 0; 3 > i; ++i) s = s - i;\n"
                "for (i = 0; i < 4; i++) { if (i == 1) i = 2; s = s * 5 + i; }\n"
                "for (i = 0;\n i < 2\n ; i\n ++) s++;\n"
                "return s; }");
}

// `continue` has to evaluate the condition and not go back to the top. The last case shows it:
// `while (0)` ends the loop after one pass, leaving `r` at 0 and `i` at 1, whereas a jump to the
// top would go on for ever. In the first case the pass with `i` = 2 is left out, so the sum is 1 +
// 3 + 4 + 5 = 13.
TEST_F(CompiledAndRead, ContinueInADoBodyGoesToTheCondition) {
  expectPrinted({
      {"do { i++; if (i == 2) continue; r += i; } while (i < 5); printf(\"%d\", r);", "13"},
      {"do if (++i < 3) continue; else r += i; while (i < 5); printf(\"%d\", r);", "12"},
      {"do { i++; { if (i % 2) { continue; } } r++; } while (i < 6); printf(\"%d %d\", r, i);",
       "3 6"},
      {"for (j = 0; j < 2; j++) do { i++; if (i % 2) continue; r++; } while (i < 4 * (j + 1));"
       " printf(\"%d %d\", r, i);",
       "4 8"},
      {"do { while (j < 3) { j++; if (j == 2) continue; r += j; } i++; } while (i < 2);"
       " printf(\"%d %d\", r, i);",
       "4 2"},
      {"do { i++; continue; r = 99; } while (0); printf(\"%d %d\", r, i);", "0 1"},
  });
}

// The body of a `do` need not be a block, so finding the `while` that closes it means stepping
// over a whole statement. In `do do n++; while (n < 2); while (++i < 3);` the first `while`
// belongs to the inner `do`. The inner loop runs twice in the first outer pass and once in each of
// the next two, so `n` ends at 4.
TEST_F(CompiledAndRead, ADoBodyCanBeAnIfElseOrADo) {
  expectPrinted({
      {"do if (i == 1) n += 10; else n++; while (++i < 3); printf(\"%d\", n);", "12"},
      {"do do n++; while (0); while (++i < 3); printf(\"%d\", n);", "3"},
      {"do do n++; while (n < 2); while (++i < 3); printf(\"%d\", n);", "4"},
      {"do if (i == 1) if (j) n = 5; else n += 10; else n++; while (++i < 3); printf(\"%d\", n);",
       "12"},
      {"do if (i == 0) n++; else if (i == 1) n += 10; else n += 100; while (++i < 3);"
       " printf(\"%d\", n);",
       "111"},
      {"do for (j = 0; j < 2; j++) n++; while (++i < 3); printf(\"%d\", n);", "6"},
      {"do if (i == 2) break; else n++; while (++i < 5); printf(\"%d %d\", n, i);", "2 2"},
      {"do { do n++; while (n < 2); } while (++i < 2); printf(\"%d\", n);", "3"},
      {"do { n++; if (n == 2) break; } while (++i); printf(\"%d %d\", n, i);", "2 1"},
  });
}

TEST_F(CompiledAndRead, PointersToVariablesAreDistinctAndNotNull) {
  // Two pointers may be equal only if they point to the same variable, and adding 0 must keep that
  // equality. The case printing 6 1 stores 5 through `q = p + 0` and then adds 1 through `p`, so
  // both still have to reach `i` itself.
  expectPrinted({
      {"p = &i; q = &j; printf(\"%d %d %d\", p == q, p != q, p == 0);", "0 1 0"},
      {"p = &i; q = &i; printf(\"%d %d\", p == q, q != 0);", "1 1"},
      {"p = &i; if (p) r = 1; if ((int)p == 0) r = 2; printf(\"%d\", r);", "1"},
      {"p = &i; q = p; r = p == q; q = p + 0; printf(\"%d %d\", r, q == &i);", "1 1"},
      {"pp = &p; p = &i; printf(\"%d %d\", pp != 0, (int)pp != (int)p);", "1 1"},
      {"p = &i; q = p + 0; *q = 5; p = q - 0; *p += 1; printf(\"%d %d\", i, q == &i);", "6 1"},
      {"p = &i; q = a; printf(\"%d %d\", p == q, (int)p != 0);", "0 1"},
  });
  // The printed address can change from run to run, so there is no fixed text to expect. What can
  // be checked in either mode is that it is not zero.
  for (bool compiled : {false, true})
    EXPECT_NE(printed(run(mains(kGlobals, {"p = &i; printf(\"%x\", p);"})[0].source, compiled, {})),
              "0");
  // Pointers to locals need a function around them, so this script is written out in full. The
  // three comparisons become the decimal digits of the result, and 111 means that each of them
  // held.
  std::vector<Script> locals = {
      {"int r;\nint f() { int x, y; int *u, *w; u = &x; w = &y;\n"
       " return (u != w) * 100 + (u != 0) * 10 + (u == &x); }\n"
       "main()\n{\nwhereis(0);\nr = f(); printf(\"%d\", r);\n}\n"}};
  expectSameRuns(locals, Ending::NORMALLY);
  EXPECT_EQ(printed(run(locals[0].source, false, {})), "111");
}

// A pointer is a value of its own: `++`, `--`, `+=` and `-=` move it and
// never the array, block or pointer it was assigned from.
TEST_F(CompiledAndRead, SteppingAPointerMovesItAlone) {
  // In `*q++ = 1; *q++ = 2;` the stores go to `a[0]` and `a[1]` and `q` ends two elements further
  // on, while `a` still names the first element. `total` steps its own parameter; had that moved
  // the caller's array, the second call would not give 6 again. With pointers to pointers, `++*pp`
  // moves the `p` it points to and leaves `pp` where it is.
  expectPrinted(
      {
          {"q = a; q++; *q = 6; printf(\"%d %d %d\", a[0], a[1], a[2]);", "0 6 0"},
          {"for (q = a; q < a + 3; q++) *q = 5; printf(\"%d %d %d %d\", a[0], a[1], a[2], q - a);",
           "5 5 5 3"},
          {"a[0] = 1; q = a; ++q; q += 1; *q = 4; q--; q -= 1;\n"
           "printf(\"%d %d %d\", a[2], *q, q == a);",
           "4 1 1"},
          {"q = a; *q++ = 1; *q++ = 2; printf(\"%d %d %d\", a[0], a[1], q - a);", "1 2 2"},
          {"a[0] = 1; p = a; q = p; q++; *q = 2; printf(\"%d %d %d\", *p, p[1], p == a);", "1 2 1"},
          {"p = a; p++; q = p; p++; *p = 3; *q = 2; printf(\"%d %d %d\", a[1], a[2], q - a);",
           "2 3 1"},
          {"q = &a[0]; q += 2; *q = 9; printf(\"%d %d\", a[2], a[0]);", "9 0"},
          {"q = m; q += 4; *q = 8; q--; printf(\"%d %d %d\", m[1][1], m[0][0], q - m);", "8 0 3"},
          {"s = text; s++; *s = 'X'; s++; printf(\"%s %c\", text, *s);", "aXc c"},
          {"s = malloc(4); w = s; w++; *w = 'y'; *s = 'x'; s[2] = 0; printf(\"%s\", s); free(s);",
           "xy"},
          {"a[1] = 4; a[2] = 5; r = stepped(a); printf(\"%d %d\", r, a[0]);", "5 0"},
          {"a[0] = 1; a[1] = 2; a[2] = 3; r = total(a, 3); printf(\"%d %d\", r, total(a, 3));",
           "6 6"},
          {"r = local(); { int *u; u = a; u++; *u = 3; } printf(\"%d %d %d\", r, a[1], a[0]);",
           "70 3 0"},
          {"e[0] = a; e[1] = a + 1; pp = e; qq = pp; qq++; printf(\"%d %d\", *qq - a, *pp - a);",
           "1 0"},
          {"p = a; pp = &p; ++*pp; *pp += 1; qq = pp; --*qq; **pp = 4;\n"
           "printf(\"%d %d %d\", a[1], p - a, a[0]);",
           "4 1 0"},
      },
      "int r, i; int a[3], m[2][3]; int *p, *q, **pp, **qq, *e[2];\n"
      "char text[] = \"abc\"; char *s, *w;\n"
      "int stepped(int *t) { t++; t += 1; return *t; }\n"
      "int total(int t[], int n) { int s; s = 0; while (n--) s += *t++; return s; }\n"
      "int local() { int b[3]; int *u; b[1] = 7; u = b; u++; return *u * 10 + b[0]; }");
  // Stepped outside the block, the pointer alone is outside it.
  for (const char* body : {"q = a; q += 5; *q = 1;", "q = a; q--; r = *q;", "p = &i; p++;"}) {
    std::vector<Script> script = mains(kGlobals, {body});
    expectSameRuns(script, Ending::IN_ERROR);
    // `Ending::IN_ERROR` accepts any code but zero, so the kind of error is checked separately.
    EXPECT_EQ(run(script[0].source, true, {}).code, ERR_INDEX_RANGE) << body;
  }
}

// An offset may leave the int range on the way as long as the pointer is not used there. In the
// fifth case it goes up by 2147483647, back by as much, then on by 2, and reads the 7 in `a[2]`.
// Differences are brought into the int range by wrapping: 2147483647 - (-1) = 2147483648 prints as
// -2147483648, and -2147483647 - 2 as 2147483647. The lowest int is written as `-2147483647 - 1`
// because 2147483648 alone does not fit an int.
TEST_F(CompiledAndRead, PointerOffsetsBeyondTheIntRangeAreOutsideTheBlock) {
  expectPrinted({
      {"p = a + -2147483647; printf(\"%d\", p == a);", "0"},
      {"p = a - (-2147483647 - 1); q = p - 1; printf(\"%d %d\", p == a, q == a);", "0 0"},
      {"r = (a + 2147483647) - (a - 1); printf(\"%d\", r);", "-2147483648"},
      {"r = (a - 2147483647) - (a + 2); printf(\"%d\", r);", "2147483647"},
      {"a[2] = 7; p = a + 2147483647; p = p - 2147483647; p = p + 2; printf(\"%d\", *p);", "7"},
  });
  // Used, such a pointer is outside its block.
  for (const char* body : {"p = a + -2147483647; r = *p;", "p = a; p -= -2147483647 - 1; r = p[0];",
                           "p = a + 2147483647; p = p + 2147483647; r = p[-2147483647];"}) {
    std::vector<Script> script = mains(kGlobals, {body});
    expectSameRuns(script, Ending::IN_ERROR);
    EXPECT_EQ(run(script[0].source, true, {}).code, ERR_INDEX_RANGE) << body;
  }
}

// The value decides and not the exponent as written: `1000e306` is 1e309 and too large, while
// `0.001e310` is 1e307 and fits, and `0.0e999` is still zero. Infinity minus infinity is not a
// number, which is unequal even to itself, so `d == d` prints 0.
TEST_F(CompiledAndRead, RealConstantsBeyondTheDoubleRangeAreInfinite) {
  expectPrinted({
      {"d = 1e400; printf(\"%g\", d);", "inf"},
      {"d = -1e400; printf(\"%g\", d);", "-inf"},
      {"d = 1000e306; s = 1.7976931348623159e308; printf(\"%g %g\", d, s);", "inf inf"},
      {"d = 1e400 - 1e400; printf(\"%d\", d == d);", "0"},
      {"f = 1e400; printf(\"%g\", f);", "inf"},
      // Below the range they are zero; within it, subnormal numbers stay.
      {"d = 1e-400; s = -123456e-330; printf(\"%g %g\", d, s);", "0 -0"},
      {"d = 0.001e310; s = 2.5e-320; printf(\"%g %g\", d, s / 1e-320);", "1e+307 2.5"},
      {"d = 0.0e999; printf(\"%g\", d);", "0"},
  });
}

// Each of these names hashes like a keyword, a type name or a built-in:
// h like gsave, A5 like case, ftn like for, pcr like char, kt7 like box.
TEST_F(CompiledAndRead, NamesHashingLikeReservedWordsAreTheUsersOwn) {
  // These globals take the place of `kGlobals`, so that each of the five colliding names is one
  // the script declares itself. `(pcr) - 1` has to be 5 - 1 = 4; with `pcr` mistaken for the type
  // it would be a cast of -1. In the last case `(char)300` is 44, and the single pass through
  // `case 1` makes it 45.
  const char* globals =
      "int r, A5, ftn, pcr;\n"
      "double h(double x) { return x * 2; }\n"
      "int kt7(int n) { return n + 1; }";
  expectPrinted(
      {
          {"printf(\"%g\", h(1.5));", "3"},
          {"A5 = 3; switch (A5) { case 3: r = 1; } printf(\"%d %d\", A5, r);", "3 1"},
          {"for (ftn = 0; ftn < 3; ftn++) r++; printf(\"%d %d\", ftn, r);", "3 3"},
          {"pcr = 5; r = (pcr) - 1; printf(\"%d\", r);", "4"},
          {"printf(\"%d\", kt7(4));", "5"},
          // The reserved words themselves keep their meaning.
          {"r = (char)300; for (A5 = 0; A5 < 2; A5++) switch (A5) { case 1: r++; }"
           " printf(\"%d %g\", r, sqrt(h(8)));",
           "45 4"},
      },
      globals);
}

// Some of these fail only after the loop has run for a while: `r / (2 - i)` divides by 2 and 1
// before it meets 0. A condition of 1e20 is expected to be an error and not to count as true; a
// run that took it as true would not leave the `for` and `while` loops written with it.
TEST_F(CompiledExecution, StatementErrorsStopAtTheSamePlace) {
  expectSameRuns(mains(kGlobals,
                       {
                           "break;",
                           "if (1) continue;",
                           "for (i = 0; i < 2; i++) { switch (i) { case 0: continue; } }",
                           "for (i = 0; i < 3; i++) r = r / (2 - i);",
                           "p = a; for (q = p + 1 + 2; i < 2; i++) r++;",
                           "p = a; for (i = 0; p + 1 + 2; i++) r++;",
                           "p = a; q = p + 1 + 2; r = 1;",
                           "for (i = 0; i < 3; i++) r = 1 r = 2;",
                           "while (i < 3) i++ r++;",
                           "for (i = 0; i < 3; i++) { r++; ",
                           "if (i == 0) { r = 1; ",
                           "for (i = 0; i < 3; i++) { if (i == 2) r = a[9]; }",
                           "for (i = 0; 1e20; i++) r++;",
                           "if (1e20) r = 1;",
                           "while (1e20) r++;",
                           "while (p) p = 0; r = *p;",
                       }),
                 Ending::IN_ERROR);
  // How the token reader reads these is surprising, but they must agree.
  expectSameRuns(mains(kGlobals,
                       {
                           "do { i++; if (i == 2) continue; r = r + i; } while (i < 5);",
                           "do { i++; if (i == 2) { continue; } r++; } while (i < 5);",
                           "p = a; for (i = 0; i < 2; q = p + 1 + 2) i++;",
                           "p = a; for (i = 0; i < 5; i++) *p++ = i;",
                           "while (i < 3) if (i++) r = 1; else r = 2;",
                           "do if (i++) r++; else r--; while (i < 3);",
                           "for (i = 0; i < 3; i++) if (i) r++; else }",
                           "r = 2; return; r = 3;",
                           "p = a; return p + 1 + 2;",
                           "do i++; while (i < 3) r = 1;",
                           "for (q = a; q < a + 5; q++) r += *q;",
                       }),
                 Ending::EITHER);
}

// The functions include parameters declared in the old style after the list, recursion, a returned
// pointer and bodies without a `return`. Surplus arguments are accepted, as in `fact(3, 4)`, while
// a missing one is an error in the second list.
TEST_F(CompiledExecution, FunctionsReturnTheSame) {
  const char* functions =
      "int r, i; double d; int a[5]; int *p;\n"
      "int fact(int n) { if (n < 2) return 1; return fact(n - 1) * n; }\n"
      "int fib(int n)\n{\n  if (n < 2)\n    return n;\n  return fib(n - 1) + fib(n - 2);\n}\n"
      "int find(int v) { int k; for (k = 0; k < 5; k++) if (a[k] == v) return k; return -1; }\n"
      "double mean(x, y) double x; double y; { return (x + y) / 2; }\n"
      "int *at(int *t, int k) { return t + k; }\n"
      "int count(int n) { int c; while (n) { n = n / 2; c++; } return c; }\n"
      "empty() { }\n"
      "int deep(int n) { if (n == 0) return whereis(n); return deep(n - 1) + 1; }\n"
      "int split(int n)\n{ whereis(n); return n; }\n"
      "int old(a, b) int a;\n double b; { return a + b; }\n"
      "int three(int a, double b, int *q) { return a + b * 2 + *q; }";
  expectSameRuns(
      mains(functions,
            {
                "r = fact(10) + fib(15);",
                "a[3] = 7; r = find(7) * 10 + find(8);",
                "d = mean(1, 4); r = mean(2.5, 3);",
                "p = at(a, 2); *p = 9; r = a[2] + *at(a, 2);",
                "r = count(1000) + empty();",
                "r = deep(5); whereis(r);",
                "for (i = 0; i < 5; i++) r = r + fib(i) + fact(i);",
                "whereis(1); r = split(2) + old(1, 2.5); whereis(3);",
                "r = old(1.5, 2);",
                "r = fact(3, 4) + three(1.5, 2, &i, 7);",
                "for (i = 0; i < 3; i++) { d = i + 0.5; r = r + three(d, d, &i); }",
                "p = a; a[0] = 2; r = three(fib(4), fact(3) > 5, p) + (three(1, 2, p) < 9);",
            }),
      Ending::NORMALLY);
  // Several calls succeed before the same call fails, so whatever is kept from an earlier call
  // must not replace the checks of a later one. In the loop that sets `p = 0`, the passes for `i`
  // = 0 and 1 work and the one for 2 hands over the null pointer. In the last body `i` = 0 gives 2
  // > 2, which is false; `i` = 1 stores 1 / -1 = -1 in `r`; `i` = 2 gives 2 + 2 - 1 = 3 and then
  // divides by 0.
  expectSameRuns(mains(functions,
                       {
                           "r = fact();",
                           "r = mean(p, 1);",
                           "r = fib(3) / empty();",
                           "p = at(a, 9); r = *p;",
                           "r = old(1);",
                           "r = old(1, p);",
                           "r = old(p, 1);",
                           "r = three(1, 2, 3);",
                           "r = three(1, p, p);",
                           "r = three(p, 1, p);",
                           "r = three(1, 2);",
                           "p = a; r = three(1, 2, p) + three(1, 2, 5);",
                           "p = a; for (i = 0; i < 3; i++) { r = three(1, 2, p); if (i) p = 0; }",
                           "for (i = 0; i < 3; i++) if (three(i, 1, &r) > 2) r = fib(i) / (i - 2);",
                       }),
                 Ending::IN_ERROR);
}

// Int locals, int constants and int elements take shorter paths in compare,
// index and assignment once their nodes have run; every other operand goes
// the general way.  Each body runs twice, and the error cases fail in the
// second run.
TEST_F(CompiledExecution, IntLocalsAndElementsAgree) {
  // Opens a function whose loop runs the body for `t` = 0 and 1. `k`, `j`, `c` and `e` are set
  // anew on each pass, while `r`, the arrays and the pointers carry over. The braces are left open
  // here and closed where the scripts are put together.
  const char* head =
      "int r; double d; int a[5]; double v[3]; char text[] = \"abc\"; int *g;\n"
      "int twice(int x) { return 2 * x; }\n"
      "int probe(int n) { int t, k, j; char c; double e; int b[4]; int *p;\n"
      "  for (t = 0; t < 2; t++) { k = n; j = 2; c = 3; e = 1.5;\n";
  // Results of both passes are folded into `r`, so a difference in either one shows. With the
  // compound operators on a local, `k` goes 7, 9, 7, 21, 1, 8, 4, 4, 5, 7, 3, and `r` is 3 after
  // the first pass and 33 after the second. For the store through `9 = 4` to hit the element just
  // written, `r` must be 40 and then 4044.
  const char* bodies[] = {
      // Compares of a local with a constant or a local, and their fallbacks.
      "for (k = 0; k <= 4; k++) r = r * 2 + (k < j) + (j >= k) + (k != 3) + (2 == k);",
      "r = r + (k > e) + (c < k) + (e <= j) + (k == c) + (3 > c) + (k < 2.5);",
      "for (k = 0; k < 5; k++) for (j = k; j < 5; j += 2) r++;",
      // Elements indexed by a local, stored plainly or read.
      "for (k = 0; k < 5; k++) a[k] = k * 3 + t; for (k = 0; k < 5; k++) r = r * 3 + a[k];",
      "for (k = 0; k < 4; k++) b[k] = 7; b[j] = 2; r = r + b[0] + b[1] + b[2] * 10 + b[3];",
      "for (k = 0; k < 3; k++) v[k] = 2; d = v[0] + v[2]; k = 1; v[k] = 5; d = d + v[k];",
      "k = 1; text[k] = 66; r = text[1]; text[k] = 2.5; r = r * 10 + text[k];",
      "k = 2; a[k] = 2.5; r = a[k]; g = a; g[k] = 9; r = r * 10 + a[2];",
      "g = a + 1; k = 3; g[k] = 7; r = r + a[4] + g[k]; g = v; k = 1; g[k] = 3; d = v[1];",
      "p = a + 2; k = 1; p[k] = 4; r = a[3]; p = &j; k = 0; p[k] = 8; r = r * 10 + j;",
      // A plain store leaves the element as the last variable read.
      "k = 3 - t; a[k] = 5; 9 = 4; r = r * 100 + a[3] * 10 + a[2];",
      // Compound int operations on a local.
      "k = 7; k += 2; k -= j; k *= 3; k %= 5; k <<= 3; k >>= 1; k &= 14; k |= 1; k ^= j;"
      " k /= 2; r = r * 10 + k;",
      "k = 7; k += c; r = r + k; k += e; r = r * 100 + k; k -= 1.5; r = r * 100 + k;",
      "c = 3; c += 300; r = c; k = -2147483647 - 1; k /= -1; r = k; k += 1; k %= -1; r = r + k;",
      "k = 3; j = 2; k += j; 6 = 1; r = r * 100 + k * 10 + j;",
      "k = 5; k += 1; 3 = 1; r = r + k;",
      "for (k = 0; k < 3; k++) { j = k; j += k; j *= j; r = r + j; }",
      // Chains of int locals and constants, and chains that leave them.
      "for (k = 0; k < 4; k++)"
      " r = r * 3 + k * j - k % 3 + (k << 2) - (j >> 1) + (k & j) + (k | 1) + (k ^ j);",
      "k = 5; r = r + k - 1 + e; r = r + k * e + 2 - k; r = r + c * k + k * c - k / c;",
      "k = -2147483647 - 1; j = -1; r = k / j + k % j; r = r + k * j + (k && j) + (k || 0);",
      "k = 3; p = a; p = p + k; *p = 6; r = r + a[3] + k + twice(k) * k;",
      // Ints read through pointers and int chains inside chains, stored into a
      // local, and their fallbacks for what is not an int element.
      "p = a + 1; *p = 5; k = j + *p * 2 - *p % 3; r = r * 10 + k; k = (k + 1) % 4 + j * j;",
      "p = &k; k = 4; k = *p + *p * j; r = r + k; p = &c; k = j + *p; r = r * 10 + k;",
      "g = v; k = j + *g; r = r + k; g = text; k = 1 + *g; r = r * 10 + k; k += *p;",
      "for (k = 0; k < 7; k++) { g = a + (k % 5); *g = k; r = r + *g * (k % 3 + 1); }",
      "k = 3; r = (k < j * 2) + (*p == 0) + (k % 2 != j % 2); k *= k % 3 + *p;",
      // Blocks whose statements end elsewhere from one pass to the next.
      "for (k = 0; k < 5; k++) { if (k % 2) r = r + 1; else r = r * 2; r = r + k; }",
      "for (k = 0; k < 5; k++) {\n if (k == 1) continue;\n r = r * 3 + k;\n"
      " if (k == 3) break; }",
      "for (k = 0; k < 3; k++) { r = r + k; { j = k; } r = r * 2 + j; }",
      "for (k = 0; k < 4; k++) { r = r + k; if (k > 1) { j = k; } else j = 0; r = r + j; }",
      "p = malloc(8); *p = 3; if (t) free(p); k = j + *p; r = r * 10 + k;",
  };
  // `t` turns a valid operand into an invalid one between passes. `k = 4 + t` indexes `a[4]` and
  // then `a[5]`, which is outside; `j = 1 - t` divides by 1 and then by 0; `if (t) p = 0` makes
  // the pointer null. A shorter path chosen on the first pass must therefore check ranges,
  // divisors and pointers again each time.
  const char* errors[] = {
      "k = 4 + t; r = a[k];",
      "k = 4 + t; a[k] = 1;",
      "k = 0 - t; a[k] = 1;",
      "k = 3 + t; b[k] = 1;",
      "k = t; p = &j; p[k] = 3;",
      "k = t; p = &j; r = p[k];",
      "k = 4 + t; a[k] = twice(1);",
      "p = a; if (t) p = 0; k = 0; p[k] = 1;",
      "p = a; if (t) g = 0; else g = a; k = 0; g[k] = 1;",
      "p = malloc(8); if (t) free(p); k = 0; r = p[k]; p[k] = 2;",
      "g = a + (1 + t); k = 3; g[k] = 7;",
      "g = a + (1 + t); k = 3; r = g[k];",
      "k = 6; j = 1 - t; k /= j;",
      "k = 6; j = 1 - t; k %= j;",
      "k = 6; j = 1 - t; r = a[k / (j + 1) + 3];",
      "k = 6; j = 1 - t; r = k * 2 / j;",
      "k = 6; j = 1 - t; r = 1 + k % j;",
      "k = 6; j = 1 - t; k = 2 + k % j;",
      "g = a; if (t) g = 0; k = 1 + *g;",
      "for (k = 0; k < 3; k++) { r = r + k; j = 2 / (t - k); }",
  };
  // Generic because the two arrays have different lengths. The added text closes the loop opened
  // in `head` and returns `r`, and the final `whereis(r)` puts that result among the events too.
  auto scripts = [&](const auto& list) {
    std::vector<Script> result;
    for (const char* body : list)
      result.push_back({std::string(head) + body +
                        "\n  } return r; }\n"
                        "main()\n{\nwhereis(0);\nr = probe(2);\nwhereis(r);\n}\n"});
    return result;
  };
  expectSameRuns(scripts(bodies), Ending::NORMALLY);
  expectSameRuns(scripts(errors), Ending::IN_ERROR);
}

// Random programs over locals, globals, elements and pointers, each body run
// three times so that every node is evaluated again after its first time.
class RandomProgram {
 public:
  // With `builtinCalls`, operands and statements are now and then calls of
  // built-ins; with `storage`, statements now and then allocate, free and
  // store pointers.
  explicit RandomProgram(uint32_t seed, bool builtinCalls = false, bool storage = false)
      : random_(seed), builtinCalls_(builtinCalls), storage_(storage) {}

  // Joins 2 to 5 random statements into a loop of three passes. The statements do not assign `t`,
  // `u` or `w` other than as loop counters, so the loops come to an end. `p` and `g` point to
  // arrays from the start, which lets most uses through them succeed.
  std::string source() {
    std::string body;
    for (int i = pick(2, 5); i > 0; --i) body += statement(0);
    return "int r; double d; int a[5]; double v[3]; int *g; char *m, *h; int *q;\n"
           "int twice(int x) { return 2 * x; }\n"
           "int down(int n) { if (n < 1) return n; return down(n - 1) + n % 3; }\n"
           "int mix(int x, double y, int *q) { if (x > *q) return y; return x * y + *q; }\n"
           "double spread(x, y) double y; { if (x) return x * y; return -y; }\n"
           "int body() { int t, u, w, k, j; char c; double e; int b[4]; int *p;\n"
           "  k = 1; j = 2; c = 3; e = 1.5; p = b; g = a;\n"
           "  for (t = 0; t < 3; t++) {\n" +
           body + "  }\n  return k;\n}\n";
  }

 private:
  // Both bounds are included. The seed fixes the sequence of draws, but how the distribution uses
  // the generator is up to the standard library, and the order in which operands of `+` draw is up
  // to the compiler. The same seed can therefore give another program elsewhere; both runs of a
  // script still share one text.
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  template <size_t N>
  const char* one(const char* const (&choices)[N]) {
    // `N` comes from the list itself, so entries can be added freely. An entry written twice is
    // drawn twice as often.
    return choices[pick(0, int(N) - 1)];
  }

  // Mostly inside every array; now and then outside, or computed.
  std::string index(int depth) {
    // One time in twenty the index is -1 or 5, outside `a`, `b` and `v` alike. Two in twenty are
    // computed. The rest are 0 to 2, which is inside even the shortest array, `v[3]`, so that
    // programs do not stop at their first statements.
    int kind = pick(0, 19);
    if (kind == 0) return std::to_string(pick(0, 1) ? -1 : 5);
    if (kind < 3) return expression(depth + 1);
    return std::to_string(pick(0, 2));
  }
  // Something that can be assigned to.
  std::string target(int depth) {
    static const char* const scalars[] = {"r", "d", "k", "j", "c", "e", "*p", "*g"};
    // The two remaining values of the draw, 3 and 4, go to the scalars, which makes them as
    // frequent as `a` and `b` elements together.
    switch (pick(0, 4)) {
      case 0:
        return std::string("a[") + index(depth) + "]";
      case 1:
        return std::string("b[") + index(depth) + "]";
      case 2:
        return std::string(pick(0, 1) ? "v[" : "p[") + index(depth) + "]";
      default:
        return one(scalars);
    }
  }
  // Calls of functions of several parameters, of pointers and doubles,
  // recursive ones (kept shallow), now and then with an argument too few or
  // of a wrong type.
  std::string call(int depth) {
    std::string x = expression(depth + 1);
    // The remainder bounds the recursion: with `% 4` the argument of `down` is at most 3, which
    // takes three further calls to reach 0, and with `% 7` it is at most 6. Negative arguments
    // return at once.
    switch (pick(0, 9)) {
      case 0:
        return "down((int)(" + x + ") % 4)";
      case 1:
        return "down((int)(" + x + ") % 7)" + one({" + 1", " * k", " < 2"});
      case 2:
      case 3:
        return "mix(" + x + ", " + expression(depth + 1) + ", " +
               one({"p", "g", "&k", "b + 1", "&j"}) + ")";
      case 4:
        return "mix(" + x + ", 1, " + one({"2", "e", "p[0]"}) + ")";
      case 5:
        return "spread(" + x + ", " + one({"e", "k", "2.5", "p"}) + ")";
      case 6:
        return one({"down()", "mix(1, 2)", "spread(1)"});
      default:
        return "(" + x + one({" < ", " + ", " * "}) +
               one({"down(k % 5)", "mix(j, e, p)", "spread(e, j)"}) + ")";
    }
  }
  // Calls of built-ins with lists of any length, of arguments of any type,
  // now and then ended early by pointer arithmetic.
  std::string builtinCall(int depth) {
    // The four probes fill six of the ten entries, so most calls go to functions that read their
    // argument list themselves.
    static const char* const names[] = {"lineto",  "lineto", "ticklabel", "ticklabel", "get",
                                        "whereis", "sqrt",   "atan2",     "abs",       "strlen"};
    std::string call = std::string(one(names)) + "(";
    // The number of arguments, 0 to 4, is drawn without regard to what the function takes, so
    // lists that are too short or too long come up as well. The comma is left out after the last
    // one, when `i` is 1.
    for (int i = pick(0, 4); i > 0; --i) call += builtinArgument(depth) + (i > 1 ? ", " : "");
    return call + ")";
  }
  std::string builtinArgument(int depth) {
    // Nine draws in twelve give an ordinary expression. Chains such as `p + 1 + 1` are there
    // because a second addition to a pointer breaks off the evaluation in the middle of the list.
    switch (pick(0, 11)) {
      case 0:
        return one({"p", "g", "a", "b + 1", "&e"});
      case 1:
        return one({"p + 1 + 1", "g - 1 + k", "b + 2 - 1 + 1"});
      case 2:
        return one({"-1", "-2.5", "'a'", "k++"});
      default:
        return expression(depth + 1);
    }
  }
  std::string operand(int depth) {
    // The flag is tested first, so without it no number is drawn here, and turning built-in calls
    // on gives a seed another program altogether. The depth limit keeps calls from nesting in each
    // other's arguments without end.
    if (builtinCalls_ && depth < 3 && pick(0, 5) == 0) return builtinCall(depth);
    static const char* const constants[] = {"0",   "1",          "2",   "3", "7", "-1", "2.5",
                                            "0.5", "2147483647", "'a'", "t", "u", "w"};
    switch (pick(0, 6)) {
      case 0:
        return one(constants);
      case 1:
        return "twice(" + expression(depth + 1) + ")";
      case 6:
        return call(depth);
      case 2:
        return "(" + expression(depth + 1) + ")";
      case 3:
        return std::string(one({"-", "!", "~", "(int)", "(double)", "(char)"})) +
               operand(depth + 1);
      default:
        return target(depth);
    }
  }
  std::string expression(int depth) {
    static const char* const operators[] = {"+", "-", "*", "/", "%",  "<<", ">>", "&",
                                            "|", "^", "<", ">", "<=", ">=", "==", "!="};
    // Past depth 2 an expression is a single operand. That operand can still nest through a call,
    // a parenthesis or a sign, and the nesting ends when a constant or a plain target is drawn.
    // The spaces around the operator keep `k - -1` from being read with a `--`.
    if (depth > 2 || pick(0, 2) == 0) return operand(depth);
    return operand(depth) + " " + one(operators) + " " + operand(depth);
  }
  // Blocks allocated and freed (now and then twice, or used after), pointers
  // into them, into arrays and into a block's array that goes with the block.
  std::string storageStatement(int depth) {
    // `malloc` also gets sizes that are negative, real, missing or one too many, and `free` gets
    // inner pointers, a non-pointer and the same block again. Errors of the argument list and
    // errors of the storage can thus meet in one program, and both runs have to report the same
    // one first.
    switch (pick(0, 9)) {
      case 0:
        return std::string("    m = malloc(") +
               one({"1", "4", "8", "k + 2", "-1", "e", "", "1, 2", "c"}) + ");\n";
      case 1:
        return std::string("    free(") +
               one({"m", "m", "h", "m + 1", "m + 1 - 1", "k", "", "m, m", "0"}) + ");\n";
      case 2:
        return std::string("    h = ") + one({"m", "m + 1", "h + 1", "0", "m + 2 - 1", "h - 1"}) +
               ";\n";
      case 3:
        return std::string("    ") + one({"m[", "h["}) + index(depth) + "] = " + expression(0) +
               ";\n";
      case 4:
        return std::string("    r = r + ") + one({"m[", "h["}) + index(depth) + "];\n";
      case 5:
        return std::string("    q = ") + one({"p + ", "g + ", "b + ", "q + ", "g - ", "q - "}) +
               index(depth) + ";\n";
      case 6:
        return std::string("    ") + one({"p = q;\n", "q = p;\n", "q = a;\n", "g = q + 1;\n"});
      case 7:
        return std::string("    ") + one({"*q", "q[1]"}) + " = " + expression(0) + ";\n";
      case 8:
        // `m` and `h` are globals and outlive `z`, so statements after this block may use pointers
        // whose array is gone.
        return "    { char z[3]; z[" + index(depth) + "] = k; m = z; h = z + 1; }\n";
      default:
        return std::string("    r = r + *q + (q - ") + one({"a", "b", "g"}) + ");\n";
    }
  }
  std::string statement(int depth) {
    if (builtinCalls_ && pick(0, 3) == 0) return "    " + builtinCall(0) + ";\n";
    if (storage_ && pick(0, 2) == 0) return storageStatement(depth);
    static const char* const assignments[] = {"=", "=", "+=", "-=", "*=", "/=", "%=", "<<=", "|="};
    // From depth 2 on only assignments and steps are drawn, apart from built-in and storage
    // statements, none of which nest further. This bounds the size of a program and means that two
    // loop counters are enough.
    switch (depth > 1 ? pick(0, 2) : pick(0, 8)) {
      case 0:
      case 1:
        return "    " + target(0) + " " + one(assignments) + " " + expression(0) + ";\n";
      case 2:
        return "    " + target(0) + (pick(0, 1) ? "++;\n" : "--;\n");
      case 3:
        return "    if (" + (pick(0, 3) ? expression(0) : call(0)) + ")\n" + statement(depth + 1) +
               "    else\n" + statement(depth + 1);
      case 4: {
        // Each depth has a counter of its own, which nothing else assigns.
        std::string u = depth == 0 ? "u" : "w";
        return "    for (" + u + " = 0; " + u + " < " + std::to_string(pick(0, 3)) + "; " + u +
               "++) {\n" + statement(depth + 1) + statement(depth + 1) + "    }\n";
      }
      case 5:
        return "    p = " + std::string(one({"b", "a", "&k", "b + 1", "g + 2"})) + ";\n";
      case 6:
        // Without `else`: nested in another `if`, a later `else` is its.
        return "    if (" + expression(0) + ")\n" + statement(depth + 1);
      case 7: {
        std::string u = depth == 0 ? "u" : "w";
        // `continue` in this `do` body goes to the condition, where `++` on the counter stands, so
        // the loop ends even when each pass is cut short.
        std::string body = pick(0, 1)
                               ? "    if (" + expression(0) + ")\n" + statement(depth + 1) +
                                     "    else\n" + statement(depth + 1)
                               : "    {\n" + statement(depth + 1) + "    if (" + expression(0) +
                                     ") continue;\n" + statement(depth + 1) + "    }\n";
        return "    " + u + " = 0; do\n" + body + "    while (++" + u + " < " +
               std::to_string(pick(1, 3)) + ");\n";
      }
      default:
        return std::string("    printf(\"") + one({"%d ", "%g "}) + "\", " + expression(0) + ");\n";
    }
  }

  std::mt19937 random_;
  bool builtinCalls_;
  bool storage_;
};

// Random programs may divide by zero or leave an array, so the ending is left open. What is
// required is that both runs agree and that main was reached. When a script differs, its source is
// in the failure message and can be run by itself.
TEST_F(CompiledExecution, RandomProgramsAgree) {
  std::vector<Script> scripts;
  for (uint32_t seed = 1; seed <= 400; ++seed)
    scripts.push_back({RandomProgram(seed).source() + "main()\n{\nwhereis(0);\nr = body();\n}\n"});
  expectSameRuns(scripts, Ending::EITHER);
}

// The same with built-in calls of every length and argument type, read by
// the built-ins in the ways built-ins read them.
TEST_F(CompiledExecution, RandomBuiltinCallsAgree) {
  std::vector<Script> scripts;
  // The seeds are those of the test above, but the flag adds draws in `statement` and `operand`,
  // so the programs are different ones.
  for (uint32_t seed = 1; seed <= 400; ++seed)
    scripts.push_back(
        {RandomProgram(seed, true).source() + "main()\n{\nwhereis(0);\nr = body();\n}\n"});
  expectSameRuns(scripts, Ending::EITHER);
}

// The same with allocations, frees and pointer stores among the statements.
TEST_F(CompiledExecution, RandomStorageProgramsAgree) {
  std::vector<Script> scripts;
  for (uint32_t seed = 1; seed <= 400; ++seed)
    scripts.push_back(
        {RandomProgram(seed, false, true).source() + "main()\n{\nwhereis(0);\nr = body();\n}\n"});
  expectSameRuns(scripts, Ending::EITHER);
}

// Many bodies begin with `whereis(1)` so that an item has already been counted on the line when
// the statement under test begins. The probe after it then tells a count that went on from one
// that started again, and its line number tells how far the reader had got.
TEST_F(CompiledExecution, LinesAndItemsSeenByBuiltinsAgree) {
  expectSameRuns(
      mains(kGlobals,
            {
                "whereis(1); for (i = 0; i < 3; i++) whereis(i);",
                "whereis(1); for (i = 0; i < 3; i++)\n  whereis(i);\nwhereis(9);",
                "for (i = 0;\n i < 3;\n i++)\n  r++;\nwhereis(9);",
                "whereis(1); for (i = 0; i < 3; i++)\n  r++; whereis(8);",
                "whereis(1); for (i = 0; i < 3; i++) {\n  r++;\n} whereis(8);",
                "whereis(1); i = 0; while (i < 3)\n  i++; whereis(8);",
                "whereis(1); if (i)\n  r = 1; whereis(8);",
                "whereis(1); if (i) r = 1; else\n  r = 2; whereis(8);",
                "whereis(1); if (1) r = 1; else\n  r = 2; whereis(8);",
                "whereis(1); if (1)\n r = 1;\n else r = 2; whereis(8);",
                "whereis(1); r = twice(1); whereis(2); r = half(2)\n; whereis(3);",
                "whereis(1); for (i = 0; i < 2; i++)\n{\n whereis(i); if (i) break;\n} whereis(8);",
                "whereis(1); for (i = 0; i < 2; i++) { whereis(i); int t; t = i; } whereis(9);",
                "whereis(1);\n return\n 5; whereis(2);",
                // Each statement reads into the later line at another point;
                // the probe after it sees whether the item count restarted.
                "whereis(1); for (i = 0; i < 2;\n i++) whereis(i);",
                "whereis(1); for (i = 0; i < 0;\n i++) r++; whereis(8);",
                "whereis(1); for\n(i = 0; i < 0; i++) r++; whereis(8);",
                "whereis(1); for (\ni = 0; i < 0; i++) r++; whereis(8);",
                "whereis(1); for (i = 0;\n i < 0; i++) r++; whereis(8);",
                "whereis(1); for (i = 0; i < 0; i++)\n r++; whereis(8);",
                "whereis(1); for (i = 0; i < 1; i++) {\n r++; } whereis(8);",
                "whereis(1); while (i < 1) {\n i++; } whereis(8);",
                "whereis(1); while\n(i < 1) i++; whereis(8);",
                "whereis(1); if (0) {\n r = 1; } whereis(8);",
                "whereis(1); if (0) r = 1;\n whereis(8);",
                "whereis(1); if\n(0) r = 1; whereis(8);",
                "whereis(1); if (1) { r = 1;\n r = 2; } whereis(8);",
                "whereis(1); if (1) r = 1; else {\n r = 2; } whereis(8);",
                "whereis(1); if (0) r = 1; else\n r = 2; whereis(8);",
                "whereis(1); r = stepped(); whereis(8);",
                "whereis(1); r = twice(3)\n + 1; whereis(8);",
                // A block run again whose branch ends elsewhere than the pass before.
                "for (i = 0; i < 4; i++) { if (i % 2) r = 1; else\n r = 2; whereis(i); }",
                "for (i = 1; i < 4; i++) { if (i % 2) r = 1; else\n r = 2; whereis(i); }",
                "for (i = 0; i < 3; i++) {\n r++; if (i == 1)\n r++;\n whereis(i); }",
            }),
      Ending::NORMALLY);
}

// Counting lines from 1, the breakpoints are on the `return` inside `f`, on `r = f(i)`, on the
// line that holds only its `;`, and on the second line of the last assignment. The noted values of
// `r` follow the loop, which stores 1, 2 and 3, before the final 3 + f(3) = 7.
TEST_F(CompiledExecution, BreakpointsMeetTheSameValues) {
  const std::string source =
      "int r, i;\nint f(int n)\n{\n  return n + 1;\n}\nmain()\n{\n  whereis(0); for (i = 0; i < 3;"
      " i++)\n    r = f(i)\n    ;\n  r = r +\n    f(r);\n}\n";
  expectSameRuns({{source}}, Ending::NORMALLY, {4, 9, 10, 12});
}

// A program encoded, declared and decoded as a run does before it starts,
// for as long as it is in scope.
class DecodedScript {
 public:
  // Variables left by an earlier script are released first, since the passes below fill global
  // tables. The order is fixed: comments are removed before the declarations are read, and
  // decoding comes last, on the encoded lines and not on the original ones. No statement of the
  // script is executed.
  explicit DecodedScript(const std::string& text) : lines_(test::linesFromText(text)) {
    releaseVariables();
    enterBuiltins();
    program_ = buildEncodedProgram(lines_);
    removeComments(program_);
    declarationPass(program_);
    decodeProgram(program_);
  }
  ~DecodedScript() {
    // Taken down from the last result to the first: the compiled form and the decoded tokens go
    // before the lines they were made from. Both lists of lines belong to this object, so both are
    // freed.
    discardCompiledProgram();
    discardDecodedProgram();
    freeLines(program_);
    freeLines(lines_);
    releaseVariables();
  }
  // A copy would free the same lines a second time.
  DecodedScript(const DecodedScript&) = delete;
  DecodedScript& operator=(const DecodedScript&) = delete;

 private:
  LineRecord* lines_;
  LineRecord* program_ = nullptr;
};

// Whether the expression statement of main's body compiles.
bool compiles(const std::string& globals, const std::string& statement) {
  DecodedScript script(globals + "\nmain() {\n" + statement + "\n}\n");
  const DecodedProgram& decoded = decodedProgram();
  // Searches backwards for the brace that opens main's body. The loop has no lower limit and
  // relies on the text built above, which contains that brace. The statement itself must not
  // contain a `{`, or the search would stop inside it.
  uint32_t first = static_cast<uint32_t>(decoded.tokens.size() - 1);  // main's `{` is the last
  while (!(decoded.tokens[first].kind == TK_BRACE && decoded.tokens[first].value == '{')) --first;
  // The expression begins with the token after the brace. A null result means that no compiled
  // form was made.
  return compileExpression(first + 1) != nullptr;
}

// Asks only whether a compiled form comes out, without evaluating it. The entries marked false pin
// the boundary: widening what the compiler accepts means changing them here and making sure that
// the comparisons of both ways of running cover the new form.
TEST(ExpressionCompiler, CompilesWhatItCanReadAhead) {
  const char* globals = "int x, y, a[3]; int *p; int f(int v) { return v; }";
  struct Case {
    const char* statement;
    bool compiles;
  } cases[] = {
      {"x = y * 2 + a[1] - f(x);", true},
      {"x = sin(y) + sqrt(2.0) + strlen(\"ab\");", true},
      {"x = (double)y / ++a[2];", true},
      {"x = y + 1 + p;", true},
      {"x = y ? 1 : 2;", false},   // how far it reads depends on y
      {"x = whereis(1);", false},  // a built-in outside the C library
      {"x = 1 +\n2;", false},      // over two lines
      {"x = g(1);", false},        // no such function
      {"x = z;", false},           // no such variable
      {"x = 5++;", false},         // an error
  };
  for (const Case& c : cases) EXPECT_EQ(compiles(globals, c.statement), c.compiles) << c.statement;
}

// Skipping a statement from any token of a program ends where the reader's
// skipping ends, or fails where it fails.
TEST(StatementEnds, AgreeWithSkippingByTheReader) {
  // Several of these are broken on purpose, with parentheses that do not match, a block without
  // its closing brace, a `do` followed by something other than `while`, and an `if` without
  // parentheses. Failing in the same cases is part of what has to agree.
  const char* programs[] = {
      "int x, y, i; main() { if (x) if (y) x = 1; else x = 2; else { y = (3); }\n"
      "  for (i = 0; i < (2); i++) while (x) { x--; } do x++; while (x < 2);\n"
      "  do do y++; while (0); while (++i < 3); do { if (x) y = 1; } while (0) ; }",
      "int x; main() { x = f((1), 2; if (x) x = (1)) + 2; do x++; if (x) x = 1; }",
      "int x; main() { if (x) { x = 1; if (x) { x = 2; } \n",
      "int x; main() { x = ((1); }",
      "int x, y; main() { if (x) for (;;) if (y) x = 1; else { x = 2; } else switch (x) { }\n"
      "  do if (x) y = 1; else y = 2; while (x); if (x) do do x++; while (0); while (1); }",
      "int x; main() { if (x) do x++; until (1); while (x) if x y = 1; else; }",
  };
  for (const char* text : programs) {
    DecodedScript script(text);
    const std::vector<DecodedToken>& tokens = decodedProgram().tokens;
    // Starting from each token in turn also covers places where no statement begins, such as the
    // middle of an expression or a closing brace.
    for (uint32_t first = 0; first < tokens.size(); ++first) {
      bool isBlock = tokens[first].kind == TK_BRACE && tokens[first].value == '{';
      uint32_t expected = kNoToken;
      // The reader has to be placed anew on each round, because skipping moves it and an error
      // leaves it wherever it stopped.
      placeReaderAt(first);
      try {
        skipStatement(isBlock);
        expected = lastConsumedToken();
        // A position past the last token counts as no end, as does an error, in which case
        // `expected` keeps the value it started with.
        if (expected >= tokens.size()) expected = kNoToken;
      } catch (const ScriptError&) {
      }
      EXPECT_EQ(skippedStatementEnd(first, isBlock), expected) << text << " from " << first;
    }
  }
}

}  // namespace
}  // namespace kurvo
