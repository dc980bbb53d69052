// The runner: what a run keeps of the previous one, the incremental update
// after edits, and the reports it leaves in "ErrList".
#include "script/runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/thread.h"
#include "script/errors.h"
#include "script/interpreter.h"
#include "support/run_program.h"
#include "support/script_runner.h"
#include "text/settings.h"

namespace kurvo {
namespace {

// A source buffer with its "ErrList" and "Output", run as Exec runs it.
class RunnerTest : public testing::Test {
 protected:
  void SetUp() override {
    Message m;
    ringInsert(ring_, "test.kvs", m);
    source_ = ring_;
    ringInsert(ring_, "ErrList", m);
    errList_ = ring_;
    errList_->bufferFlags = BUFFER_ERRLIST;
    updateSettings([](Settings& s) { s.inc_update = 1; });
  }
  void TearDown() override {
    releaseAll();
    freeLines(source_->lines);
    freeLines(errList_->lines);
    freeLines(ring_);
    updateSettings([](Settings& s) { s.inc_update = 0; });
  }

  void setSource(const std::string& text) {
    Message m;
    freeLines(source_->lines);
    source_->lines = newBuffer(m);
    LineRecord* cursor = source_->lines;
    LineRecord* head = source_->lines;
    std::istringstream in(text);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
      if (first) {
        replaceLine(cursor->next, line);
        cursor = cursor->next;
        first = false;
      } else {
        insertLine(cursor, head, line.c_str(), m, true);
      }
    }
    renumberFrom(source_->lines, nullptr);
  }

  static void replaceLine(LineRecord* l, const std::string& text) {
    freeText(l->text);
    l->text = allocText(text.c_str());
  }

  LineRecord* sourceLine(int n) { return findLine(source_->lines, n); }

  int run() {
    Message m;
    freeLines(errList_->lines);
    errList_->lines = newSpecialBuffer(m);
    LineRecord* output = newSpecialBuffer(m);
    int result = 0;
    runOnThread(kInterpreterStackSize, [&] {
      armStackGuard(kInterpreterStackSize);
      LineRecord* listHead = source_->lines;
      int line, column;
      result = runScript(source_, listHead, line, errList_->lines, output, column, message_);
    });
    freeLines(output);
    return result;
  }

  std::vector<std::string> errListLines() {
    std::vector<std::string> lines;
    for (LineRecord* l = errList_->lines->next; l && l->next; l = l->next) lines.push_back(l->text);
    return lines;
  }

