// Buffer-level commands.
#include "editor/buffers.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "editor/core/config.h"
#include "editor/core/files.h"
#include "editor/display.h"
#include "editor/extensions.h"
#include "editor/hooks.h"
#include "editor/key_reader.h"
#include "editor/line_commands.h"
#include "editor/region.h"
#include "editor/screen.h"
#include "editor/state.h"
#include "editor/system_command.h"
#include "editor/undo.h"
#include "script/runner.h"

namespace kurvo {

namespace {

void redraw() {
  ed.cursorRow = clampRow(ed.cursorRow, ed.currentLine);
  redrawWindow();
  showStatus();
}

// Switches to `file` with the cursor on `line`.
void switchTo(FileRecord* file, LineRecord* line) {
  rememberPosition(line);
  ed.currentFile = file;
}

// Takes a place mark out of its ring, keeping the ring's current entry.
void removePlaceMark(FileRecord* mark) {
  if (mark == ed.placeMarks) ed.placeMarks = mark->next == mark ? nullptr : mark->next;
  Message message;
  ringRemove(mark, message);
}

// Forgets the place marks and positions of a buffer that is going away, so
// that no entry ever refers to a freed record.
void forgetMarksOf(const FileRecord* file) {
  std::vector<FileRecord*> gone;
  FileRecord* mark = ed.placeMarks;
  if (mark) {
    do {
      if (mark->buffer == file) gone.push_back(mark);
      mark = mark->next;
    } while (mark != ed.placeMarks);
  }
  for (FileRecord* g : gone) removePlaceMark(g);
  FileRecord* p = ed.positionRing;
  for (int i = 0; p && i < 3; ++i, p = p->next)
    if (p->buffer == file) p->buffer = nullptr;
}

FileRecord* findPlaceMark(const FileRecord* file, int32_t number) {
  FileRecord* mark = ed.placeMarks;
  if (!mark) return nullptr;
  do {
    if (mark->buffer == file && mark->lineNumber == number) return mark;
    mark = mark->next;
  } while (mark != ed.placeMarks);
  return nullptr;
}

// Goes to a ring entry's position (a place mark or a position).
void gotoEntry(FileRecord* file, int32_t number, int column) {
  LineRecord* line = findLine(file->lines, number);
  if (!line) return;
  switchTo(file, line);
  ed.cursorColumn = std::clamp(column, ed.textLeft, ed.textLeft + ed.textColumns);
  redraw();
}

}  // namespace

bool inRing(const FileRecord* file) {
  FileRecord* f = ed.currentFile;
  if (!f || !file) return false;
  do {
    if (f == file) return true;
    f = f->next;
  } while (f != ed.currentFile);
  return false;
}

FileRecord* findBuffer(uint8_t flag) {
  FileRecord* f = ed.currentFile;
  if (!f) return nullptr;
  do {
    if (f->bufferFlags & flag) return f;
    f = f->next;
  } while (f != ed.currentFile);
  return nullptr;
}

void storePosition() {
  FileRecord* file = ed.currentFile;
  file->lineNumber = ed.currentLine ? ed.currentLine->number : 1;
  file->savedColumn = static_cast<uint16_t>(std::max(ed.cursorColumn - ed.textLeft, 0));
  file->savedRow = static_cast<uint16_t>(std::max(ed.cursorRow - ed.textTop, 0));
}

void showBuffer(FileRecord* file) {
  LineRecord* line = findLine(file->lines, file->lineNumber);
  switchTo(file, line ? line : file->lines);
  ed.cursorColumn = std::min(file->savedColumn + ed.textLeft, ed.textLeft + ed.textColumns);
  ed.cursorRow = std::clamp(file->savedRow + ed.textTop, ed.screenTop, ed.screenBottom);
  redraw();
}

void nextBuffer() {
  storePosition();
  showBuffer(ed.currentFile->next);
}

void prevBuffer() {
  storePosition();
  showBuffer(ed.currentFile->prev);
}

void saveCurrent() {
  FileRecord* file = ed.currentFile;
  leaveFoldedView(file);
  statusNote("Writing file");
  screen().notify();
  Message message;
  if (saveBuffer(file, message) == 0) {
    markSaved(file);
    redraw();
    return;
  }
  showModal(message);
  abandonPendingKeys();
}

void removeBuffer(FileRecord* file) {
  // A command's output file lives as long as its buffer.
  if (file->name && isOutputFile(file->name)) removeOutputFile(file->name);
  regionBeforeFree(file);
  forgetMarksOf(file);
  freeLines(file->unfoldedLines);
  freeUndoLists(file);
  freeLines(file->lines);
  file->lines = file->unfoldedLines = nullptr;
  if (ed.currentFile == file) {
    ed.currentFile = file->prev == file ? nullptr : file->prev;
    ed.currentLine = nullptr;
  }
  Message message;
  FileRecord* gone = file;
  ringRemove(gone, message);
}

bool quitCurrent(bool ask) {
  FileRecord* file = ed.currentFile;
  if (hookIsDrawing()) {
    showModal("still busy drawing");
    return false;
  }
  // The running script's buffers stay while it is stopped at a breakpoint.
  bool scriptBuffer = file == runner.sourceFile ||
                      (file->bufferFlags & (BUFFER_ERRLIST | BUFFER_OUTPUT)) || file->next == file;
  if (isRunning() && scriptBuffer) {
    showModal("script is running");
    return false;
  }
  if (ask && file->changed && !hookConfirm("Quit without saving?")) return false;
  removeBuffer(file);
  if (!ed.currentFile) {
    freeLines(ed.commandHistory);
    freeLines(ed.positionRing);
    freeLines(ed.placeMarks);
    ed.commandHistory = nullptr;
    ed.positionRing = ed.placeMarks = nullptr;
    ed.currentLine = nullptr;
    writeSettings();
    return true;
  }
  showBuffer(ed.currentFile);
  return false;
}

void togglePlaceMark() {
  FileRecord* mark = findPlaceMark(ed.currentFile, ed.currentLine->number);
  if (mark) {
    removePlaceMark(mark);
    statusNote("Place mark cleared");
    return;
  }
  Message message;
  FileRecord* at = ed.placeMarks;
  if (ringInsert(at, "", message) != 0) return showModal("out of memory");
  at->buffer = ed.currentFile;
  at->lineNumber = ed.currentLine->number;
  at->savedColumn = static_cast<uint16_t>(ed.cursorColumn);
  ed.placeMarks = at;
  statusNote("Place mark set");
}

void gotoPlaceMark() {
  leaveFoldedView(ed.currentFile);
  while (ed.placeMarks) {
    FileRecord* mark = ed.placeMarks;
    if (mark->buffer == ed.currentFile && mark->lineNumber == ed.currentLine->number)
      mark = mark->prev;
    if (!inRing(mark->buffer)) {
      removePlaceMark(mark);
      continue;
    }
    ed.placeMarks = mark->prev;
    gotoEntry(mark->buffer, mark->lineNumber, mark->savedColumn);
    return;
  }
  redraw();
}

void gotoLastPosition() {
  leaveFoldedView(ed.currentFile);
  FileRecord* entry = ed.positionRing;
  if (!entry) return;
  if (!inRing(entry->buffer)) {
    entry->buffer = ed.currentFile;
    entry->lineNumber = ed.currentLine->number;
    entry->savedColumn = static_cast<uint16_t>(ed.cursorColumn);
    return;
  }
  gotoEntry(entry->buffer, entry->lineNumber, entry->savedColumn);
}

void leaveFoldedView(FileRecord* file) {
  if (!file || !file->unfoldedLines) return;
  int32_t number = file == ed.currentFile && ed.currentLine ? ed.currentLine->number : 1;
  freeLines(file->lines);
  file->lines = file->unfoldedLines;
  file->unfoldedLines = nullptr;
  if (file == ed.currentFile) ed.currentLine = findLine(file->lines, number);
}

void foldView(int mode) {
  FileRecord* file = ed.currentFile;
  if (!ed.currentLine->next && ed.currentLine->prev) ed.currentLine = ed.currentLine->prev;
  if (file->unfoldedLines) {
    leaveFoldedView(file);
  } else {
    rememberPosition(ed.currentLine);
    int32_t n = ed.currentLine->number;
    Message message;
    LineRecord* start = mode == 2 ? file->lines : file->lines->next;
    const auto& search = editorExtensions().foldSearch;
    LineRecord* view = foldedCopy(message, start ? start : file->lines, nullptr, mode,
                                  search ? search : FoldSearch{});
    if (!view) return showModal(message);
    file->unfoldedLines = file->lines;
    file->lines = view;
    LineRecord* line = findLine(view, n);
    ed.currentLine = line && line->prev ? line : (view->next ? view->next : view);
  }
  redraw();
}

void showCommandOutput() {
  std::string path = takeFinishedOutput();
  if (path.empty()) return;
  storePosition();
  FileRecord* before = ed.currentFile;
  FileRecord* at = ed.currentFile;
  Message message;
  if (openIntoRing(at, path.c_str(), "-r", message, ScreenOrigin{0, 0}) != 0) {
    removeOutputFile(path);
    showModal(message);
    return;
  }
  clearWindow();
  at->openFlags |= OPEN_READ_ONLY;
  setLinesFlags(at->lines, at->openFlags);
  at->lines->flags |= OPEN_READ_ONLY;
  LineRecord* first = at->lines->next;
  bool oneLine = first && first->next && !first->next->next;
  if (oneLine && std::strspn(first->text, " ") == std::strlen(first->text)) {
    ed.currentFile = at;
    removeBuffer(at);
    ed.currentFile = before;
    showBuffer(before);
    return;
  }
  switchTo(at, at->lines);
  ed.cursorColumn = ed.textLeft;
  ed.cursorRow = ed.textTop;
  redraw();
}

void toggleBinaryRepresentation() {
  FileRecord* file = ed.currentFile;
  if (!(file->openFlags & OPEN_BINARY)) return showModal("active only in binary mode");
  LineRecord* lines = file->unfoldedLines ? file->unfoldedLines : file->lines;
  bool alternate = file->openFlags & OPEN_ALT_REP;
  if ((alternate ? altRepToHex(lines->next) : hexToAltRep(lines->next)) != 0)
    return showModal("out of memory");
  file->openFlags ^= OPEN_ALT_REP;
  redraw();
}

}  // namespace kurvo
