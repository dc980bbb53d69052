// Exec from the editor: the "ErrList" and "Output" buffers, the cursor on
// the error line, breakpoints with the nested loop, Step, the variable
// report, the stop request, and the runner hearing of edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "editor/display.h"
#include "editor/key_reader.h"
#include "editor/requests.h"
#include "editor/screen.h"
#include "editor/state.h"
#include "graphics/window_state.h"
#include "script/interpreter.h"
#include "script/runner.h"
#include "support/editor_harness.h"
#include "support/waiting.h"
#include "text/settings.h"

namespace {

using kurvo::test::EditorHarness;
using kurvo::test::typed;
using Lines = std::vector<std::string>;
using Messages = std::vector<std::string>;

std::string right(int n) { return std::string("r") + static_cast<char>(n); }

void startScript(EditorHarness& h, const std::string& source) {
  h.write("t.kvs", source);
  h.start({{"t.kvs", ""}});
}

TEST(Exec, AnErrorPutsTheCursorOnItsLineAndErrListFollows) {
  EditorHarness h;
  startScript(h, "int x;\nmain()\n{\n  x = 1;\n  y = 2;\n}\n");
  h.keys("^G&@");  // the key after Exec dismisses the report
  EXPECT_EQ(h.takeMessages(), (Messages{kurvo::formatStatus("not a variable or function", 5, 2)}));
  EXPECT_EQ(h.lineNumber(), 5);
  EXPECT_EQ(h.column(), 2);
  EXPECT_EQ(h.bufferNames(), (Lines{"t.kvs", "ErrList"}));
  h.keys("^N");
  EXPECT_EQ(h.current()->name, std::string("ErrList"));
  Lines report = h.lines();
  ASSERT_GE(report.size(), 5u);
  EXPECT_EQ(Lines(report.begin(), report.begin() + 5),
            (Lines{"not a variable or function", "on line 5 at offset 3", "",
                   "Preprocessed source follows", ""}));
  EXPECT_EQ(report.back(), "}");  // the preprocessed source, read only
  EXPECT_TRUE(kurvo::lastLine(h.current()->lines)->prev->flags & kurvo::OPEN_READ_ONLY);
}

// An error in an included file leads there: the file is shown (opened, or
// its buffer when loaded already) with the cursor at the error, the message
// names it, and "ErrList" says where it is, below the position line.
TEST(Exec, AnErrorInAnIncludedFileShowsThatFileAtTheError) {
  struct Case {
    const char* name;
    const char* header;
    bool loaded;  // the header is a buffer of the ring before Exec
    const char* message;
    int line;
    int column;
  };
  const Case cases[] = {
      {"syntax", "double half(double v)\n{\n  return v / 2 +;\n}\n", false, "syntax error", 3, 16},
      {"while running", "double half(double v)\n{\n  return w;\n}\n", false,
       "not a variable or function", 3, 9},
      {"in the preprocessor", "#define TWO 2\n#include \"missing.h\"\n", false, "file I/O error", 2,
       9},
      {"loaded already", "double half(double v)\n{\n  return v / 2 +;\n}\n", true, "syntax error",
       3, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.write("inc.h", c.header);
    h.write("t.kvs", "#include \"inc.h\"\nmain()\n{\n  printf(\"%g\", half(3));\n}\n");
    std::vector<kurvo::FileArgument> files{{"t.kvs", ""}};
    if (c.loaded) files.push_back({"inc.h", ""});
    h.start(files);
    h.keys("^G&@");
    EXPECT_EQ(
        h.takeMessages(),
        (Messages{kurvo::formatStatus(std::string(c.message) + " in inc.h", c.line, c.column)}));
    EXPECT_EQ(std::string(h.current()->name), "inc.h");
    EXPECT_EQ(h.lineNumber(), c.line);
    EXPECT_EQ(h.column(), c.column);
    Lines names = h.bufferNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "inc.h"), 1);
    Lines report = EditorHarness::linesOf(h.buffer("ErrList"));
    std::string where =
        "in inc.h on line " + std::to_string(c.line) + " at offset " + std::to_string(c.column + 1);
    auto heading = std::find(report.begin(), report.end(), "Preprocessed source follows");
    ASSERT_GE(heading - report.begin(), 4);
    EXPECT_EQ(*(heading - 2), where);
    EXPECT_EQ((heading - 3)->rfind("on line ", 0), 0u);
    h.request({kurvo::RequestKind::GO_TO_BUFFER, {}, "t.kvs"});
    EXPECT_EQ(h.lineNumber(), 1);  // the source where it was
  }
}

