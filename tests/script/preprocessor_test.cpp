// The script preprocessor: directives, macro expansion, constant folding,
// include files, error positions, and scripts run after preprocessing.
#include "script/preprocessor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "script/errors.h"
#include "script/run_output.h"
#include "support/run_program.h"
#include "support/script_runner.h"

namespace kurvo {
namespace {

using test::globalValue;
using test::linesFromText;
using test::runPreprocessedText;
using test::TempDir;
using test::textOfLines;

// Every test starts with an empty macro table and an "ErrList" buffer.
class PreprocessorTest : public testing::Test {
 protected:
  // Macros and the record of headers already read are global and outlive a run, so a test must
  // begin by clearing them. Problems with headers are reported in the buffer that
  // runBuffers.errList points to.
  void SetUp() override {
    releaseMacros();
    Message m;
    errList_ = newBuffer(m);
    runBuffers.errList = errList_;
  }
  // The global pointer is cleared before the buffer is freed, so that nothing refers to freed
  // lines.
  void TearDown() override {
    runBuffers.errList = nullptr;
    freeLines(errList_);
    releaseMacros();
  }

  // The preprocessed text of `source`, each line followed by '\n'.
  static std::string preprocessed(const std::string& source, const std::string& includePath = "") {
    LineRecord* lines = linesFromText(source);
    LineRecord* out = nullptr;
    try {
      // When this throws, out is still null, so the handler has just the input lines to free
      // before it passes the error on to errorOf or the test.
      out = preprocessSource(lines, nullptr, includePath);
    } catch (...) {
      freeLines(lines);
      throw;
    }
    // The text is copied first, since both lists are freed before returning.
    std::string text = textOfLines(out);
    freeLines(out);
    freeLines(lines);
    return text;
  }

  // The error code preprocessing `source` raises, 0 for none.
  static int errorOf(const std::string& source, const std::string& includePath = "") {
    // The resulting text is of no interest here. Exceptions other than ScriptError pass through
    // and fail the test.
    try {
      preprocessed(source, includePath);
    } catch (const ScriptError& e) {
      return e.code();
    }
    return 0;
  }

  // Returns the stored form, which for a macro from a #define line keeps the blank after the name:
  // "#define N 2" gives " 2".
  static std::string replacementOf(const std::string& name) {
    const Macro* m = lookupMacro(name);
    return m ? m->replacement : "<undefined>";
  }

  // The report lines of "ErrList" between its markers.
  std::vector<std::string> errListLines() const {
    // Starts behind the first marker and stops at the line without a successor, which is the end
    // marker. Lines holding a single blank are passed over.
    std::vector<std::string> lines;
    for (LineRecord* l = errList_->next; l && l->next; l = l->next)
      if (std::string(l->text) != " ") lines.push_back(l->text);
    return lines;
  }