  FileRecord* ring_ = nullptr;
  FileRecord* source_ = nullptr;
  FileRecord* errList_ = nullptr;
  std::string message_;
};

TEST_F(RunnerTest, AnUnchangedScriptIsNotParsedAgain) {
  setSource("int r;\nmain()\n{\n  r = r + 1;\n}");
  ASSERT_EQ(run(), RUN_OK);
  LineRecord* program = interpreter.program;
  ASSERT_EQ(run(), RUN_OK);
  EXPECT_EQ(interpreter.program, program);
  EXPECT_EQ(test::globalValue("r"), 1);  // globals are initialised again every run

  updateSettings([](Settings& s) { s.inc_update = 0; });
  ASSERT_EQ(run(), RUN_OK);
  EXPECT_EQ(runnerState.resetLevel, 1);
}

TEST_F(RunnerTest, AChangedLineIsPatchedIntoTheKeptProgram) {
  setSource("int r;\nmain()\n{\n  r = 1;\n}");
  ASSERT_EQ(run(), RUN_OK);
  LineRecord* program = interpreter.program;
  LineRecord* line = sourceLine(4);
  std::string old = line->text;
  replaceLine(line, "  r = 2 + 3;");
  std::string message;
  ASSERT_EQ(updateAfterEdit(source_, message, {EDIT_CHANGED, line, line, old.c_str(), nullptr}), 0);
  EXPECT_EQ(runnerState.resetLevel, 0);
  ASSERT_EQ(run(), RUN_OK);
  EXPECT_EQ(interpreter.program, program);
  EXPECT_EQ(test::globalValue("r"), 5);
}

TEST_F(RunnerTest, InsertedAndDeletedLinesShiftTheLinesAfterThem) {
  setSource("int r;\nmain()\n{\n  r = 1;\n  r = r * 10;\n}");
  ASSERT_EQ(run(), RUN_OK);
  Message m;
  LineRecord* cursor = sourceLine(4);
  LineRecord* head = source_->lines;
  insertLine(cursor, head, "  r = r + 4;", m, true);
  renumberFrom(source_->lines, nullptr);
  std::string message;
  ASSERT_EQ(updateAfterEdit(source_, message, {EDIT_INSERTED, cursor, cursor, nullptr, nullptr}),
            0);
  ASSERT_EQ(run(), RUN_OK);
  EXPECT_EQ(test::globalValue("r"), 50);

  // An error after the edit is reported at the line's new number.
  LineRecord* bad = sourceLine(6);
  std::string old = bad->text;
  replaceLine(bad, "  r = r / 0;");
  ASSERT_EQ(updateAfterEdit(source_, message, {EDIT_CHANGED, bad, bad, old.c_str(), nullptr}), 0);
  ASSERT_EQ(run(), RUN_ERROR);
  EXPECT_EQ(errListLines()[1].rfind("on line 6 ", 0), 0u) << errListLines()[1];
}

TEST_F(RunnerTest, DirectivesAndCommentsMakeTheNextRunParseAgain) {
  setSource("int r;\nmain()\n{\n  r = 1;\n}");
  ASSERT_EQ(run(), RUN_OK);
  LineRecord* line = sourceLine(4);
  std::string old = line->text;
  replaceLine(line, "#define X 1");
  std::string message;
  updateAfterEdit(source_, message, {EDIT_CHANGED, line, line, old.c_str(), nullptr});
  EXPECT_EQ(runnerState.resetLevel, 3);

  setSource("int r;\nmain()\n{\n  r = 1;\n}");
  ASSERT_EQ(run(), RUN_OK);
  line = sourceLine(4);
  old = line->text;
  replaceLine(line, "  r = 1; /* open");
  updateAfterEdit(source_, message, {EDIT_CHANGED, line, line, old.c_str(), nullptr});
  EXPECT_EQ(runnerState.resetLevel, 1);
}

// A run that parses the script again knows only the functions the script
// has now, also while its globals are kept.
TEST_F(RunnerTest, AFunctionRemovedFromTheScriptIsGone) {
  struct Case {
    int line;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {2, "int g() { return 8; }", "function undefined"},
      {3, "start()", "function main not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    setSource("int r;\nint f() { return 7; }\nmain()\n{\n  r = f();\n}");
    ASSERT_EQ(run(), RUN_OK);
    EXPECT_EQ(test::globalValue("r"), 7);
    replaceLine(sourceLine(c.line), c.text);
    runnerState.resetLevel = 1;  // the edit could not be patched in
    EXPECT_EQ(run(), RUN_ERROR);
    EXPECT_EQ(message_, c.error);
  }
}

// A run that preprocesses the script again reads its headers again and
// knows only the definitions it has now: a header's function, guarded or
// not, is there in every run, and a #define taken out is gone.
TEST_F(RunnerTest, EveryPreprocessingReadsTheHeadersAgain) {
  test::TempDir dir;
  std::string plain = dir.write("plain.h", "int seven() { return 7; }\n");
  std::string guarded = dir.write(
      "guarded.h", "#ifndef GUARDED\n#define GUARDED\nint eight() { return 8; }\n#endif\n");
  updateSettings([](Settings& s) { s.inc_update = 0; });
  setSource("#include \"" + plain + "\"\n#include \"" + guarded +
            "\"\n#define N 100\nint r;\nmain()\n{\n  r = seven() + eight() + N;\n}");
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(run(), RUN_OK) << message_;
    EXPECT_EQ(test::globalValue("r"), 115);
  }
  replaceLine(sourceLine(3), "int n;");
  EXPECT_EQ(run(), RUN_ERROR);
  EXPECT_EQ(message_, "not a variable or function");
}

TEST_F(RunnerTest, AnErrorIsReportedInErrList) {
  setSource("int r;\nmain()\n{\n  r = q;\n}");
  ASSERT_EQ(run(), RUN_ERROR);
  EXPECT_EQ(message_, "not a variable or function");
  EXPECT_EQ(errListLines(),
            (std::vector<std::string>{"not a variable or function", "on line 4 at offset 7", "",
                                      "Preprocessed source follows", ""}));
  EXPECT_FALSE(isRunning());
}

// A call that fails leaves no caller line behind, however it was reached:
// the next run's first marker would read it after the program was freed.
TEST_F(RunnerTest, AFailedCallLeavesNoCallerLine) {
  const char* scripts[] = {
      "int f() { return q; }\nint g = f();\nmain() { }",
      "int f() { return q; }\nmain()\n{\n  f();\n}",
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    setSource(script);
    EXPECT_EQ(run(), RUN_ERROR);
    EXPECT_EQ(callerSourceLine(), 0);
  }
}

// Runs that never end by themselves: each loop round and each call counts
// against a step budget, and Ctrl+Break reaches a recursion without loops.
const char* const runawayScripts[] = {
    "main()\n{\n  while (1) ;\n}",
    "main()\n{\n  int i;\n  for (i = 0; ; i++) ;\n}",
    "main()\n{\n  do { } while (1);\n}",
    "int f(int n) { if (n <= 0) return 1; return f(n - 1) + f(n - 1); }\n"
    "main()\n{\n  f(60);\n}",
};

TEST_F(RunnerTest, TheStepBudgetEndsRunawayRunsAsAUserBreak) {
  setStepBudget(10000);
  for (const char* script : runawayScripts) {
    SCOPED_TRACE(script);
    setSource(script);
    EXPECT_EQ(run(), RUN_ERROR);
    EXPECT_EQ(message_, errorMessage(ERR_USER_BREAK));
  }
  // Each run has the whole budget; within it a run ends normally.
  setSource("int r;\nmain()\n{\n  int i;\n  for (i = 0; i < 9000; i++) r++;\n}");
  EXPECT_EQ(run(), RUN_OK);
  EXPECT_EQ(run(), RUN_OK);
  setStepBudget(0);
  setSource("int r;\nmain()\n{\n  int i;\n  for (i = 0; i < 20000; i++) r++;\n}");
  EXPECT_EQ(run(), RUN_OK);
}

TEST_F(RunnerTest, CtrlBreakStopsARecursionWithoutLoops) {
  setSource(runawayScripts[3]);
  std::atomic<bool> done{false};
  std::thread breaker([&] {
    // The run clears a request made before it starts: ask until it ends.
    while (!done) {
      requestUserBreak();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  int result = run();
  done = true;
  breaker.join();
  EXPECT_EQ(result, RUN_ERROR);
  EXPECT_EQ(message_, errorMessage(ERR_USER_BREAK));
}

}  // namespace
}  // namespace kurvo
