// Exec, breakpoints, Step and the variable report's buffer.
#include "editor/exec.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/buffers.h"
#include "editor/command_loop.h"
#include "editor/display.h"
#include "editor/key_reader.h"
#include "editor/line_commands.h"
#include "editor/screen.h"
#include "editor/state.h"
#include "graphics/window_state.h"
#include "platform/window_services.h"
#include "script/runner.h"
#include "script/variable_display.h"
#include "text/files.h"

namespace kurvo {

namespace {

// A special buffer ("ErrList", "Output") after `after`.
FileRecord* makeSpecialBuffer(FileRecord* after, const char* name, uint8_t flags) {
  Message message;
  FileRecord* at = after;
  if (ringInsert(at, name, message) != 0) return nullptr;
  at->openFlags = OPEN_READ_ONLY;
  at->bufferFlags = flags;
  at->endNumber = 3;
  at->lineNumber = 1;
  at->lines = newSpecialBuffer(message);
  if (at->lines) {
    at->lines->flags = OPEN_READ_ONLY;
    return at;
  }
  removeBuffer(at);
  return nullptr;
}

void removeSpecialBuffers() {
  while (FileRecord* f = findBuffer(BUFFER_ERRLIST | BUFFER_OUTPUT)) removeBuffer(f);
}

// Frees a special buffer of the run that holds no lines.
void removeIfEmpty(uint8_t flag) {
  FileRecord* f = findBuffer(flag);
  if (f && countLines(f->lines) < 3) removeBuffer(f);
}

bool notASource(const FileRecord* file) {
  return (file->bufferFlags & (BUFFER_ERRLIST | BUFFER_OUTPUT)) || countLines(file->lines) <= 3;
}

// Back to the source buffer before the interpreter goes on.
void returnToSource() {
  FileRecord* source = runnerState.sourceFile;
  if (!inRing(source) || editorState.currentFile == source) return;
  storePosition();
  leaveFoldedView(source);
  LineRecord* line = findLine(
      source->lines, editorState.stoppedLine ? editorState.stoppedLine : source->lineNumber);
  editorState.currentFile = source;
  editorState.currentLine = line ? line : source->lines;
}

// Shows the run's result modally and waits for one key, unless the user's
// closing the message dialog was that acknowledgement: then the next key
// (a Quit typed during the run too) does what it says.
void showResult(const std::string& text) {
  showModal(text);
  if (!editorState.closing && !windows::messagesAwaitUser()) nextKey();
}

void cleanRun(FileRecord* source) {
  FileRecord* output = findBuffer(BUFFER_OUTPUT);
  if (output && countLines(output->lines) >= 3) {
    clearWindow();
    Message message;
    drawWindow(message, output->lines->next, output, editorState.textRows + 1,
               editorState.textColumns, editorState.textLeft, editorState.textTop);
    // The cursor waits below the output, as after a program in a terminal.
    int shown = std::min(countLines(output->lines) - 2, editorState.textRows);
    screen().setCursor(editorState.textLeft, editorState.textTop + shown);
    showStatus();
    showResult("Done!");  // a normal end has no line and column to tell
  }
  removeIfEmpty(BUFFER_OUTPUT);
  if (FileRecord* errList = findBuffer(BUFFER_ERRLIST)) removeBuffer(errList);
  (void)source;
}

// Lists a copy of the preprocessed source in "ErrList", read only.
void appendPreprocessed(LineRecord* preprocessed) {
  FileRecord* errList = findBuffer(BUFFER_ERRLIST);
  if (!errList || !preprocessed) return;
  Message message;
  LineRecord* end = lastLine(errList->lines);
  for (LineRecord* l = preprocessed; l; l = l->next) {
    if (std::strcmp(l->text, kTopMarker) == 0 || std::strcmp(l->text, kEndMarker) == 0) continue;
    LineRecord* cursor = end;
    LineRecord* head = errList->lines;
    if (insertLine(cursor, head, l->text, message, false) != 0) break;
    cursor->flags = OPEN_READ_ONLY;
  }
}

// Names the included file of the error in "ErrList", below the position
// line, as "in FILE on line N at offset C" (C counted as the offset there).
void nameIncludedFile(FileRecord* errList) {
  if (!errList) return;
  LineRecord* heading = errList->lines;
  while (heading && std::strcmp(heading->text, "Preprocessed source follows") != 0)
    heading = heading->next;
  if (!heading || !heading->prev || !heading->prev->prev) return;
  LineRecord* cursor = heading->prev->prev;
  LineRecord* head = errList->lines;
  std::string text = "in " + runnerState.errorFile + " on line " +
                     std::to_string(runnerState.errorFileLine) + " at offset " +
                     std::to_string(runnerState.errorSourceColumn);
  Message message;
  if (insertLine(cursor, head, text.c_str(), message, true) != 0) return;
  cursor->flags = OPEN_READ_ONLY;
  cursor->changes = 1;
  ++errList->endNumber;
}

bool sameFile(const char* name, const std::string& path) {
  if (name == path) return true;
  std::error_code error;
  return std::filesystem::equivalent(name, path, error);
}

// The buffer of the file at `path`: a buffer of the ring holding that file,
// or the file opened after `after`; null when it cannot be read.
FileRecord* bufferOfFile(const std::string& path, FileRecord* after) {
  FileRecord* f = after;
  do {
    if (!(f->bufferFlags & (BUFFER_ERRLIST | BUFFER_OUTPUT)) && f->name && sameFile(f->name, path))
      return f;
    f = f->next;
  } while (f != after);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return nullptr;
  Message message;
  FileRecord* at = after;
  if (openIntoRing(at, path.c_str(), "", message) != 0) return nullptr;
  return at;
}

// An error in an included file: that file is shown with the cursor at the
// error, the source keeping its place.  False when the file cannot be read.
bool showIncludedError(FileRecord* source, const std::string& runMessage) {
  FileRecord* last = findBuffer(BUFFER_OUTPUT);
  if (!last) last = findBuffer(BUFFER_ERRLIST);
  FileRecord* file = bufferOfFile(runnerState.errorFile, last ? last : source);
  if (!file) return false;
  storePosition();
  leaveFoldedView(file);
  LineRecord* line = findLine(file->lines, runnerState.errorFileLine);
  if (!line || !line->prev || !line->next) line = file->lines->next;
  rememberPosition(line);
  editorState.currentFile = file;
  editorState.currentLine = line;
  int index = std::max(runnerState.errorSourceColumn - editorState.textLeft, 0);
  placeCursorAt(line, file, index);
  editorState.cursorRow = clampRow(editorState.textTop + editorState.textRows / 2, line);
  redrawWindow();
  showStatus();
  std::string name = std::filesystem::path(runnerState.errorFile).filename().string();
  showResult(formatResult(runMessage + " in " + name, line->number, index));
  return true;
}

// The error is shown where the user wrote it: the buffer's own line (not
// its preprocessed copy) at the cursor's row, the cursor at the error in
// the line as written, the status line drawn; then the message.
void failedRun(FileRecord* source, LineRecord* preprocessed, int errorLine, int row,
               const std::string& runMessage) {
  if (!runnerState.errorFile.empty()) {
    nameIncludedFile(findBuffer(BUFFER_ERRLIST));
    if (showIncludedError(source, runMessage)) {
      appendPreprocessed(preprocessed);
      removeIfEmpty(BUFFER_OUTPUT);
      return;
    }
  }
  LineRecord* line = findLine(source->lines, errorLine);
  if (errorLine == 0 || !line || !line->prev || !line->next) line = source->lines->next;
  editorState.currentLine = line;
  int index = std::max(runnerState.errorSourceColumn - editorState.textLeft, 0);
  placeCursorAt(line, source, index);
  editorState.cursorRow = clampRow(row, line);
  redrawWindow();
  showStatus();
  showResult(formatResult(runMessage, line->number, index));
  appendPreprocessed(preprocessed);
  removeIfEmpty(BUFFER_ERRLIST);
  removeIfEmpty(BUFFER_OUTPUT);
}

// The run's report and output lines are numbered from 1, so that their
// views start at the first line.
void numberRunBuffers() {
  for (uint8_t flag : {BUFFER_ERRLIST, BUFFER_OUTPUT})
    if (FileRecord* f = findBuffer(flag)) renumberFrom(f->lines, f);
}

// The script the user ran: from the buffer of the included file that the
// last run's error led to, Exec runs that run's script again (parsed anew
// when the file was mended on disk since, as for any included file).
FileRecord* scriptToRun() {
  FileRecord* current = editorState.currentFile;
  FileRecord* last = runnerState.sourceFile;
  if (current == last || !inRing(last) || runnerState.errorFile.empty() || !current->name ||
      !sameFile(current->name, runnerState.errorFile))
    return current;
  storePosition();
  showBuffer(last);
  return last;
}

// The nested command loop of a breakpoint, in the source buffer.
void enterAtBreakpoint(const char* lineNumberText) {
  FileRecord* source = runnerState.sourceFile;
  if (inRing(source) && editorState.currentFile != source) {
    storePosition();
    editorState.currentFile = source;
    editorState.currentLine = source->lines;
  }
  leaveFoldedView(editorState.currentFile);
  Message message;
  runEditor(nullptr, lineNumberText, message);
}

// The variable report as a read-only buffer after the current one.
void showReportBuffer(const std::string& title, const std::vector<ReportLine>& lines) {
  Message message;
  FileRecord* at = editorState.currentFile;
  if (ringInsert(at, title.c_str(), message) != 0) return showModal(message);
  at->openFlags = OPEN_READ_ONLY;
  at->lines = newSpecialBuffer(message);
  if (!at->lines) return removeBuffer(at);
  at->lines->flags = OPEN_READ_ONLY;
  LineRecord* end = at->lines->next;
  for (const ReportLine& r : lines) {
    LineRecord* cursor = end;
    LineRecord* head = at->lines;
    if (insertLine(cursor, head, r.text.c_str(), message, false) != 0) break;
    cursor->number = r.number;
    cursor->changes = 1;
    cursor->flags = OPEN_READ_ONLY;
  }
  end->number = countLines(at->lines) - 1;
  at->endNumber = endNumberFor(end->number);
  storePosition();
  LineRecord* first = at->lines->next;
  rememberPosition(first);
  editorState.currentFile = at;
  editorState.cursorColumn = editorState.textLeft;
  editorState.cursorRow = editorState.textTop;
  redrawWindow();
  showStatus();
}

}  // namespace

bool execScript() {
  if (refusedWhileDrawing()) return false;
  // At a breakpoint Exec continues the script from whichever buffer.
  if (isRunning()) {
    clearWindow();
    returnToSource();
    return true;
  }
  FileRecord* source = scriptToRun();
  leaveFoldedView(source);
  if (notASource(source)) {
    showModal("not a source file");
    return false;
  }
  clearWindow();
  removeSpecialBuffers();
  FileRecord* errList = makeSpecialBuffer(source, "ErrList", BUFFER_ERRLIST);
  FileRecord* output = errList ? makeSpecialBuffer(errList, "Output", BUFFER_OUTPUT) : nullptr;
  if (!output) {
    showModal("out of memory");
    return false;
  }
  int row = editorState.cursorRow;
  std::string message = source->name;
  LineRecord* listHead = source->lines;
  int errorLine = 0;
  int errorColumn = editorState.cursorColumn;
  runnerState.columns =
      ErrorColumns{editorState.textLeft, editorState.textLeft + editorState.textColumns};
  screen().notify();
  int result =
      runScript(source, listHead, errorLine, errList->lines, output->lines, errorColumn, message);
  editorState.stoppedLine = 0;
  if (!inRing(source)) return false;
  editorState.currentFile = source;
  if (!editorState.currentLine) editorState.currentLine = source->lines->next;
  if (result == RUN_OK)
    cleanRun(source);
  else
    failedRun(source, listHead, errorLine, row, message);
  numberRunBuffers();
  editorState.cursorRow = clampRow(editorState.cursorRow, editorState.currentLine);
  redrawWindow();
  showStatus();
  return false;
}

bool stepScript() {
  if (!isRunning() || editorState.stoppedLine == 0) return false;
  FileRecord* source = runnerState.sourceFile;
  if (inRing(source)) {
    LineRecord* stopped = findLine(source->lines, editorState.stoppedLine);
    if (stopped && stopped->number == editorState.stoppedLine && stopped->mark == MARK_BREAKPOINT)
      stopped->mark = MARK_NONE;
  }
  setEncodedMark(editorState.stoppedLine, MARK_NONE);
  int32_t next = setEncodedMarkAfter(editorState.stoppedLine, MARK_BREAKPOINT);
  if (next && inRing(source)) {
    LineRecord* line = findLine(source->lines, next);
    if (line && line->number == next && line->next) line->mark = MARK_BREAKPOINT;
  }
  return execScript();
}

void toggleBreakpoint() {
  LineRecord* line = editorState.currentLine;
  if (isMarkerLine(line)) return;
  line->mark = line->mark == MARK_BREAKPOINT ? MARK_NONE : MARK_BREAKPOINT;
  // The kept program of this buffer stops there too, this run or the next.
  if (editorState.currentFile->lines == runnerState.lastParsedLines &&
      (editorState.currentFile->bufferFlags & BUFFER_PARSED))
    setEncodedMark(line->number, line->mark);
  redrawWindow();
}

void installScriptHooks() {
  runnerHooks.enterEditor = enterAtBreakpoint;
  valueDisplayHooks.showReport = showReportBuffer;
  valueDisplayHooks.showMessage = [](const std::string& text) {
    showMessage(text, commandAttribute());
  };
}

}  // namespace kurvo