  // Owned by the fixture; runBuffers merely borrows it while a test runs.
  LineRecord* errList_ = nullptr;
};

// The name becomes part of the test's name through caseName, so it must be unique within its table
// and made of letters, digits or underscores.
struct TextCase {
  const char* name;
  const char* source;
  const char* expected;  // the preprocessed lines, each followed by '\n'
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class PreprocessedText : public PreprocessorTest, public testing::WithParamInterface<TextCase> {};

TEST_P(PreprocessedText, MatchesExpected) {
  EXPECT_EQ(preprocessed(GetParam().source), GetParam().expected) << GetParam().source;
}

// A template, so the tables with other case types can use it too; the type needs no more than a
// member called name.
template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// The double blanks in the results come from the blank stored before each replacement; DEBUG
// without a replacement stores a bare 1. Extra blanks also keep tokens apart, so that NEG(-a)
// gives - -a and not a decrement. A definition is expanded when it is made: B becomes 2*3 = 6 and
// keeps that value after A is undefined. Arguments are split after object macros are expanded, so
// PAIR supplies both arguments of SECOND. Missing arguments are empty and surplus ones are
// dropped. Macro names in strings are left alone, but parameters inside a replacement's string are
// replaced.
INSTANTIATE_TEST_SUITE_P(
    Macros, PreprocessedText,
    testing::Values(
        TextCase{"ObjectLike", "#define N 10\nint a[N];", "int a[ 10];\n"},
        TextCase{"FunctionLike", "#define AREA(w, h) ((w)*(h))\nx = AREA(2, y + 1);",
                 "x =  ((2)*(y + 1));\n"},
        TextCase{"NoReplacementMeansOne", "#define DEBUG\nx = DEBUG;", "x = 1;\n"},
        TextCase{"NotInStrings", "#define N 10\nputs(\"N\"); n = N;", "puts(\"N\"); n =  10;\n"},
        TextCase{"NotInLongerNames", "#define N 10\nNN = N1 + N;", "NN = N1 +  10;\n"},
        TextCase{"NotInComments", "#define N 10\n/* N\nN */ x = N;", "/* N\nN */ x =  10;\n"},
        TextCase{"Undef", "#define N 1\n#define M 2\n#undef N\nx = N + M;", "x = N +  2;\n"},
        TextCase{"RedefinitionReplaces", "#define N 1\n#define N 2\nx = N;", "x =  2;\n"},
        TextCase{"DefinitionsInForceWhenDefined", "#define A 2\n#define B A*3\n#undef A\nx = B;",
                 "x =  6;\n"},
        TextCase{"FusedTokensKeptApart", "#define DECL int x\nDECL;", " int x;\n"},
        TextCase{"ReplacementDoesNotFuseWithLine", "#define NEG -1\ny = 2-NEG;", "y = 2- -1;\n"},
        TextCase{"ArgumentDoesNotFuse", "#define NEG(v) -v\nz = NEG(-a);", "z =  - -a;\n"},
        TextCase{"EmptyParameterList", "#define F() 42\nx = F();", "x =  42;\n"},
        TextCase{"MissingAndSurplusArguments", "#define P(a, b) a+b\nx = P(1);\ny = P(1, 2, 3);",
                 "x =  1+;\ny =  1+2;\n"},
        TextCase{"NameWithoutArgumentsStays", "#define F(a) a\nx = F;", "x = F;\n"},
        TextCase{"NestedInvocation", "#define SQ(a) ((a)*(a))\nx = SQ(SQ(2));",
                 "x =  ((((2)*(2)))*(((2)*(2))));\n"},
        TextCase{"ArgumentsSplitOutsideParenthesesAndQuotes",
                 "#define FIRST(a, b) a\nx = FIRST((1, 2), 3); y = FIRST(\"a,b\", c);",
                 "x =  (1, 2); y =  \"a,b\";\n"},
        TextCase{"ArgumentsOnFollowingLines", "#define ADD(a, b) (a+b)\nx = ADD(1,\n  2);\ny = 3;",
                 "x =  (1+2);\ny = 3;\n"},
        TextCase{"CommentBeforeContinuation", "#define ADD(a, b) (a+b)\nx = ADD(1, // one\n 2);",
                 "x =  (1+2);\n"},
        TextCase{"ParametersShadowMacros", "#define N 3\n#define F(N) N*2\nx = F(7);",
                 "x =  7*2;\n"},
        TextCase{"ObjectMacroInArgumentsSplits",
                 "#define PAIR 1, 2\n#define SECOND(a, b) b\nx = SECOND(PAIR);", "x =  2;\n"},
        TextCase{"ParameterMarkedInString", "#define SHOW(v) puts(\"v\")\nSHOW(abc);",
                 " puts(\"abc\");\n"}),
    caseName<TextCase>);

// A directive has to be recognised after comment lines, blank lines and leading blanks, and a
// comment behind it must not get into the replacement. Unknown directives and a lone '#' vanish
// without an error.
INSTANTIATE_TEST_SUITE_P(
    Lines, PreprocessedText,
    testing::Values(TextCase{"BlankAndCommentLinesDropped", "a;\n\n   \n// c\nb;", "a;\nb;\n"},
                    TextCase{"DirectiveAfterCommentLine", "// c\n#define N 3\nx = N;", "x =  3;\n"},
                    TextCase{"DirectiveAfterBlankLine", "\n#define N 3\nx = N;", "x =  3;\n"},
                    TextCase{"IndentedDirective", "   #define N 3\nx = N;", "x =  3;\n"},
                    TextCase{"BlockCommentEndsDirective", "#define N 5 /* count */\nx = N;",
                             "x =  5;\n"},
                    TextCase{"LineCommentEndsDirective", "#define N 5 // count\nx=N;", "x= 5;\n"},
                    TextCase{"UnknownDirectiveIgnored", "#pragma once\n#\nx;", "x;\n"}),
    caseName<TextCase>);

// A skipped branch still has to track the conditionals inside it. In NestedInSkippedBranch the
// inner #endif closes the inner #if 1, so b stays skipped and just c is left. Once a branch has
// been taken, the later #elif and #else parts are skipped even when their condition holds.
// Reaching an #else in running text means that the branch before it was taken, which is why an
// orphan #else skips to its #endif. An undefined name counts as 0, and a taken branch may stay
// open at the end of the source.
INSTANTIATE_TEST_SUITE_P(
    Conditionals, PreprocessedText,
    testing::Values(
        TextCase{"IfdefUndefined", "#ifdef DEBUG\na;\n#endif\nb;", "b;\n"},
        TextCase{"IfdefDefined", "#define DEBUG\n#ifdef DEBUG\na;\n#endif\nb;", "a;\nb;\n"},
        TextCase{"IfndefElse", "#define DEBUG\n#ifndef DEBUG\na;\n#else\nb;\n#endif", "b;\n"},
        TextCase{"IfZero", "#if 0\na;\n#endif\nb;", "b;\n"},
        TextCase{"IfCInterp", "#if C_INTERP\na;\n#endif", "a;\n"},
        TextCase{"IfMacroValue", "#define N 0\n#if N\na;\n#else\nb;\n#endif", "b;\n"},
        TextCase{"IfHexNumber", "#if 0x10\na;\n#endif", "a;\n"},
        TextCase{"IfUndefinedName", "#if X\na;\n#endif\nb;", "b;\n"},
        TextCase{"ElifChain", "#if 0\na;\n#elif 0\nb;\n#elif 1\nc;\n#else\nd;\n#endif", "c;\n"},
        TextCase{"ElifAfterTakenBranch", "#if 1\na;\n#elif 1\nb;\n#else\nc;\n#endif\nz;",
                 "a;\nz;\n"},
        TextCase{"NestedInSkippedBranch", "#if 0\n#if 1\na;\n#endif\nb;\n#endif\nc;", "c;\n"},
        TextCase{"NestedInTakenBranch",
                 "#if 1\n#if 0\na;\n#else\nb;\n#endif\nc;\n#else\nd;\n#endif", "b;\nc;\n"},
        TextCase{"SkippedDirectivesNotCarriedOut", "#if 0\n#define N 1\n#endif\nx = N;",
                 "x = N;\n"},
        TextCase{"OrphanEndif", "#endif\na;", "a;\n"},
        TextCase{"OrphanElseSkipsToEndif", "#else\na;\n#endif\nb;", "b;\n"},
        TextCase{"UnclosedTakenBranch", "#if 1\na;", "a;\n"}),
    caseName<TextCase>);

struct FoldCase {
  const char* definition;  // the text after "#define X "
  const char* expected;    // X's stored replacement
};

void PrintTo(const FoldCase& c, std::ostream* os) { *os << c.definition; }

class ConstantFolding : public PreprocessorTest, public testing::WithParamInterface<FoldCase> {};

TEST_P(ConstantFolding, StoresFoldedReplacement) {
  // N is defined first so that the cases can use it: "(N+1)" is expanded to (6+1) when X is
  // defined, then folded to 7. The output is ignored and the result is read from the macro table.
  preprocessed(std::string("#define N 6\n#define X ") + GetParam().definition);
  EXPECT_EQ(replacementOf("X"), GetParam().expected);
}

// Folding must not change what the run would compute. In x*2+3 the 2 belongs to the product and in
// x-2-3 to the difference, so both stay, whereas x+2*3 becomes x+6 and 2+3+x becomes 5+x. Real
// numbers are never folded: 2*3*1.5 gives 6*1.5, but 1.5*2*3 begins with a real and is kept. The
// cast in (char)100*3 applies to the 100 alone, so merging the numbers would change its meaning. A
// negative result gets a blank before it, as in x- -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConstantFolding,
    testing::Values(
        FoldCase{"2*3+1", " 7"}, FoldCase{"(N+1)", " 7"}, FoldCase{"x*2+3", " x*2+3"},
        FoldCase{"x+2*3", " x+6"}, FoldCase{"2+3+x", " 5+x"}, FoldCase{"x-2-3", " x-2-3"},
        FoldCase{"-1", " -1"}, FoldCase{"-2*3", " -6"}, FoldCase{"7/2", " 3"},
        FoldCase{"(0-7)%3", " -1"}, FoldCase{"0x10+1", " 17"},
        // 32-bit wrap-around, like the script's integers.
        FoldCase{"2147483647+1", " -2147483648"}, FoldCase{"65536*65536", " 0"},
        FoldCase{"(-2147483647-1)/-1", " -2147483648"}, FoldCase{"(-2147483647-1)%-1", " 0"},
        // Division by zero stays for the run to report.
        FoldCase{"1/0", " 1/0"}, FoldCase{"(2+2)/(1-1)", " 4/0"}, FoldCase{"1%0+2*3", " 1%0+6"},
        // Calls, subscripts and keyword headers keep their parentheses.
        FoldCase{"f(1+2)", " f(3)"}, FoldCase{"a[2*3]", " a[6]"}, FoldCase{"if (1+1) y", " if(2)y"},
        FoldCase{"return (2*3)", " return 6"}, FoldCase{"(char)100*3", " (char)100*3"},
        FoldCase{"1<<2+3", " 1<<5"}, FoldCase{"x ? 1+1 : 2*2", " x?2:4"},
        FoldCase{"1.5*2*3", " 1.5*2*3"}, FoldCase{"2*3*1.5", " 6*1.5"},
        FoldCase{"x-(0-1)", " x- -1"}, FoldCase{"0.3, 0.15", " 0.3,0.15"},
        FoldCase{"2+3*", " 2+3*"}, FoldCase{"2*3+", " 6+"}, FoldCase{"y) -1+2", " y)-1+2"}));

// Whether the parentheses are folded away is left open. The definition has to be stored with its 1
// still in it, and the test has to get that far without a crash.
TEST_F(PreprocessorTest, DeeplyNestedDefinitionDoesNotExhaustTheStack) {
  std::string deep(100000, '(');
  deep += "1" + std::string(100000, ')');
  preprocessed("#define X " + deep);
  EXPECT_NE(replacementOf("X").find('1'), std::string::npos);
}

// As with the text cases, the name goes into the test's name.
struct ErrorCase {
  const char* name;
  const char* source;
  int code;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class PreprocessorError : public PreprocessorTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(PreprocessorError, RaisesCode) {
  EXPECT_EQ(errorOf(GetParam().source), GetParam().code) << GetParam().source;
}

// The two forms of #include fail differently: a missing closing quote has a code of its own, while
// a missing '>' is a syntax error. Skipping that meets no #endif is an error, unlike a taken
// branch left open. Invocation arguments may continue over lines, but neither to the end of the
// source nor across a directive.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreprocessorError,
    testing::Values(
        ErrorCase{"DefineWithoutName", "#define", ERR_SYNTAX},
        ErrorCase{"DefineNumber", "#define 5 x", ERR_SYNTAX},
        ErrorCase{"ParametersWithoutComma", "#define F(a b) a", ERR_SYNTAX},
        ErrorCase{"ParametersUnclosed", "#define F(a,", ERR_SYNTAX},
        ErrorCase{"ParameterNotAName", "#define F(1) x", ERR_SYNTAX},
        ErrorCase{"IncludeWithoutQuotes", "#include missing.h", ERR_QUOTE_EXPECTED},
        ErrorCase{"IncludeWithoutName", "#include", ERR_QUOTE_EXPECTED},
        ErrorCase{"IncludeUnclosedString", "#include \"abc", ERR_QUOTE_EXPECTED},
        ErrorCase{"IncludeUnclosedAngle", "#include <abc.h", ERR_SYNTAX},
        ErrorCase{"IncludeMissingFile", "#include \"/nonexistent-dir/missing.h\"", ERR_FILE_IO},
        ErrorCase{"IfdefWithoutName", "#ifdef", ERR_SYNTAX},
        ErrorCase{"IfdefNumber", "#ifdef 5", ERR_SYNTAX},
        ErrorCase{"IfWithoutOperand", "#if", ERR_SYNTAX},
        ErrorCase{"UndefWithoutName", "#undef", ERR_SYNTAX},
        ErrorCase{"SkippedToEndOfSource", "#if 0\na;", ERR_UNEXPECTED_END},
        ErrorCase{"ElseSkippedToEndOfSource", "#if 1\na;\n#else\nb;", ERR_UNEXPECTED_END},
        ErrorCase{"ArgumentsRunToEndOfSource", "#define F(a) a\nx = F(1,\n2;", ERR_UNEXPECTED_END},
        ErrorCase{"DirectiveInsideArguments", "#define F(a) a\nx = F(1,\n#define Y\n2);",
                  ERR_SYNTAX}),
    caseName<ErrorCase>);

struct PositionCase {
  const char* name;
  const char* source;
  int code;
  int32_t line;     // number of the source line reported
  uint32_t offset;  // byte offset on it
};

void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }

class ErrorPosition : public PreprocessorTest, public testing::WithParamInterface<PositionCase> {};

TEST_P(ErrorPosition, PointsAtTheFault) {
  const PositionCase& c = GetParam();
  // The reported position points into this list, so the list is freed after the checks and not in
  // the handler.
  LineRecord* lines = linesFromText(c.source);
  try {
    // If no error is raised the result is freed at once, and the failure is recorded on the next
    // line.
    freeLines(preprocessSource(lines, nullptr, ""));
    ADD_FAILURE() << "no error";
  } catch (const ScriptError& e) {
    const PreprocessorPosition& p = preprocessorPosition();
    EXPECT_EQ(e.code(), c.code);
    ASSERT_NE(p.line, nullptr);
    EXPECT_EQ(p.line->number, c.line);
    // An empty file name stands for the source itself, in which case fileLine and the number of
    // the line agree.
    EXPECT_EQ(p.file, "");
    EXPECT_EQ(p.fileLine, c.line);
    EXPECT_EQ(p.offset, c.offset);
  }
  freeLines(lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorPosition,
    testing::Values(
        PositionCase{"BadIncludeName", "a;\n#include missing", ERR_QUOTE_EXPECTED, 2, 9},
        PositionCase{"BadParameter", "#define F(a, 1) a", ERR_SYNTAX, 1, 13},
        PositionCase{"MissingFile", "\n#include \"/nonexistent-dir/x.h\"", ERR_FILE_IO, 2, 9},
        PositionCase{"UnclosedConditional", "a;\n  #if 0\nx;", ERR_UNEXPECTED_END, 2, 3},
        PositionCase{"OpenArguments", "#define F(a) a\nx = 1;\ny = F(2,\n3;", ERR_UNEXPECTED_END, 3,
                     4},
        PositionCase{"OpenArgumentsAfterExpansion",
                     "#define LONGNAME 1\n#define F(a) a\nx = LONGNAME + F(1,\n",
                     ERR_UNEXPECTED_END, 3, 15},
        PositionCase{"OpenArgumentsOnContinuedLine",
                     "#define F(a) a\n#define G(a) a\nx = F(1,\n  2) + G(3,\n", ERR_UNEXPECTED_END,
                     4, 7},
        PositionCase{"DirectiveInArguments", "#define F(a) a\nx = F(1,\n  #define Y\n2);",
                     ERR_SYNTAX, 3, 2}),
    caseName<PositionCase>);

// --- Lines and entries ---------------------------------------------------

TEST_F(PreprocessorTest, OutputLinesKeepNumberMarkAndFlags) {
  LineRecord* lines = linesFromText("#define G(a) a\nx = 1;\n\ny = G(1,\n2);");
  // The second source line becomes the first output line, because the #define leaves none. Mark
  // and flags are set here to show that they travel with the line and not with its position.
  lines->next->mark = MARK_BREAKPOINT;
  lines->next->flags = 5;
  LineRecord* out = preprocessSource(lines, nullptr, "");
  ASSERT_EQ(textOfLines(out), "x = 1;\ny =  1;\n");
  EXPECT_EQ(out->number, 2);
  EXPECT_EQ(out->mark, MARK_BREAKPOINT);
  EXPECT_EQ(out->flags, 5);
  EXPECT_EQ(out->next->number, 4);  // the merged line is numbered by its first line
  EXPECT_EQ(out->next->mark, 0);
  freeLines(out);
  freeLines(lines);
}

// This entry takes a whole buffer, whose first and last lines are markers, and returns a status
// with a message in place of throwing.
TEST_F(PreprocessorTest, BufferFormLeavesOutTheMarkers) {
  Settings settings;
  Message message;
  LineRecord* buffer =
      linesFromText(std::string(kTopMarker) + "\n#define N 1\nx = N;\n" + kEndMarker);
  LineRecord* out = nullptr;
  EXPECT_EQ(preprocess(message, buffer, out, settings), 0);
  EXPECT_EQ(textOfLines(out), "x =  1;\n");
  freeLines(out);
  freeLines(buffer);

  // A buffer with nothing between its markers gives -1 and leaves the output null.
  LineRecord* empty = linesFromText(std::string(kTopMarker) + "\n" + kEndMarker);
  // Still holds the address of the list freed above, so it has to be reset before the null check
  // further down can mean anything.
  out = nullptr;
  EXPECT_EQ(preprocess(message, empty, out, settings), -1);
  EXPECT_EQ(message, "null list pointer");
  EXPECT_EQ(out, nullptr);
  freeLines(empty);
}

// The first call serves just to fill the macro table. Expansion then works on the line in place
// and returns false when an argument list is still open at its end.
TEST_F(PreprocessorTest, ExpandsASingleLine) {
  preprocessed("#define N 2\n#define F(a) (a+1)");
  LineRecord* line = linesFromText("x = F(N) + N;");
  EXPECT_TRUE(expandMacros(line));
  EXPECT_STREQ(line->text, "x =  (2+1) +  2;");
  // An argument list left open keeps its invocation; the rest is expanded.
  LineRecord* open = linesFromText("y = F(1, N");
  EXPECT_FALSE(expandMacros(open));
  EXPECT_STREQ(open->text, "y = F(1,  2");
  freeLines(line);
  freeLines(open);
}

// The first run removes C_INTERP, yet the second finds it again, since it is entered at the start
// of each run. KEPT stays until releaseMacros is called. The stored value is "1" without the usual
// blank, as it comes from no #define line.
TEST_F(PreprocessorTest, MacrosOutliveARunAndCInterpIsEnteredEachTime) {
  EXPECT_EQ(preprocessed("#define KEPT 3\n#undef C_INTERP\n#ifdef C_INTERP\na;\n#endif"), "");
  EXPECT_EQ(preprocessed("x = KEPT;\n#ifdef C_INTERP\na;\n#endif"), "x =  3;\na;\n");
  EXPECT_EQ(replacementOf("C_INTERP"), "1");
  releaseMacros();
  EXPECT_EQ(preprocessed("x = KEPT;"), "x = KEPT;\n");
}

// A parameter carries an '@' both in the list and in the replacement, which sets it apart from
// ordinary text there. F() has no parameters but still counts as function-like, so the flag cannot
// be derived from the count.
TEST_F(PreprocessorTest, ParameterListIsStoredWithMarkers) {
  preprocessed("#define AREA(w, h) ((w)*(h))\n#define F() 1\n#define N 2");
  const Macro* area = lookupMacro("AREA");
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->parameters, "w@,h@");
  EXPECT_EQ(area->parameterCount, 2);
  EXPECT_EQ(area->replacement, " ((w@)*(h@))");
  EXPECT_TRUE(lookupMacro("F")->functionLike);
  EXPECT_FALSE(lookupMacro("N")->functionLike);
}

// Nested invocations have a limit and raise an error, unlike plain parentheses in a definition,
// which are accepted at far greater depth.
TEST_F(PreprocessorTest, DeepInvocationNestingIsAnError) {
  std::string deep = "#define F(a) a\nx = ";
  for (int i = 0; i < 1000; ++i) deep += "F(";
  deep += "1" + std::string(1000, ')') + ";";
  EXPECT_EQ(errorOf(deep), ERR_NESTED_CALLS);
}

// --- Include files -------------------------------------------------------

// Runs a test in another working directory.
class WorkingDirectory {
 public:
  // With a null buffer getcwd allocates the result itself, so saved_ belongs to this object and
  // has to be released with free.
  explicit WorkingDirectory(const std::string& path) : saved_(getcwd(nullptr, 0)) {
    EXPECT_EQ(chdir(path.c_str()), 0);
  }
  ~WorkingDirectory() {
    // The old directory is restored first, because its name is needed until then.
    EXPECT_EQ(chdir(saved_), 0);
    free(saved_);
  }
  // A copy would share saved_ and free it a second time.
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  char* saved_;
};

// Lines from a header get number 0 because no line of the source corresponds to them. The source's
// own lines keep their numbers, so the one after the #include is still 3.
TEST_F(PreprocessorTest, IncludedLinesTakeTheDirectivesPlaceNumberedZero) {
  TempDir dir;
  std::string header = dir.write("h.h", "#define N 5\nint fromHeader;\n");
  LineRecord* lines = linesFromText("int first;\n#include \"" + header + "\"\nx = N;");
  LineRecord* out = preprocessSource(lines, nullptr, "");
  EXPECT_EQ(textOfLines(out), "int first;\nint fromHeader;\nx =  5;\n");
  // Stops the test here if lines are missing, as the checks below follow next twice without
  // looking.
  ASSERT_EQ(countLines(out), 3);
  EXPECT_EQ(out->number, 1);
  EXPECT_EQ(out->next->number, 0);
  EXPECT_EQ(out->next->next->number, 3);
  EXPECT_TRUE(errListLines().empty());  // the report line goes once the file is read
  freeLines(out);
  freeLines(lines);
}

// The include path is put in front of the name exactly as given. Without the final slash the two
// run together into the name of a file that does not exist.
TEST_F(PreprocessorTest, AngleNamesUseTheIncludePath) {
  TempDir dir;
  dir.write("h.h", "int fromHeader;\n");
  EXPECT_EQ(preprocessed("#include <h.h>", dir.path() + "/"), "int fromHeader;\n");
  releaseMacros();
  EXPECT_EQ(errorOf("#include <h.h>", dir.path()), ERR_FILE_IO);  // no separator is added
}

TEST_F(PreprocessorTest, QuotedNamesAreOpenedFromTheWorkingDirectory) {
  TempDir dir;
  dir.write("h.h", "int fromHeader;\n");
  // Declared after dir and therefore destroyed before it, so the process has left the directory by
  // the time dir's destructor runs.
  WorkingDirectory cd(dir.path());
  EXPECT_EQ(preprocessed("#include \"h.h\""), "int fromHeader;\n");
  EXPECT_EQ(errorOf("#include \"missing.h\""), ERR_FILE_IO);
  // The report gives the name as written in the directive, with no directory added.
  EXPECT_EQ(errListLines(), std::vector<std::string>{"Cannot open header file missing.h"});
}

// A second #include of the same file adds nothing, within one run or in a later one. Releasing the
// macros also clears the record of files read, so the declaration appears again.
TEST_F(PreprocessorTest, FileIsReadOnceUntilMacrosAreReleased) {
  TempDir dir;
  dir.write("h.h", "#define N 5\nint fromHeader;\n");
  std::string path = dir.path() + "/";
  EXPECT_EQ(preprocessed("#include <h.h>\n#include <h.h>\nx = N;", path),
            "int fromHeader;\nx =  5;\n");
  // A later run keeps the file's definitions but not its other lines.
  EXPECT_EQ(preprocessed("#include <h.h>\nx = N;", path), "x =  5;\n");
  releaseMacros();
  EXPECT_EQ(preprocessed("#include <h.h>\nx = N;", path), "int fromHeader;\nx =  5;\n");
}

// The second name is the tail of the first. A search for "s.h" within the names already read would
// find it in "axes.h" and wrongly skip the file.
TEST_F(PreprocessorTest, DifferentNamesAreDifferentFiles) {
  TempDir dir;
  dir.write("axes.h", "int a;\n");
  dir.write("s.h", "int s;\n");
  EXPECT_EQ(preprocessed("#include <axes.h>\n#include <s.h>", dir.path() + "/"),
            "int a;\nint s;\n");
}

TEST_F(PreprocessorTest, IncludeCycleIsReported) {
  TempDir dir;
  dir.write("a.h", "#include <b.h>\n");
  dir.write("b.h", "int b;\n#include <a.h>\n");
  std::string path = dir.path() + "/";
  EXPECT_EQ(errorOf("#include <a.h>", path), ERR_FILE_IO);
  EXPECT_EQ(errListLines(),
            std::vector<std::string>{"Header file " + path + "a.h includes itself"});
  const PreprocessorPosition& p = preprocessorPosition();
  EXPECT_EQ(p.file, path + "b.h");
  EXPECT_EQ(p.fileLine, 2);
  EXPECT_EQ(p.offset, 9u);
}

TEST_F(PreprocessorTest, NestingIsLimited) {
  TempDir dir;
  std::string path = dir.path() + "/";
  // c1.h includes c2.h ... up to a file that defines DEEPEST.
  auto chain = [&](const std::string& prefix, int length) {
    // Every file but the last holds just the #include of its successor, so the length of the chain
    // is its nesting depth.
    for (int i = 1; i < length; ++i)
      dir.write(prefix + std::to_string(i) + ".h",
                "#include <" + prefix + std::to_string(i + 1) + ".h>\n");
    dir.write(prefix + std::to_string(length) + ".h", "#define DEEPEST 1\n");
  };
  // One chain exactly at the limit and one a single file beyond it, which pins the limit from both
  // sides.
  chain("c", kMaxIncludeDepth);
  chain("d", kMaxIncludeDepth + 1);
  EXPECT_EQ(errorOf("#include <c1.h>", path), 0);
  EXPECT_EQ(replacementOf("DEEPEST"), " 1");
  // Removes the DEEPEST left by the first chain, so that the final check shows whether the second
  // chain got to its last file.
  releaseMacros();
  EXPECT_EQ(errorOf("#include <d1.h>", path), ERR_FILE_IO);
  EXPECT_EQ(errListLines(),
            std::vector<std::string>{"Header files nested more than 16 deep at " + path + "d17.h"});
  EXPECT_EQ(lookupMacro("DEEPEST"), nullptr);
}

// The path exists but is a directory. It has to be reported like a missing file and not read as an
// empty header.
TEST_F(PreprocessorTest, UnreadableHeaderIsAnIoError) {
  TempDir dir;
  EXPECT_EQ(errorOf("#include \"" + dir.path() + "\""), ERR_FILE_IO);
  EXPECT_EQ(errListLines(), std::vector<std::string>{"Cannot open header file " + dir.path()});
}

// Looks at the stored macro as well as the text, because a carriage return kept at the end of the
// replacement would be carried into every line using N.
TEST_F(PreprocessorTest, CarriageReturnsBeforeLineEndsAreDropped) {
  TempDir dir;
  dir.write("crlf.h", "#define N 5\r\nint a = N;\r\n");
  EXPECT_EQ(preprocessed("#include <crlf.h>", dir.path() + "/"), "int a =  5;\n");
  EXPECT_EQ(replacementOf("N"), " 5");
}

// The position has two parts: line points at the #include in the source, while file, fileLine and
// offset give the place inside the header. Offset 7 is the end of "#define", where a name is
// missing.
TEST_F(PreprocessorTest, ErrorInsideAHeaderPointsIntoIt) {
  TempDir dir;
  std::string header = dir.write("bad.h", "int a;\n#define\n");
  LineRecord* lines = linesFromText("x;\n#include \"" + header + "\"\ny;");
  EXPECT_THROW(preprocessSource(lines, nullptr, ""), ScriptError);
  const PreprocessorPosition& p = preprocessorPosition();
  EXPECT_EQ(p.line, lines->next);  // the source's #include line
  EXPECT_EQ(p.file, header);
  EXPECT_EQ(p.fileLine, 2);
  EXPECT_EQ(p.offset, 7u);
  // Freed after the checks, since the position still points into this list.
  freeLines(lines);
}

// The constants file may hold nothing but definitions, or the output would not be empty. DASHED
// shows that a replacement can be a list, stored without the blank after its comma if there is
// one.
TEST_F(PreprocessorTest, ConstantsFileOfTheProgram) {
  std::string path = std::string(KURVO_RUNTIME_DIR) + "/";
  EXPECT_EQ(preprocessed("#include <kurvo.h>", path), "");
  EXPECT_EQ(replacementOf("LINEWIDTH"), " 16");
  EXPECT_EQ(replacementOf("CENTER"), " 4");
  EXPECT_EQ(replacementOf("DASHED"), " 0.3,0.15");
}

// --- Scripts run after preprocessing --------------------------------------

struct RunCase {
  // Also used as the test's name, like the name in the other tables.
  const char* name;
  const char* source;
  int code;
  double r;  // the global r after a run without error
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class PreprocessedRun : public PreprocessorTest, public testing::WithParamInterface<RunCase> {};

TEST_P(PreprocessedRun, EndsAsExpected) {
  const RunCase& c = GetParam();
  ASSERT_EQ(runPreprocessedText(c.source), c.code) << c.source;
  // After an error r is not looked at: the script may have stopped early or, as in
  // PreprocessorErrorStopsTheRun, never declared it.
  if (c.code == 0) {
    EXPECT_DOUBLE_EQ(globalValue("r"), c.r);
  }
}

// These cases check that preprocessor and interpreter agree. SQ(N + 1) has to run as (4 + 1) * (4
// + 1) = 25, and 2147483647+1 folded beforehand must wrap as the script would. MINUS(a, -1) works
// because a blank keeps the two minus signs apart: 5 - -1 = 6. The 1/0 passes the preprocessor
// unfolded and is reported by the run.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreprocessedRun,
    testing::Values(
        RunCase{"SquareOfSum",
                "#define N 4\n#define SQ(a) ((a)*(a))\nint r;\nmain()\n{\n  r = SQ(N + 1);\n}", 0,
                25},
        RunCase{"DeclarationInAMacro", "#define DECL int r\nDECL;\nmain()\n{\n  r = 3;\n}", 0, 3},
        RunCase{"DefineAfterComment", "// settings\n#define N 7\nint r;\nmain()\n{\n  r = N;\n}", 0,
                7},
        RunCase{"Conditional",
                "int r;\nmain()\n{\n#ifdef C_INTERP\n  r = 1;\n#else\n  r = 2;\n#endif\n}", 0, 1},
        RunCase{"FoldedWithWrapAround",
                "#define BIG 2147483647+1\nint r;\nmain()\n{\n  r = BIG;\n}", 0, -2147483648.0},
        RunCase{"DivisionByZeroLeftForTheRun", "#define BAD 1/0\nint r;\nmain()\n{\n  r = BAD;\n}",
                ERR_ZERO_DATA, 0},
        RunCase{"InvocationOverTwoLines",
                "#define ADD(a, b) ((a)+(b))\nint r;\nmain()\n{\n  r = ADD(1,\n          2);\n}", 0,
                3},
        RunCase{"NegativeArgumentAfterMinus",
                "#define MINUS(x, y) x-y\nint r, a;\nmain()\n{\n  a = 5;\n  r = MINUS(a, -1);\n}",
                0, 6},
        RunCase{"PreprocessorErrorStopsTheRun", "#include missing\nmain()\n{\n}",
                ERR_QUOTE_EXPECTED, 0}),
    caseName<RunCase>);

// Takes the constants all the way into a running script: 16 * 100 + 4 = 1604. The multiplication
// keeps the two values from being confused with each other.
TEST_F(PreprocessorTest, ScriptUsesTheConstantsFile) {
  std::string source = "#include <kurvo.h>\nint r;\nmain()\n{\n  r = LINEWIDTH * 100 + CENTER;\n}";
  ASSERT_EQ(runPreprocessedText(source, std::string(KURVO_RUNTIME_DIR) + "/"), 0);
  EXPECT_DOUBLE_EQ(globalValue("r"), 1604);
}

}  // namespace
}  // namespace kurvo