// While the error's message is shown the screen shows the line as the user
// wrote it (not its macro-expanded copy) with the cursor on the error, and
// the status line; the message is readable whole on a narrow screen too.
TEST(Exec, TheErrorScreenShowsTheLineAsWrittenAndTheWholeMessage) {
  struct Case {
    int columns;
    std::string message;
  };
  const Case cases[] = {
      {80, kurvo::formatStatus("not a variable or function", 5, 12)},
      {40, "not a variable or function L 5 C 12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    EditorHarness h(c.columns, 12);
    startScript(h, "#define TWO 2\nmain()\n{\n  int a;\n  a = TWO + zz;\n}\n");
    std::string rowShown, status;
    char underCursor = 0;
    h.whenMessageShown([&] {
      kurvo::CursorState cursor = kurvo::screen().cursor();
      rowShown = h.screenRow(cursor.row);
      underCursor = rowShown[size_t(cursor.column - 1)];
      status = h.statusLine();
    });
    h.keys("^G&@");
    EXPECT_EQ(h.takeMessages(), (Messages{c.message}));
    EXPECT_EQ(rowShown.substr(0, 15), "  a = TWO + zz;");
    EXPECT_EQ(underCursor, 'z');
    EXPECT_EQ(status.rfind("t.kvs", 0), 0u) << status;
    EXPECT_NE(status.find(c.columns >= 66 ? "Line 5" : "L 5"), std::string::npos) << status;
    EXPECT_EQ(h.lineNumber(), 5);
    EXPECT_EQ(h.column(), 12);
  }
}

// After an error in an included file that file is shown; Exec from there
// runs the script that included it, not the included file.
TEST(Exec, ExecFromTheIncludedFileOfTheErrorRunsTheScript) {
  for (int incremental : {0, 1}) {
    SCOPED_TRACE(incremental);
    EditorHarness h;
    h.write("inc.h", "#define TWO 2\ndouble half(double v)\n{\n  return v / TWO + w;\n}\n");
    h.write("t.kvs", "#include \"inc.h\"\nmain()\n{\n  printf(\"%g\", half(3));\n}\n");
    h.start({{"t.kvs", ""}});
    kurvo::updateSettings([&](kurvo::Settings& s) { s.inc_update = int16_t(incremental); });
    h.keys("^G&@");
    Messages error{kurvo::formatStatus("not a variable or function in inc.h", 4, 19)};
    EXPECT_EQ(h.takeMessages(), error);
    ASSERT_EQ(std::string(h.current()->name), "inc.h");
    h.keys("^G&@");
    EXPECT_EQ(h.takeMessages(), error);
    h.write("inc.h", "#define TWO 2\ndouble half(double v)\n{\n  return v / TWO;\n}\n");
    h.keys("^G&@");
    EXPECT_EQ(h.takeMessages(), (Messages{"Done!"}));
    EXPECT_EQ(std::string(h.current()->name), "t.kvs");
    EXPECT_EQ(h.linesOf(h.buffer("Output")), (Lines{"1.5"}));
  }
}

// "Output" and "ErrList" open at their first line, numbered from 1.
TEST(Exec, TheRunsBuffersOpenAtTheirFirstLine) {
  struct Case {
    const char* body;
    const char* buffer;
    const char* first;
  };
  const Case cases[] = {
      {"  puts(\"one\");\n  puts(\"two\");\n  puts(\"three\");\n", "Output", "one"},
      {"  puts(\"one\");\n  y = 2;\n", "ErrList", "not a variable or function"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buffer);
    EditorHarness h;
    startScript(h, std::string("main()\n{\n") + c.body + "}\n");
    h.keys("^G&@");
    h.takeMessages();
    while (h.current()->name != std::string(c.buffer) && h.bufferNames().size() > 1) h.keys("^N");
    ASSERT_EQ(h.current()->name, std::string(c.buffer));
    EXPECT_EQ(h.lineNumber(), 1);
    EXPECT_EQ(h.screenRow(1).rfind(c.first, 0), 0u) << h.screenRow(1);
    int expected = 1;
    for (kurvo::LineRecord* l = h.current()->lines->next; l->next; l = l->next)
      EXPECT_EQ(l->number, expected++) << l->text;
  }
}

// Every line of "ErrList", the report lines too, is read only as its status
// line says.
TEST(Exec, ErrListsReportLinesCannotBeEdited) {
  EditorHarness h;
  startScript(h, "main()\n{\n  y = 2;\n}\n");
  h.keys("^G&@^N");
  h.takeMessages();  // the run's report
  ASSERT_EQ(h.current()->name, std::string("ErrList"));
  Lines report = h.lines();
  h.keys(typed("xy") + "^E^H#2^X^J#2" + typed("z"));
  EXPECT_EQ(h.lines(), report);
  for (const std::string& m : h.takeMessages()) EXPECT_EQ(m, "read only");
  EXPECT_EQ(h.current()->changed, 0);
  EXPECT_NE(h.statusLine().find("ErrList - read only"), std::string::npos);
}

// On screen the user closes the result's message dialog, which is the key
// the result waits for: the next key does what it says.
TEST(Exec, ClosingTheResultsDialogEndsItsWait) {
  struct Case {
    const char* script;
    std::string result;
    int line;  // where the run leaves the cursor
  } cases[] = {
      {"main()\n{\n  printf(\"%d\", 42);\n}\n", "Done!", 1},
      {"main()\n{\n  y = 2;\n}\n", kurvo::formatStatus("not a variable or function", 3, 2), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EditorHarness h;
    h.messagesAwaitUser();
    startScript(h, c.script);
    h.keys("^G");
    EXPECT_EQ(h.takeMessages(), (Messages{c.result}));
    h.keys("#2");
    EXPECT_EQ(h.lineNumber(), c.line + 1);
  }
  EditorHarness h;
  h.messagesAwaitUser();
  startScript(h, "main()\n{\n  printf(\"%d\", 42);\n}\n");
  h.keys("^G^Q");  // Quit typed while the script runs acts once it has ended
  EXPECT_EQ(h.takeMessages(), (Messages{"Done!"}));
  EXPECT_EQ(h.buffer("t.kvs"), nullptr);
}

TEST(Exec, ACleanRunShowsOutputAndDropsErrList) {
  EditorHarness h;
  startScript(h, "main()\n{\n  printf(\"%d\", 6 * 7);\n}\n");
  h.keys("^G&@");
  EXPECT_EQ(h.takeMessages(), (Messages{"Done!"}));
  EXPECT_EQ(h.bufferNames(), (Lines{"t.kvs", "Output"}));
  EXPECT_EQ(h.linesOf(h.buffer("Output")), (Lines{"42"}));
  EXPECT_EQ(h.current()->name, std::string("t.kvs"));
}

// While "Done!" waits the screen shows the output, the cursor at the start
// of the row below it (the last text row when the output fills the area),
// and the source's status line.
TEST(Exec, TheDoneScreenShowsTheOutputAndTheStatusLine) {
  for (int printed : {2, 20}) {
    SCOPED_TRACE(printed);
    EditorHarness h(40, 8);
    startScript(h, "main()\n{\n  int i;\n  for (i = 1; i <= " + std::to_string(printed) +
                       "; i++)\n    printf(\"out %d\", i);\n}\n");
    std::string firstRow, status;
    kurvo::CursorState cursor{};
    int lastTextRow = 0;
    h.whenMessageShown([&] {
      cursor = kurvo::screen().cursor();
      firstRow = h.screenRow(1);
      status = h.statusLine();
      lastTextRow = kurvo::statusRow() - 1;
    });
    h.keys("^G&@");
    EXPECT_EQ(h.takeMessages(), (Messages{"Done!"}));
    EXPECT_EQ(firstRow.substr(0, 5), "out 1");
    EXPECT_EQ(cursor.row, std::min(1 + printed, lastTextRow));
    EXPECT_EQ(cursor.column, 1);
    EXPECT_EQ(status.rfind("t.kvs", 0), 0u) << status;
    EXPECT_NE(status.find("L 1"), std::string::npos) << status;
  }
}

TEST(Exec, ACleanRunWithoutOutputLeavesOnlyTheSource) {
  EditorHarness h;
  startScript(h, "main()\n{\n  int i;\n}\n");
  h.keys("^G");
  EXPECT_EQ(h.bufferNames(), (Lines{"t.kvs"}));
  EXPECT_TRUE(h.takeMessages().empty());
}

TEST(Exec, ADrawingRunEndsCleanly) {
  EditorHarness h;
  startScript(h, "main()\n{\n  moveto(1, 1); lineto(5, 5);\n  stroke();\n  showpage();\n}\n");
  h.keys("^G");
  EXPECT_EQ(h.bufferNames(), (Lines{"t.kvs"}));
  EXPECT_TRUE(h.takeMessages().empty());
}

TEST(Exec, RefusesWhatIsNoSource) {
  EditorHarness h;
  startScript(h, "main() { }\n");
  h.keys("^G");
  EXPECT_EQ(h.takeMessages(), (Messages{"not a source file"}));
}

// The plot window drawing on its own thread, from the object's making until
// `release` (or `forMilliseconds` pass).
class DrawingElsewhere {
 public:
  explicit DrawingElsewhere(int forMilliseconds) {
    thread_ = std::thread([this, forMilliseconds] {
      kurvo::DrawingLock lock;
      held_ = true;
      kurvo::test::waitFor([this] { return released_.load(); },
                           std::chrono::milliseconds(forMilliseconds));
    });
    kurvo::test::waitFor([this] { return held_.load(); });
  }
  ~DrawingElsewhere() {
    released_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> held_{false}, released_{false};
  std::thread thread_;
};

// A redraw in progress (after a resize, an expose) delays Exec and Quit
// until it ends; a drawing that goes on beyond the wait refuses them.
TEST(Exec, ExecAndQuitWaitForAShortRedrawAndRefuseDuringALongDrawing) {
  const int kShort = 300;
  const int kLong = 60000;  // until released
  {
    EditorHarness h;
    startScript(h, "main()\n{\n  printf(\"%d\", 6 * 7);\n}\n");
    {
      DrawingElsewhere redraw(kShort);
      h.keys("^G&@");
    }
    EXPECT_EQ(h.takeMessages(), (Messages{"Done!"}));
    EXPECT_EQ(h.linesOf(h.buffer("Output")), (Lines{"42"}));
    {
      DrawingElsewhere redraw(kShort);
      h.keys("^N^Q");  // "Output" goes
    }
    EXPECT_EQ(h.bufferNames(), (Lines{"t.kvs"}));
    EXPECT_TRUE(h.takeMessages().empty());
  }
  EditorHarness h;
  startScript(h, "main()\n{\n  printf(\"%d\", 6 * 7);\n}\n");
  {
    DrawingElsewhere printing(kLong);
    h.keys("^G^Q");
  }
  EXPECT_EQ(h.takeMessages(), (Messages{"still busy drawing", "still busy drawing"}));
  EXPECT_EQ(h.bufferNames(), (Lines{"t.kvs"}));
  EXPECT_FALSE(h.finished());
}

TEST(Exec, LeavesAFoldedViewFirst) {
  EditorHarness h;
  startScript(h, "main()\n{\n  printf(\"x\",);\n}\n");
  h.keys("^V");
  EXPECT_NE(h.current()->unfoldedLines, nullptr);
  h.keys("^G&@");
  EXPECT_EQ(h.takeMessages(), (Messages{"Done!"}));
  EXPECT_EQ(h.current()->unfoldedLines, nullptr);
  EXPECT_EQ(h.linesOf(h.buffer("Output")), (Lines{"x"}));
}

const char* const kSteps =
    "int x;\n"
    "main()\n"
    "{\n"
    "  x = 5;\n"
    "  x = x + 1;\n"
    "  printf(\"%d\", x);\n"
    "}\n";

TEST(Breakpoint, StopsTheScriptShowsAValueStepsAndContinues) {
  EditorHarness h;
  startScript(h, kSteps);
  h.keys("#2#2#2#2%H^G");  // breakpoint on line 5, then Exec
  auto stopped = kurvo::editorSnapshot();
  EXPECT_TRUE(stopped->stoppedAtBreakpoint);
  EXPECT_EQ(h.lineNumber(), 5);

  // The variable report of the word at the cursor's cell.
  h.request(
      {kurvo::RequestKind::HELP_AT_CELL, {}, {}, {}, kurvo::editorState.textLeft + 2, h.row()});
  EXPECT_EQ(h.current()->name, std::string("data value(s) of x"));
  EXPECT_EQ(h.lines(), (Lines{"int x = 5"}));
  h.keys("^Q");

  // The running script's buffers stay.
  h.keys("^Q");
  EXPECT_EQ(h.takeMessages(), (Messages{"script is running"}));
  EXPECT_EQ(h.current()->name, std::string("t.kvs"));

  h.keys("%N");  // Step: the breakpoint moves to line 6
  EXPECT_TRUE(kurvo::editorSnapshot()->stoppedAtBreakpoint);
  EXPECT_EQ(h.lineNumber(), 6);
  EXPECT_EQ(kurvo::findLine(h.current()->lines, 5)->mark, kurvo::MARK_NONE);
  EXPECT_EQ(kurvo::findLine(h.current()->lines, 6)->mark, kurvo::MARK_BREAKPOINT);

  h.keys("^G&@");  // continue to the end
  EXPECT_FALSE(kurvo::editorSnapshot()->running);
  EXPECT_EQ(h.takeMessages(), (Messages{"Done!"}));
  EXPECT_EQ(h.linesOf(h.buffer("Output")), (Lines{"6"}));
}

TEST(Exec, ViewOnTheCommandLineShowsTheReport) {
  EditorHarness h;
  startScript(h, "int x;\nmain()\n{\n  x = 7;\n  printf(\"%d\", x);\n}\n");
  h.keys("^G&@");
  h.takeMessages();
  ASSERT_EQ(h.bufferNames(), (Lines{"t.kvs", "Output"}));
  for (const char* command : {"view x", "v x"}) {
    h.request({kurvo::RequestKind::COMMAND_LINE, {}, command});
    EXPECT_EQ(h.current()->name, std::string("data value(s) of x")) << command;
    EXPECT_EQ(h.lines(), (Lines{"int x = 7"})) << command;
    h.keys("^Q");
    EXPECT_EQ(h.current()->name, std::string("t.kvs")) << command;
  }
  // A name that is no variable leaves the buffers as they are.
  h.request({kurvo::RequestKind::COMMAND_LINE, {}, "view nothing"});
  EXPECT_EQ(h.current()->name, std::string("t.kvs"));
  EXPECT_NE(h.statusLine().find("not a variable, or out of scope"), std::string::npos);
}

TEST(Breakpoint, AnEditThereNeverPatchesTheRunningProgram) {
  EditorHarness h;
  h.write("kurvo.cfg", "inc_update 1\n");
  startScript(h, kSteps);
  h.keys("#2#2#2#2#2%H^G");  // stop before the printf line
  ASSERT_EQ(h.lineNumber(), 6);
  // Replace the "x" of printf by 9.
  h.keys(right(15) + typed("9") + "#8");
  EXPECT_EQ(kurvo::runnerState.resetLevel, 1);
  h.keys("^G&@");
  EXPECT_EQ(h.takeMessages(), (Messages{"Done!"}));
  EXPECT_EQ(h.linesOf(h.buffer("Output")), (Lines{"6"}));
}

TEST(Breakpoint, ABreakpointSetWhileStoppedTakesEffectInThisRun) {
  EditorHarness h;
  startScript(h, kSteps);
  h.keys("#2#2#2%H^G");  // stop before line 4
  ASSERT_EQ(h.lineNumber(), 4);
  h.keys("#2#2%H^N");  // a breakpoint on line 6; then another buffer
  EXPECT_EQ(h.current()->name, std::string("ErrList"));
  h.keys("^G");  // continues from there: back in the source, stopped at line 6
  EXPECT_TRUE(kurvo::editorSnapshot()->stoppedAtBreakpoint);
  EXPECT_EQ(h.current()->name, std::string("t.kvs"));
  EXPECT_EQ(h.lineNumber(), 6);
  h.keys("^G&@");
  EXPECT_EQ(h.takeMessages(), (Messages{"Done!"}));
}

TEST(StopRequest, StopsAnEndlessLoop) {
  EditorHarness h;
  startScript(h, "main()\n{\n  int i;\n  i = 0;\n  while (1)\n    i = i + 1;\n}\n");
  h.putKeys("^G");
  ASSERT_TRUE(kurvo::test::waitFor([] { return kurvo::isRunning(); }));
  kurvo::requestStop();
  h.keys("&@");
  Messages messages = h.takeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].substr(0, 10), "user break");
  EXPECT_FALSE(kurvo::isRunning());
  EXPECT_EQ(h.linesOf(h.buffer("ErrList")).front(), "user break");
}

TEST(StopRequest, StopsAnEndlessLoopOnOneLine) {
  EditorHarness h;
  startScript(h, "main()\n{\n  while (1) ;\n}\n");
  h.putKeys("^G");
  ASSERT_TRUE(kurvo::test::waitFor([] { return kurvo::isRunning(); }));
  kurvo::requestStop();
  h.keys("&@");
  EXPECT_EQ(h.takeMessages().size(), 1u);
}

TEST(IncrementalUpdate, TheNextExecReparsesOnlyWhatChanged) {
  EditorHarness h;
  h.write("kurvo.cfg", "inc_update 1\n");
  startScript(h, "main()\n{\n  printf(\"%d\", 1);\n}\n");
  h.keys("^G&@");
  EXPECT_EQ(h.linesOf(h.buffer("Output")), (Lines{"1"}));
  kurvo::LineRecord* program = kurvo::interpreter.program;
  h.keys("#2#2" + right(15) + typed("2") + "#8");
  EXPECT_EQ(kurvo::runnerState.resetLevel, 0);  // patched, not to be parsed again
  h.keys("^G&@");
  EXPECT_EQ(kurvo::interpreter.program, program);
  EXPECT_EQ(h.linesOf(h.buffer("Output")), (Lines{"2"}));
  EXPECT_EQ(h.takeMessages().size(), 2u);
}

// A kept program does not outlive a change to a file it included: a header
// mended on disk (a nested one too, or one saved in the same size later) is
// read again by the next Exec, and one gone is reported as missing; headers
// as they were keep the program.
TEST(IncrementalUpdate, AHeaderChangedOnDiskIsReadAgain) {
  struct Case {
    const char* name;
    const char* file;  // the file changed
    const char* text;  // its new text, or null: removed
    bool later;        // the change is dated a second after the first run
    Messages messages;
    Lines output;
  };
  const Case cases[] = {
      {"the header",
       "inc.h",
       "#include \"two.h\"\ndouble half(double v) { return v / 4; }\n",
       false,
       {"Done!"},
       {"0.75"}},
      {"a nested header", "two.h", "#define TWO 20\n", false, {"Done!"}, {"0.15"}},
      {"the same size", "two.h", "#define TWO 5\n", true, {"Done!"}, {"0.6"}},
      {"removed",
       "two.h",
       nullptr,
       false,
       {kurvo::formatStatus("file I/O error in inc.h", 1, 9)},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.write("kurvo.cfg", "inc_update 1\n");
    h.write("two.h", "#define TWO 2\n");
    h.write("inc.h", "#include \"two.h\"\ndouble half(double v) { return v / TWO; }\n");
    startScript(h, "#include \"inc.h\"\nmain()\n{\n  printf(\"%g\", half(3));\n}\n");
    h.keys("^G&@");
    ASSERT_EQ(h.linesOf(h.buffer("Output")), (Lines{"1.5"}));
    kurvo::LineRecord* program = kurvo::interpreter.program;
    h.keys("^G&@");
    EXPECT_EQ(kurvo::interpreter.program, program);  // the headers as they were: kept
    EXPECT_EQ(h.takeMessages(), (Messages{"Done!", "Done!"}));
    std::string path = h.write(c.file, c.text ? c.text : "");
    if (!c.text) std::filesystem::remove(path);
    if (c.later) {
      auto written = std::filesystem::last_write_time(path);
      std::filesystem::last_write_time(path, written + std::chrono::seconds(1));
    }
    h.keys("^G&@");
    EXPECT_EQ(h.takeMessages(), c.messages);
    kurvo::FileRecord* output = h.buffer("Output");
    EXPECT_EQ(output ? h.linesOf(output) : Lines{}, c.output);
  }
}

// Deleted lines and region edits are patched into the kept program as
// well: the next Exec runs the edited script without parsing it again.
TEST(IncrementalUpdate, DeletionsAndRegionEditsArePatchedIn) {
  // Lines 5 and 6 compute r; the script prints 1 * 30 + 40.
  const char* script =
      "main()\n{\n  int r;\n  r = 1;\n  r = r * 30;\n  r = r + 40;\n  printf(\"%d\", r);\n}\n";
  auto to = [](int line, int column) {
    std::string keys;
    for (int i = 1; i < line; ++i) keys += "#2";
    return keys + "#7" + (column > 0 ? right(column) : "");
  };
  struct Case {
    const char* name;
    std::string keys;  // from line 1
    const char* printed;
  };
  const Case cases[] = {
      {"a deleted line", to(5, 0) + "^X", "41"},
      {"deleted lines", to(5, 0) + "%2^X", "1"},
      {"a deleted line region", to(5, 0) + "%L#2%L%D", "1"},
      {"a line region moved up", to(6, 0) + "%L#8#8%M", "1230"},
      {"a line region copied", to(5, 0) + "%L#2%C", "2100"},
      {"a deleted rectangle", to(5, 11) + "%B#2%B%D", "7"},
      {"a copied rectangle", to(5, 10) + "%B#2" + right(1) + "%B#8" + right(1) + "%C", "7070"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.write("kurvo.cfg", "inc_update 1\n");
    startScript(h, script);
    h.keys("^G&@");
    ASSERT_EQ(h.linesOf(h.buffer("Output")), (Lines{"70"}));
    kurvo::LineRecord* program = kurvo::interpreter.program;
    h.keys(c.keys + "%U");
    EXPECT_EQ(kurvo::runnerState.resetLevel, 0) << h.text();  // patched, not to be parsed again
    h.keys("^G&@");
    EXPECT_EQ(kurvo::interpreter.program, program);
    EXPECT_EQ(h.linesOf(h.buffer("Output")), (Lines{c.printed})) << h.text();
    EXPECT_EQ(h.takeMessages().size(), 2u);  // the two runs' "Done!"
  }
}

}  // namespace
