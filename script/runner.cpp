#include "script/runner.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>

#include "editor/core/settings.h"
#include "script/declarations.h"
#include "script/errors.h"
#include "script/interpreter.h"
#include "script/preprocessor.h"
#include "script/run_output.h"
#include "script/values.h"

namespace kurvo {

RunnerHooks runnerHooks;
RunnerState runner;
std::recursive_mutex engineLock;

namespace {

template <class... A>
void callHook(void (*hook)(A...), A... args) {
  if (hook) hook(args...);
}

// Encoded lines that came from included files, with their preprocessed line.
std::unordered_map<const LineRecord*, LineRecord*> includedLines;

bool outputIsScreen() { return !runnerHooks.outputIsScreen || runnerHooks.outputIsScreen(); }

void discardParsedProgram() {
  includedLines.clear();
  freeLines(interp.program);
  interp.program = nullptr;
  freeLines(runner.preprocessed);
  runner.preprocessed = nullptr;
}

// Step 2 of a run: what of the previous run can be kept.
void decideReset(FileRecord* file) {
  bool sameBuffer = file->lines == runner.lastParsedLines && (file->bufferFlags & BUFFER_PARSED);
  if (sameBuffer && runner.resetLevel == 0) return;
  discardParsedProgram();
  if (!sameBuffer) {
    runner.lastParsedLines = file->lines;
    runner.resetLevel = 2;
  }
  if (runner.resetLevel >= 2) {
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
    engineLock.lock();
    throw;
  }
  engineLock.lock();
}

enum class Phase { Preprocessing, Encoding, Running };

// --- Error positions -------------------------------------------------------

// Number of encoded tokens on `line` that start before `pos`.
int countEncodedTokens(LineRecord* line, uint32_t pos) {
  SavedPosition saved = savePosition();
  BreakpointHook hook = lex.breakpointHook;
  lex.breakpointHook = nullptr;
  startReader(line);
  int count = 0;
  while (true) {
    nextToken();
    if (atEndOfSource() || lex.backLine != line || lex.backPos >= pos) break;
    ++count;
  }
  lex.breakpointHook = hook;
  restorePosition(saved);
  return count;
}

// Byte offset on a preprocessed line where its `count`-th token begins.
uint32_t sourceTokenOffset(LineRecord* line, int count) {
  SavedPosition saved = savePosition();
  bool inComment = lex.inComment;
  startReader(line);
  lex.inComment = false;
  uint32_t offset = 0;
  for (int i = 0; i < count; ++i) {
    scanSourceToken();
    if (atEndOfSource() || lex.backLine != line) break;
    offset = lex.backPos;
  }
  lex.inComment = inComment;
  restorePosition(saved);
  return offset;
}

LineRecord* preprocessedLineNumbered(int32_t number) {
  for (LineRecord* l = runner.preprocessed; l; l = l->next)
    if (l->number == number) return l;
  return nullptr;
}

struct ErrorPosition {
  LineRecord* line = nullptr;  // error line
  uint32_t offset = 0;
  int32_t reportedLine = 0;  // for "on line %d at offset %d"
  bool found = false;
};

ErrorPosition runningErrorPosition() {
  ErrorPosition p;
  LineRecord* encoded = lex.line;
  if (!encoded) return p;
  int tokens = countEncodedTokens(encoded, lex.pos);
  auto included = includedLines.find(encoded);
  LineRecord* source = included != includedLines.end() ? included->second
                                                       : preprocessedLineNumbered(encoded->number);
  p.found = source != nullptr;
  p.line = source ? source : runner.preprocessed;
  if (p.line) p.offset = sourceTokenOffset(p.line, tokens);
  p.reportedLine = p.found ? source->number : 0;
  return p;
}

int screenColumn(uint32_t offset, FileRecord* shownIn) {
  int column = int(offset) + runner.columns.first;
  if (runner.columns.last > 0 && column > runner.columns.last) {
    int scroll = column - runner.columns.last + 10;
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
  std::snprintf(runner.errorMessage, sizeof runner.errorMessage, "%s", errorMessage(code));
  ErrorPosition p;
  FileRecord* shownIn = runner.sourceFile ? runner.sourceFile->next : nullptr;
  if (phase == Phase::Preprocessing) {
    const PreprocessorPosition& pp = preprocessorPosition();
    p.line = pp.line;
    p.offset = pp.offset;
    p.found = pp.line != nullptr;
    p.reportedLine = pp.line ? pp.line->number : 0;
    runner.errorFile = pp.file;
    runner.errorFileLine = pp.fileLine;
    shownIn = runner.sourceFile;
  } else if (phase == Phase::Encoding) {
    p.line = lex.line;
    p.offset = lex.backPos;
    p.found = lex.line != nullptr;
    p.reportedLine = lex.line ? lex.line->number : 0;
  } else {
    if (outputIsScreen()) callHook(runnerHooks.flushPage);
    p = runningErrorPosition();
  }
  if (phase != Phase::Preprocessing && p.line) {
    PreprocessorPosition origin = preprocessedOrigin(p.line);
    runner.errorFile = origin.file;
    runner.errorFileLine = origin.fileLine;
  }
  int column = p.found ? int(p.offset) + runner.columns.first : 0;
  errListPrintf("%s", runner.errorMessage);
  errListPrintf("on line %d at offset %d", p.found ? p.reportedLine : 0, p.found ? column : 0);
  appendReportTail();

  if (phase == Phase::Preprocessing) {
    discardParsedProgram();
    listHead = nullptr;
  } else if (phase == Phase::Encoding) {
    freeLines(interp.program);
    interp.program = nullptr;
    listHead = runner.preprocessed;
  } else {
    listHead = runner.preprocessed;
  }
  errorLine = p.line ? p.line->number : 0;
  errorColumn = screenColumn(p.offset, shownIn);
  message = runner.errorMessage;
  runner.scriptRunning = false;
  return RUN_ERROR;
}

int normalEnd(LineRecord*& listHead, std::string& message) {
  interp.returnValue.set = false;
  listHead = runner.preprocessed;
  runner.scriptRunning = false;
  callHook(runnerHooks.markRun, 1);
  if (outputIsScreen()) callHook(runnerHooks.flushPage);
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
  if (!first || first == end) return nullptr;
  LineRecord* lines = preprocessSource(first, end, settingValue(&Settings::include_path));
  if (lines) return lines;
  Message message;
  LineRecord* cursor = nullptr;
  if (insertLine(cursor, lines, "", message, true) != 0) raiseError(ERR_OUT_OF_MEMORY);
  lines->number = first->number;
  return lines;
}

// Steps 6 to 17: preprocess, encode, declare and call main.
void parseAndRun(Phase& phase) {
  runner.scriptRunning = true;
  if (runner.resetLevel == 3) releaseMacros();
  if (!runner.preprocessed) {
    phase = Phase::Preprocessing;
    runner.preprocessed = preprocessBuffer(runner.sourceFile->lines);
    if (!runner.preprocessed) return;
  }
  resetRunLists();
  enterBuiltins();
  if (!interp.program) {
    phase = Phase::Encoding;
    includedLines.clear();
    interp.program = buildEncodedProgram(runner.preprocessed, [](LineRecord* encoded,
                                                                 LineRecord* origin) {
      // Lines of included files all carry number 0: remember which they are.
      if (origin && origin->number == 0) includedLines[encoded] = origin;
    });
  }
  phase = Phase::Running;
  runner.resetLevel = settingValue(&Settings::inc_update) != 0 ? 0 : 1;
  runner.sourceFile->bufferFlags |= BUFFER_PARSED;
  removeComments(interp.program);
  declarationPass(interp.program);
  if (!outputIsScreen()) callHook(runnerHooks.selectScreen);
  callHook(runnerHooks.perRunReset);
  callHook(runnerHooks.clearWindowIfMarked);
  callHook(runnerHooks.markRun, 0);
  lex.breakpointHook = breakpointEntry;
  callMain(interp.program);
}

}  // namespace

int runScript(FileRecord* sourceFile, LineRecord*& listHead, int& errorLine,
              LineRecord*& errListHead, LineRecord* outputHead, int& errorColumn,
              std::string& message) {
  runner.sourceFile = sourceFile;
  runner.errorFile.clear();
  runner.errorFileLine = 0;
  errorLine = 0;
  errorColumn = 0;
  decideReset(sourceFile);
  if (runner.resetLevel >= 2) releaseVariables();
  lex.inComment = false;
  runBuffers.errList = errListHead;
  runBuffers.output = outputHead;
  runBuffers.errListFile = sourceFile->next && (sourceFile->next->bufferFlags & BUFFER_ERRLIST)
                               ? sourceFile->next
                               : nullptr;

  // The buffers belong to this run only.
  struct ForgetBuffers {
    ~ForgetBuffers() {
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
    if (!runner.preprocessed) {
      runner.scriptRunning = false;
      lex.breakpointHook = nullptr;
      listHead = nullptr;
      return RUN_OK;
    }
  } catch (const ScriptError& e) {
    code = e.code();
  } catch (const std::bad_alloc&) {
    code = ERR_OUT_OF_MEMORY;
  }
  lex.breakpointHook = nullptr;
  interp.callDepth = 0;
  interp.loopDepth = interp.switchDepth = 0;
  try {
    if (code == 0 || code == ERR_EXIT) return normalEnd(listHead, message);
    return reportError(code, phase, listHead, errorLine, errorColumn, message);
  } catch (const ScriptError&) {
  } catch (const std::bad_alloc&) {
  }
  // Memory ran out while the picture was handed over or the report written.
  message = errorMessage(ERR_OUT_OF_MEMORY);
  runner.scriptRunning = false;
  return RUN_ERROR;
}

bool isRunning() { return runner.scriptRunning; }

void requestFullReset() { runner.resetLevel = 2; }

const char* builtinName(int index) {
  if (index < 0 || index >= kBuiltinCount) return nullptr;
  return builtinTable[index].name;
}

void releaseAll() {
  discardParsedProgram();
  releaseVariables();
  interp.builtins.clear();
  releaseMacros();
  runner.lastParsedLines = nullptr;
}

int32_t executingSourceLine() { return runner.scriptRunning && lex.line ? lex.line->number : 0; }

int32_t setEncodedMarkAfter(int32_t sourceLine, uint8_t mark) {
  for (LineRecord* l = interp.program; l; l = l->next) {
    bool hasTokens = l->text[std::strspn(l->text, " ")] != '\0';
    if (l->number > sourceLine && hasTokens) {
      l->mark = mark;
      return l->number;
    }
  }
  return 0;
}

bool setEncodedMark(int32_t sourceLine, uint8_t mark) {
  for (LineRecord* l = interp.program; l; l = l->next) {
    if (l->number == sourceLine) {
      l->mark = mark;
      return true;
    }
  }
  return false;
}

}  // namespace kurvo
