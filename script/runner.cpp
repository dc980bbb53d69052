/*
 * Runs a script from its editor buffer: the lines are preprocessed, encoded, declared and then
 * executed from main, and the outcome comes back as a result code with the position and text of an
 * error. The preprocessed and encoded lists stay in global state between runs, and decideReset
 * chooses whether the next run may use them again. parseAndRun records the phase it has reached,
 * because reportError finds the faulty place differently in each one. The remaining functions
 * query or mark the encoded program and release what runs leave behind.
 */
#include "script/runner.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>

#include "script/declarations.h"
#include "script/errors.h"
#include "script/interpreter.h"
#include "script/preprocessor.h"
#include "script/run_output.h"
#include "script/values.h"
#include "text/settings.h"

namespace kurvo {

RunnerHooks runnerHooks;
// Its resetLevel tells the next run what to keep: 0 the parsed program and the variables, 1 the
// variables only, 2 neither.
RunnerState runnerState;
std::recursive_mutex engineLock;

namespace {

// The argument types are deduced from the hook and from the call alike, so a call must pass
// exactly the hook's parameter types or it does not compile.
template <class... A>
void callHook(void (*hook)(A...), A... args) {
  if (hook) hook(args...);
}

// Encoded lines that came from included files, with their preprocessed line.
std::unordered_map<const LineRecord*, LineRecord*> includedLines;

// Without a hook the output counts as the screen.
bool outputIsScreen() { return !runnerHooks.outputIsScreen || runnerHooks.outputIsScreen(); }

// The map goes first because its entries point into both lists freed below.
void discardParsedProgram() {
  includedLines.clear();
  freeLines(interpreter.program);
  interpreter.program = nullptr;
  freeLines(runnerState.preprocessed);
  runnerState.preprocessed = nullptr;
}

// Step 2 of a run: what of the previous run can be kept.
void decideReset(FileRecord* file) {
  // The address alone is not enough: BUFFER_PARSED is set only after encoding succeeded, so a
  // buffer that has never got that far is treated as new.
  bool sameBuffer =
      file->lines == runnerState.lastParsedLines && (file->bufferFlags & BUFFER_PARSED);
  // A kept program holds the included files as they were read.
  if (sameBuffer && runnerState.resetLevel == 0 && !includedFilesChanged()) return;
  discardParsedProgram();
  if (!sameBuffer) {
    runnerState.lastParsedLines = file->lines;
    runnerState.resetLevel = 2;
  }
  // Level 2 stays in force until parseAndRun has encoded the program, so a run that fails earlier
  // is followed by another full reset.
  if (runnerState.resetLevel >= 2) {
    callHook(runnerHooks.clearLists);
    callHook(runnerHooks.setAlwaysLoad, true);
    callHook(runnerHooks.resetViews);
  } else {
    callHook(runnerHooks.setAlwaysLoad, false);
  }
}

// The editor's breakpoint entry, with the engine lock released while the
// user works in the nested command loop.
void breakpointEntry(const char* lineNumberText) {
  if (!runnerHooks.enterEditor) return;
  engineLock.unlock();
  try {
    runnerHooks.enterEditor(lineNumberText);
  } catch (...) {
    // The lock is retaken on this path too, since runScript's lock_guard unlocks once more when
    // the exception passes it or the run ends.
    engineLock.lock();
    throw;
  }
  engineLock.lock();
}

enum class Phase { Preprocessing, Encoding, Running };

// --- Error positions -------------------------------------------------------

// Number of encoded tokens on `line` that start before `pos`.
int countEncodedTokens(LineRecord* line, uint32_t pos) {
  // The run's reading position and hook are put aside, so that reading the line again neither
  // moves the run nor enters the editor at a breakpoint. With tokens starting at 0, 2 and 5, a
  // `pos` of 5 gives 2, as the token at `pos` itself is not counted.
  SavedPosition saved = savePosition();
  BreakpointHook hook = lexer.breakpointHook;
  lexer.breakpointHook = nullptr;
  startReader(line);
  int count = 0;
  while (true) {
    nextToken();
    if (atEndOfSource() || lexer.backLine != line || lexer.backPos >= pos) break;
    ++count;
  }
  lexer.breakpointHook = hook;
  restorePosition(saved);
  return count;
}

// Byte offset on a preprocessed line where its `count`-th token begins.
uint32_t sourceTokenOffset(LineRecord* line, int count) {
  SavedPosition saved = savePosition();
  bool inComment = lexer.inComment;
  startReader(line);
  // The scan starts outside a comment whatever state the lexer was left in; the old flag is put
  // back afterwards.
  lexer.inComment = false;
  uint32_t offset = 0;
  // A count of 0 gives offset 0, and a line with fewer tokens than `count` gives the start of its
  // last one.
  for (int i = 0; i < count; ++i) {
    scanSourceToken();
    if (atEndOfSource() || lexer.backLine != line) break;
    offset = lexer.backPos;
  }
  lexer.inComment = inComment;
  restorePosition(saved);
  return offset;
}

// Gives the first match only. Lines of included files share number 0 and cannot be told apart this
// way, which is why includedLines exists.
LineRecord* preprocessedLineNumbered(int32_t number) {
  for (LineRecord* l = runnerState.preprocessed; l; l = l->next)
    if (l->number == number) return l;
  return nullptr;
}

struct ErrorPosition {
  LineRecord* line = nullptr;  // error line
  uint32_t offset = 0;
  int32_t reportedLine = 0;  // for "on line %d at offset %d"
  bool found = false;
};

// Offsets differ between an encoded line and its preprocessed line, so the place is carried over
// as a token count: the tokens begun before the lexer's position are counted on the encoded line,
// and the same number is then stepped over on the preprocessed one.
ErrorPosition runningErrorPosition() {
  ErrorPosition p;
  LineRecord* encoded = lexer.line;
  if (!encoded) return p;
  int tokens = countEncodedTokens(encoded, lexer.pos);
  auto included = includedLines.find(encoded);
  LineRecord* source = included != includedLines.end() ? included->second
                                                       : preprocessedLineNumbered(encoded->number);
  p.found = source != nullptr;
  p.line = source ? source : runnerState.preprocessed;
  if (p.line) p.offset = sourceTokenOffset(p.line, tokens);
  p.reportedLine = p.found ? source->number : 0;
  return p;
}

// A column past the last visible one scrolls the view so that it lands 10 columns before that
// edge. With first 1, last 80 and offset 99, the column is 100, the scroll 30 and the result 70. A
// `last` of 0 or less turns scrolling off.
int screenColumn(uint32_t offset, FileRecord* shownIn) {
  int column = int(offset) + runnerState.columns.first;
  if (runnerState.columns.last > 0 && column > runnerState.columns.last) {
    int scroll = column - runnerState.columns.last + 10;
    if (shownIn) shownIn->hScroll = scroll;
    column -= scroll;
  }
  return column;
}

void appendReportTail() {
  appendErrListLine("");
  appendErrListLine("Preprocessed source follows");
  appendErrListLine("");
}

// The error path: report lines, the error line and column.
int reportError(int code, Phase phase, LineRecord*& listHead, int& errorLine, int& errorColumn,
                std::string& message) {
  std::snprintf(runnerState.errorMessage, sizeof runnerState.errorMessage, "%s",
                errorMessage(code));
  ErrorPosition p;
  // Errors after preprocessing lie on preprocessed lines, so the scroll goes to the record after
  // the source's; a preprocessing error lies on a source line and scrolls the source's own record.
  FileRecord* shownIn = runnerState.sourceFile ? runnerState.sourceFile->next : nullptr;
  if (phase == Phase::Preprocessing) {
    const PreprocessorPosition& pp = preprocessorPosition();
    p.line = pp.line;
    p.offset = pp.offset;
    p.found = pp.line != nullptr;
    p.reportedLine = pp.line ? pp.line->number : 0;
    runnerState.errorFile = pp.file;
    runnerState.errorFileLine = pp.fileLine;
    shownIn = runnerState.sourceFile;
  } else if (phase == Phase::Encoding) {
    p.line = lexer.line;
    p.offset = lexer.backPos;
    p.found = lexer.line != nullptr;
    p.reportedLine = lexer.line ? lexer.line->number : 0;
  } else {
    if (outputIsScreen()) callHook(runnerHooks.flushPage);
    p = runningErrorPosition();
  }
  if (phase != Phase::Preprocessing && p.line) {
    PreprocessorPosition origin = preprocessedOrigin(p.line);
    runnerState.errorFile = origin.file;
    runnerState.errorFileLine = origin.fileLine;
  }
  // A preprocessor error's offset is in the line as written already.
  uint32_t written = phase == Phase::Preprocessing ? p.offset : sourceOffset(p.line, p.offset);
  // This column counts on the line as written, while `column` below counts on the line where the
  // error was found, which may hold expanded macros.
  runnerState.errorSourceColumn = int(written) + runnerState.columns.first;
  int column = p.found ? int(p.offset) + runnerState.columns.first : 0;
  errListPrintf("%s", runnerState.errorMessage);
  errListPrintf("on line %d at offset %d", p.found ? p.reportedLine : 0, p.found ? column : 0);
  appendReportTail();

  // Outside the preprocessing phase `listHead` is only lent to the caller: runnerState still owns
  // the list, and discardParsedProgram frees it. After a preprocessing error `p.line` belongs to
  // the source buffer, so it outlives the discard and can be read below.
  if (phase == Phase::Preprocessing) {
    discardParsedProgram();
    listHead = nullptr;
  } else if (phase == Phase::Encoding) {
    freeLines(interpreter.program);
    interpreter.program = nullptr;
    listHead = runnerState.preprocessed;
  } else {
    listHead = runnerState.preprocessed;
  }
  errorLine = p.line ? p.line->number : 0;
  errorColumn = screenColumn(p.offset, shownIn);
  message = runnerState.errorMessage;
  runnerState.scriptRunning = false;
  return RUN_ERROR;
}

int normalEnd(LineRecord*& listHead, std::string& message) {
  interpreter.returnValue.set = false;
  listHead = runnerState.preprocessed;
  runnerState.scriptRunning = false;
  callHook(runnerHooks.markRun, 1);
  if (outputIsScreen()) callHook(runnerHooks.flushPage);
  // The count includes the top and end markers, so more than 2 means that at least one message was
  // listed.
  if (runBuffers.errList && bufferLineCount(runBuffers.errList) > 2) {
    appendReportTail();
    message = "There were errors. CTRLN to view";
    return RUN_ERRORS_LISTED;
  }
  return RUN_OK;
}

// The preprocessed source of a buffer's lines.  A buffer whose lines hold no
// token still gets a (blank) source, so that it reports the missing main.
LineRecord* preprocessBuffer(LineRecord* top) {
  LineRecord* first = top ? top->next : nullptr;
  LineRecord* end = lastLine(top);
  // Nothing lies between the markers. The null result makes runScript return RUN_OK without a
  // list.
  if (!first || first == end) return nullptr;
  LineRecord* lines = preprocessSource(first, end, settingValue(&Settings::include_path));
  if (lines) return lines;
  Message message;
  LineRecord* cursor = nullptr;
  if (insertLine(cursor, lines, "", message, true) != 0) raiseError(ERR_OUT_OF_MEMORY);
  // The blank line takes the first source line's number, so that an error reported on it points
  // into the script.
  lines->number = first->number;
  return lines;
}

// Steps 6 to 17: preprocess, encode, declare and call main.
void parseAndRun(Phase& phase) {
  runnerState.scriptRunning = true;
  if (!runnerState.preprocessed) {
    // Each preprocessing starts afresh: the included files are read again
    // and only the script's own definitions hold, so that a header's
    // functions (guarded or not) are there in every run.
    releaseMacros();
    // The phase is set before the work it names, so that an error raised there is reported with
    // the right kind of position.
    phase = Phase::Preprocessing;
    runnerState.preprocessed = preprocessBuffer(runnerState.sourceFile->lines);
    if (!runnerState.preprocessed) return;
  }
  resetRunLists();
  enterBuiltins();
  if (!interpreter.program) {
    phase = Phase::Encoding;
    includedLines.clear();
    interpreter.program =
        buildEncodedProgram(runnerState.preprocessed, [](LineRecord* encoded, LineRecord* origin) {
          // Lines of included files all carry number 0: remember which they are.
          if (origin && origin->number == 0) includedLines[encoded] = origin;
        });
  }
  phase = Phase::Running;
  // Set before main is called, so that a requestFullReset made during the run is not overwritten,
  // and a run that fails in main still leaves its program for the next one.
  runnerState.resetLevel = settingValue(&Settings::inc_update) != 0 ? 0 : 1;
  runnerState.sourceFile->bufferFlags |= BUFFER_PARSED;
  removeComments(interpreter.program);
  declarationPass(interpreter.program);
  if (!outputIsScreen()) callHook(runnerHooks.selectScreen);
  callHook(runnerHooks.perRunReset);
  callHook(runnerHooks.clearWindowIfMarked);
  callHook(runnerHooks.markRun, 0);
  // Installed only after the declaration pass, just before main is called; runScript removes it
  // when parseAndRun is done.
  lexer.breakpointHook = breakpointEntry;
  callMain(interpreter.program);
}

}  // namespace

int runScript(FileRecord* sourceFile, LineRecord*& listHead, int& errorLine,
              LineRecord*& errListHead, LineRecord* outputHead, int& errorColumn,
              std::string& message) {
  runnerState.sourceFile = sourceFile;
  runnerState.errorFile.clear();
  runnerState.errorFileLine = 0;
  runnerState.errorSourceColumn = 0;
  errorLine = 0;
  errorColumn = 0;
  decideReset(sourceFile);
  if (runnerState.resetLevel >= 2) releaseVariables();
  lexer.inComment = false;
  runBuffers.errList = errListHead;
  runBuffers.output = outputHead;
  runBuffers.errListFile = sourceFile->next && (sourceFile->next->bufferFlags & BUFFER_ERRLIST)
                               ? sourceFile->next
                               : nullptr;

  // The buffers belong to this run only.
  keepBufferEnds(true);
  // The destructor covers every return below, and acts only after normalEnd or reportError has
  // appended its lines to the buffers.
  struct ForgetBuffers {
    ~ForgetBuffers() {
      keepBufferEnds(false);
      runBuffers.output = nullptr;
      runBuffers.errList = nullptr;
      runBuffers.errListFile = nullptr;
    }
  } forget;
  std::lock_guard<std::recursive_mutex> running(engineLock);
  clearUserBreak();
  Phase phase = Phase::Preprocessing;
  int code = 0;
  try {
    parseAndRun(phase);
    if (!runnerState.preprocessed) {
      runnerState.scriptRunning = false;
      lexer.breakpointHook = nullptr;
      listHead = nullptr;
      return RUN_OK;
    }
  } catch (const ScriptError& e) {
    code = e.code();
  } catch (const std::bad_alloc&) {
    code = ERR_OUT_OF_MEMORY;
  }
  lexer.breakpointHook = nullptr;
  resetCallState();
  try {
    // ERR_EXIT is raised like an error but ends the script normally.
    if (code == 0 || code == ERR_EXIT) return normalEnd(listHead, message);
    return reportError(code, phase, listHead, errorLine, errorColumn, message);
  } catch (const ScriptError&) {
  } catch (const std::bad_alloc&) {
  }
  // Memory ran out while the picture was handed over or the report written.
  message = errorMessage(ERR_OUT_OF_MEMORY);
  runnerState.scriptRunning = false;
  return RUN_ERROR;
}

bool isRunning() { return runnerState.scriptRunning; }

void requestFullReset() { runnerState.resetLevel = 2; }

// Gives null for an index outside the table, so a caller can step upwards from 0 until it gets
// null.
const char* builtinName(int index) {
  if (index < 0 || index >= kBuiltinCount) return nullptr;
  return builtinTable[index].name;
}

void releaseAll() {
  discardParsedProgram();
  releaseVariables();
  interpreter.builtins.clear();
  releaseMacros();
  // With no buffer remembered, the next run starts with a full reset, even if its lines happen to
  // lie at the old address.
  runnerState.lastParsedLines = nullptr;
}

// Gives 0 when no script runs, and also while a line from an included file is executing, since
// those carry number 0.
int32_t executingSourceLine() {
  return runnerState.scriptRunning && lexer.line ? lexer.line->number : 0;
}

int32_t setEncodedMarkAfter(int32_t sourceLine, uint8_t mark) {
  for (LineRecord* l = interpreter.program; l; l = l->next) {
    bool hasTokens = l->text[std::strspn(l->text, " ")] != '\0';
    if (l->number > sourceLine && hasTokens) {
      l->mark = mark;
      return l->number;
    }
  }
  return 0;
}

// Needs the exact number and takes a blank line too; false when no encoded line carries it or no
// program is loaded.
bool setEncodedMark(int32_t sourceLine, uint8_t mark) {
  for (LineRecord* l = interpreter.program; l; l = l->next) {
    if (l->number == sourceLine) {
      l->mark = mark;
      return true;
    }
  }
  return false;
}

}  // namespace kurvo
