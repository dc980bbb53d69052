// Buffer-level commands.
#include "editor/buffers.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "editor/display.h"
#include "editor/key_reader.h"
#include "editor/line_commands.h"
#include "editor/region.h"
#include "editor/screen.h"
#include "editor/search.h"
#include "editor/state.h"
#include "editor/system_command.h"
#include "editor/undo.h"
#include "graphics/window_state.h"
#include "platform/window_services.h"
#include "script/runner.h"
#include "text/config.h"
#include "text/files.h"

namespace kurvo {

namespace {

// Callers set the current line and cursor first, because the row is clamped against that line
// before anything is painted.
void redraw() {
  editorState.cursorRow = clampRow(editorState.cursorRow, editorState.currentLine);
  redrawWindow();
  showStatus();
}

// Switches to `file` with the cursor on `line`.
void switchTo(FileRecord* file, LineRecord* line) {
  // This runs while currentFile still names the buffer being left. currentLine is not assigned
  // here, so the redraw that follows relies on this call for it.
  rememberPosition(line);
  editorState.currentFile = file;
}

// Takes a place mark out of its ring, keeping the ring's current entry.
void removePlaceMark(FileRecord* mark) {
  // The head steps on before the record is unlinked, or placeMarks would point at a removed mark.
  // In a ring of one, next is the mark itself, so the ring becomes empty.
  if (mark == editorState.placeMarks)
    editorState.placeMarks = mark->next == mark ? nullptr : mark->next;
  Message message;
  ringRemove(mark, message);
}

// Forgets the place marks and positions of a buffer that is going away, so
// that no entry ever refers to a freed record.
void forgetMarksOf(const FileRecord* file) {
  // Marks are collected first and removed afterwards: a removal can move placeMarks, which is this
  // loop's end test, and would cut the walk off from mark->next.
  std::vector<FileRecord*> gone;
  FileRecord* mark = editorState.placeMarks;
  if (mark) {
    do {
      if (mark->buffer == file) gone.push_back(mark);
      mark = mark->next;
    } while (mark != editorState.placeMarks);
  }
  for (FileRecord* g : gone) removePlaceMark(g);
  // Position entries stay in their ring and only lose their buffer; inRing refuses null, so
  // gotoLastPosition refills such an entry instead of following it.
  FileRecord* p = editorState.positionRing;
  for (int i = 0; p && i < 3; ++i, p = p->next)
    if (p->buffer == file) p->buffer = nullptr;
}

// A mark is identified by buffer and line number alone, so toggling at any column of a marked line
// finds it.
FileRecord* findPlaceMark(const FileRecord* file, int32_t number) {
  FileRecord* mark = editorState.placeMarks;
  if (!mark) return nullptr;
  do {
    if (mark->buffer == file && mark->lineNumber == number) return mark;
    mark = mark->next;
  } while (mark != editorState.placeMarks);
  return nullptr;
}

// Goes to a ring entry's position (a place mark or a position).
void gotoEntry(FileRecord* file, int32_t number, int column) {
  // If the line no longer exists, view and cursor stay as they are.
  LineRecord* line = findLine(file->lines, number);
  if (!line) return;
  switchTo(file, line);
  // The column is a screen column, as togglePlaceMark and gotoLastPosition store it, not an offset
  // from textLeft like the savedColumn of a buffer.
  editorState.cursorColumn =
      std::clamp(column, editorState.textLeft, editorState.textLeft + editorState.textColumns);
  redraw();
}

}  // namespace

// Only addresses are compared and `file` is not dereferenced. The walk starts at the current
// buffer and ends when it comes round to it.
bool inRing(const FileRecord* file) {
  FileRecord* f = editorState.currentFile;
  if (!f || !file) return false;
  do {
    if (f == file) return true;
    f = f->next;
  } while (f != editorState.currentFile);
  return false;
}

// The current buffer is tested first. If `flag` has several bits, one match is enough.
FileRecord* findBuffer(uint8_t flag) {
  FileRecord* f = editorState.currentFile;
  if (!f) return nullptr;
  do {
    if (f->bufferFlags & flag) return f;
    f = f->next;
  } while (f != editorState.currentFile);
  return nullptr;
}

void storePosition() {
  FileRecord* file = editorState.currentFile;
  file->lineNumber = editorState.currentLine ? editorState.currentLine->number : 1;
  // The offset is held at 0 because the field is unsigned: column 2 with textLeft 5 gives -3,
  // which would be stored as 65533.
  file->savedColumn =
      static_cast<uint16_t>(std::max(editorState.cursorColumn - editorState.textLeft, 0));
  file->savedRow = static_cast<uint16_t>(std::max(editorState.cursorRow - editorState.textTop, 0));
}

void showBuffer(FileRecord* file) {
  // The stored number may be past the end of a list that has shrunk; the head of the list is shown
  // then.
  LineRecord* line = findLine(file->lines, file->lineNumber);
  switchTo(file, line ? line : file->lines);
  editorState.cursorColumn = std::min(file->savedColumn + editorState.textLeft,
                                      editorState.textLeft + editorState.textColumns);
  editorState.cursorRow = std::clamp(file->savedRow + editorState.textTop, editorState.screenTop,
                                     editorState.screenBottom);
  redraw();
}

// The position is stored before the switch because showBuffer reads it back from the record. In a
// ring of one, next is the same buffer, which returns to where it was.
void nextBuffer() {
  storePosition();
  showBuffer(editorState.currentFile->next);
}

void prevBuffer() {
  storePosition();
  showBuffer(editorState.currentFile->prev);
}

bool writeCurrent(Message& message) {
  FileRecord* file = editorState.currentFile;
  // While a view is folded, file->lines is only the folded copy, so the full list goes back before
  // the save.
  leaveFoldedView(file);
  statusNote("Writing file");
  screen().notify();
  if (saveBuffer(file, message) == 0) {
    markSaved(file);
    redraw();
    return true;
  }
  showStatus();  // the note goes; the buffer is as it was
  return false;
}

void reportSaveFailure(const Message& message) {
  showModal(message);
  abandonPendingKeys();
}

void saveCurrent() {
  Message message;
  if (!writeCurrent(message)) reportSaveFailure(message);
}

// Whatever refers to the buffer's lines is detached before the lists are freed, and the record
// leaves the ring last. If the buffer was current, currentLine is left null, so the caller has to
// show another buffer before using it.
void removeBuffer(FileRecord* file) {
  // A command's output file lives as long as its buffer.
  if (file->name && isOutputFile(file->name)) removeOutputFile(file->name);
  regionBeforeFree(file);
  forgetMarksOf(file);
  forgetFileForms(file->unfoldedLines ? file->unfoldedLines : file->lines);
  freeLines(file->unfoldedLines);
  freeUndoLists(file);
  freeLines(file->lines);
  file->lines = file->unfoldedLines = nullptr;
  if (editorState.currentFile == file) {
    // The previous buffer takes over. A null currentFile means the last one went, which is how
    // quitCurrent recognizes it.
    editorState.currentFile = file->prev == file ? nullptr : file->prev;
    editorState.currentLine = nullptr;
  }
  Message message;
  FileRecord* gone = file;
  ringRemove(gone, message);
}

bool refusedWhileDrawing() {
  if (drawingEndsSoon()) return false;
  showModal("still busy drawing");
  return true;
}

bool quitCurrent(bool ask) {
  FileRecord* file = editorState.currentFile;
  if (refusedWhileDrawing()) return false;
  // The running script's buffers stay while it is stopped at a breakpoint.
  bool scriptBuffer = file == runnerState.sourceFile ||
                      (file->bufferFlags & (BUFFER_ERRLIST | BUFFER_OUTPUT)) || file->next == file;
  // scriptBuffer also covers a ring of one, since closing that buffer would end the session under
  // the running script.
  if (isRunning() && scriptBuffer) {
    showModal("script is running");
    return false;
  }
  if (ask && file->changed && !windows::confirm("Quit without saving?")) return false;
  removeBuffer(file);
  if (!editorState.currentFile) {
    freeLines(editorState.commandHistory);
    freeLines(editorState.positionRing);
    freeLines(editorState.placeMarks);
    editorState.commandHistory = nullptr;
    editorState.positionRing = editorState.placeMarks = nullptr;
    editorState.currentLine = nullptr;
    writeSettings();
    return true;
  }
  // removeBuffer chose the buffer but left no current line; its stored position supplies one.
  showBuffer(editorState.currentFile);
  return false;
}

void togglePlaceMark() {
  FileRecord* mark = findPlaceMark(editorState.currentFile, editorState.currentLine->number);
  if (mark) {
    removePlaceMark(mark);
    statusNote("Place mark cleared");
    return;
  }
  Message message;
  // `at` comes back as the new record and becomes the head of the ring, where gotoPlaceMark
  // starts.
  FileRecord* at = editorState.placeMarks;
  if (ringInsert(at, "", message) != 0) return showModal("out of memory");
  at->buffer = editorState.currentFile;
  at->lineNumber = editorState.currentLine->number;
  at->savedColumn = static_cast<uint16_t>(editorState.cursorColumn);
  editorState.placeMarks = at;
  statusNote("Place mark set");
}

void gotoPlaceMark() {
  leaveFoldedView(editorState.currentFile);
  // Each pass either jumps or drops one mark whose buffer is gone, so the loop ends. With marks A,
  // B, C in next order and the cursor on head C, it goes to B and makes A the head; the next call
  // goes to A, then C.
  while (editorState.placeMarks) {
    FileRecord* mark = editorState.placeMarks;
    if (mark->buffer == editorState.currentFile &&
        mark->lineNumber == editorState.currentLine->number)
      mark = mark->prev;
    if (!inRing(mark->buffer)) {
      removePlaceMark(mark);
      continue;
    }
    editorState.placeMarks = mark->prev;
    gotoEntry(mark->buffer, mark->lineNumber, mark->savedColumn);
    return;
  }
  // No mark was left to go to, but a folded view may have been left above, so the window is still
  // repainted.
  redraw();
}

void gotoLastPosition() {
  leaveFoldedView(editorState.currentFile);
  FileRecord* entry = editorState.positionRing;
  if (!entry) return;
  // An entry without a live buffer takes the present position, and the cursor does not move.
  if (!inRing(entry->buffer)) {
    entry->buffer = editorState.currentFile;
    entry->lineNumber = editorState.currentLine->number;
    entry->savedColumn = static_cast<uint16_t>(editorState.cursorColumn);
    return;
  }
  gotoEntry(entry->buffer, entry->lineNumber, entry->savedColumn);
}

void leaveFoldedView(FileRecord* file) {
  if (!file || !file->unfoldedLines) return;
  // The number is read before the folded copy is freed, because currentLine points into that copy;
  // it then finds the same line in the full list.
  int32_t number = file == editorState.currentFile && editorState.currentLine
                       ? editorState.currentLine->number
                       : 1;
  freeLines(file->lines);
  file->lines = file->unfoldedLines;
  file->unfoldedLines = nullptr;
  if (file == editorState.currentFile) editorState.currentLine = findLine(file->lines, number);
}

void foldView(int mode) {
  FileRecord* file = editorState.currentFile;
  // The end marker, the line without a next, is no place to fold from, so the line before it is
  // used.
  if (!editorState.currentLine->next && editorState.currentLine->prev)
    editorState.currentLine = editorState.currentLine->prev;
  if (file->unfoldedLines) {
    leaveFoldedView(file);
  } else {
    rememberPosition(editorState.currentLine);
    int32_t n = editorState.currentLine->number;
    Message message;
    LineRecord* start = mode == 2 ? file->lines : file->lines->next;
    LineRecord* folded =
        foldedCopy(message, start ? start : file->lines, nullptr, mode, foldSearch);
    if (!folded) return showModal(message);
    // A non-null unfoldedLines is what marks the view as folded. It is set only after the copy
    // succeeded, so a failure leaves the buffer untouched.
    file->unfoldedLines = file->lines;
    file->lines = folded;
    LineRecord* line = findLine(folded, n);
    // If line n was folded away, or is the head marker, the first folded line becomes current, or
    // the marker itself when nothing follows it.
    editorState.currentLine = line && line->prev ? line : (folded->next ? folded->next : folded);
  }
  redraw();
}

void showCommandOutput() {
  std::string path = takeFinishedOutput();
  if (path.empty()) return;
  // The position is stored now because showBuffer(before) needs it if the output turns out to be
  // blank.
  storePosition();
  FileRecord* before = editorState.currentFile;
  FileRecord* at = editorState.currentFile;
  Message message;
  if (openIntoRing(at, path.c_str(), "-r", message, ScreenOrigin{0, 0}) != 0) {
    // No buffer exists yet to own the output file, so it is deleted here rather than by
    // removeBuffer.
    removeOutputFile(path);
    showModal(message);
    return;
  }
  clearWindow();
  at->openFlags |= OPEN_READ_ONLY;
  setLinesFlags(at->lines, at->openFlags);
  at->lines->flags |= OPEN_READ_ONLY;
  LineRecord* first = at->lines->next;
  // True for exactly one line between the head and end markers. If that line is empty or all
  // spaces, the buffer is dropped again.
  bool oneLine = first && first->next && !first->next->next;
  if (oneLine && std::strspn(first->text, " ") == std::strlen(first->text)) {
    editorState.currentFile = at;
    removeBuffer(at);
    // removeBuffer has moved currentFile to the ring neighbour and cleared currentLine, so the
    // earlier buffer is put back explicitly.
    editorState.currentFile = before;
    showBuffer(before);
    return;
  }
  switchTo(at, at->lines);
  editorState.cursorColumn = editorState.textLeft;
  editorState.cursorRow = editorState.textTop;
  redraw();
}

void toggleBinaryRepresentation() {
  FileRecord* file = editorState.currentFile;
  if (!(file->openFlags & OPEN_BINARY)) return showModal("active only in binary mode");
  LineRecord* lines = file->unfoldedLines ? file->unfoldedLines : file->lines;
  bool alternate = file->openFlags & OPEN_ALT_REP;
  // What undo keeps changes form with the buffer, so that undoing restores the bytes.
  if (convertUndoTexts(file, !alternate) != 0) return showModal("out of memory");
  if ((alternate ? altRepToHex(lines->next) : hexToAltRep(lines->next)) != 0) {
    // The undo texts go back to the form the buffer still has. The flag flips only after both
    // conversions succeed, so it keeps matching the text.
    convertUndoTexts(file, alternate);
    return showModal("out of memory");
  }
  file->openFlags ^= OPEN_ALT_REP;
  redraw();
}

}  // namespace kurvo
