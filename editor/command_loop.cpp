// The command loop and its command table.
#include "editor/command_loop.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>

#include "editor/buffers.h"
#include "editor/command_line.h"
#include "editor/display.h"
#include "editor/exec.h"
#include "editor/key_reader.h"
#include "editor/line_commands.h"
#include "editor/line_editor.h"
#include "editor/region.h"
#include "editor/region_commands.h"
#include "editor/requests.h"
#include "editor/screen.h"
#include "editor/search.h"
#include "editor/state.h"
#include "editor/system_command.h"
#include "editor/undo.h"
#include "platform/window_services.h"
#include "script/runner.h"
#include "text/files.h"
#include "text/key_input.h"
#include "text/settings.h"

namespace kurvo {

// Runs the editor in rounds: the current line goes to editLine, a change it made is recorded for
// undo, and the key it returned goes to dispatchKey. That function tries relative moves, region
// keys and search before it looks in the command table. A command that returns true ends the
// innermost loop. runEditor enters the loop with a ring, which resets marks and positions first,
// or nested at a line number, which keeps them. The globals defined here hold the state that these
// steps and the drawing code share.
EditorState editorState;
Region regionState;
SearchState searchState;

namespace {

// A command of the table; true when runEditor is to return.
using Command = bool (*)();

// The row is clamped before the redraw, because redrawWindow counts back from it to find the first
// line to show. The false result lets a command end with this call and keep the loop running.
bool redrawAll() {
  editorState.cursorRow = clampRow(editorState.cursorRow, editorState.currentLine);
  redrawWindow();
  showStatus();
  return false;
}

// Wraps a function without result as a Command. The function is a template argument, so each use
// yields a plain function pointer that fits the table, and the loop goes on after it.
template <void (*F)()>
bool run() {
  F();
  return false;
}

bool setInsert(bool on) {
  editorState.insertMode = on;
  showStatus();
  return false;
}

// The region is cleared before the step changes any lines. A failed step shows its message, and
// the window is redrawn in either case.
bool undoOrRedo(bool redo) {
  clearRegion();
  Message message;
  if (undoStep(editorState.currentLine, editorState.currentFile, editorState.placeMarks, message,
               redo) != 0)
    showModal(message);
  return redrawAll();
}

bool undeleteLines() {
  if (!lineEditable(editorState.currentLine)) return false;
  Message message;
  if (undelete(editorState.currentLine, editorState.currentFile, editorState.placeMarks, message) !=
      0)
    showModal(message);
  return redrawAll();
}

// The position is stored before the command runs, since the command may move to another line or
// buffer.
bool openCommandLine() {
  storePosition();
  Message message;
  if (runCommandLine(message) != 0) showModal(message);
  return false;
}

// &P: the plot window's coordinates replace the pair at the cursor, inserted
// in either typing mode.  The
// plot window sees the whole line, the part scrolled off at the left too,
// and the cursor's index in it.
bool insertCoordinates() {
  std::string text = windows::coordinateText(editorState.currentLine->text, cursorTextColumn());
  int deletes = 0;
  // A prefix of "d", digits and one blank asks for deletions: "d12 3.5" deletes 12 characters and
  // types "3.5". If the digit or the blank is lacking, the whole text is typed as it stands, with
  // its "d".
  if (text.size() > 1 && text[0] == 'd' && std::isdigit(static_cast<unsigned char>(text[1]))) {
    char* end = nullptr;
    long n = std::strtol(text.c_str() + 1, &end, 10);
    if (*end == ' ') {
      // The cap bounds the number of keys pushed. strtol gives the largest long for a number too
      // big for it, so that case ends at 4096 too.
      deletes = static_cast<int>(std::min<long>(n, 4096));
      // Takes off the prefix with its blank: in "d12 3.5" end is at index 3, so 4 characters go.
      // This invalidates end, so it has to come last.
      text.erase(0, static_cast<size_t>(end + 1 - text.c_str()));
    }
  }
  // The change is made through keys and not written into the line, so it is recorded like typing.
  // For "d2 7" the keys are hold, two deletes, "7" and release.
  KeyCodes keys{KEY_INSERT_HOLD};
  keys.insert(keys.end(), static_cast<size_t>(deletes), KEY_DELETE);
  for (char c : text) keys.push_back(charKey(c));
  keys.push_back(KEY_INSERT_RELEASE);
  pushKeysInOrder(keys, editorState.keyDepth);
  return false;
}

// The flag must be off before the redraw: while it is on, redrawWindow only notes that a redraw is
// owed and showStatus draws nothing.
bool afterPaste() {
  editorState.replaying = false;
  return redrawAll();
}

// As after a paste, the flag goes off first, or showStatus would return at once. Here the status
// line alone is drawn.
bool afterClick() {
  editorState.replaying = false;
  showStatus();
  return false;
}

bool scrollBy(const char* amount) {
  scrollColumns(amount);
  return redrawAll();
}

bool quit() { return quitCurrent(true); }

// Built at the first call and kept. Entries are plain function pointers, so the lambdas must not
// capture anything. A key may stand here once, and relative moves, region keys and the two search
// keys are taken by dispatchKey beforehand, so an entry for one of them would never run.
const std::unordered_map<EditorKey, Command>& commandTable() {
  static const std::unordered_map<EditorKey, Command> table = {
      {KEY_INSERT, [] { return setInsert(!editorState.insertMode); }},
      {ctrlKey('T'), [] { return setInsert(!editorState.insertMode); }},
      {KEY_CTRL_INSERT, [] { return setInsert(true); }},
      {KEY_ALT_INSERT, [] { return setInsert(false); }},
      {KEY_END, run<endLine>},
      {KEY_DOWN, run<lineDown>},
      {KEY_UP, run<lineUp>},
      {KEY_PAGE_DOWN, [] { return pageDown(editorState.textRows), false; }},
      {KEY_PAGE_UP, [] { return pageUp(editorState.textRows), false; }},
      {KEY_LEFT, run<scrollLeftAtEdge>},
      {KEY_RIGHT, run<scrollRightAtEdge>},
      {KEY_HOME, run<homeLine>},
      {KEY_CTRL_END, run<lastBufferLine>},
      {KEY_CTRL_PAGE_DOWN, run<lastBufferLine>},
      {KEY_CTRL_DOWN, [] { return pageDown(5), false; }},
      {KEY_CTRL_UP, [] { return pageUp(5), false; }},
      {KEY_CTRL_LEFT, run<wordLeftScroll>},
      {KEY_CTRL_RIGHT, run<wordRightScroll>},
      {KEY_CTRL_HOME, run<firstBufferLine>},
      {KEY_CTRL_PAGE_UP, run<firstBufferLine>},
      {KEY_ALT_END, run<lineToBottom>},
      {KEY_ALT_HOME, run<lineToTop>},
      {KEY_ALT_PAGE_DOWN, [] { return pageDown(editorState.textRows / 2), false; }},
      {KEY_ALT_PAGE_UP, [] { return pageUp(editorState.textRows / 2), false; }},
      {altKey('A'), run<toggleBinaryRepresentation>},
      {altKey('H'), run<toggleBreakpoint>},
      {altKey('J'), run<joinLines>},
      {altKey('N'), [] { return stepScript(); }},
      {altKey('P'), run<gotoLastPosition>},
      {altKey('Q'), run<restoreLine>},
      {altKey('S'), run<splitLine>},
      {altKey('U'), [] { return clearRegion(), redrawAll(); }},
      {altKey('V'), [] { return foldView(1), false; }},
      {altKey('W'), [] { return foldView(2), false; }},
      {altKey('Y'), undeleteLines},
      {eventKey('@'), [] { return false; }},
      {eventKey('A'), afterPaste},
      {eventKey('C'), openCommandLine},
      {eventKey('J'), [] { return scrollBy("-10"); }},
      {eventKey('K'), [] { return scrollBy("+10"); }},
      {eventKey('L'), afterClick},
      {eventKey('P'), insertCoordinates},
      {eventKey('Q'), run<showCommandOutput>},
      {KEY_CTRL_BACK, run<deleteLine>},
      {ctrlKey('X'), run<deleteLine>},
      {ctrlKey('A'), run<togglePlaceMark>},
      {ctrlKey('B'), run<matchBracket>},
      {ctrlKey('G'), [] { return execScript(); }},
      {ctrlKey('J'), run<joinLines>},
      {ctrlKey('K'), run<splitLine>},
      {ctrlKey('L'), run<gotoPlaceMark>},
      {KEY_RETURN, run<newLine>},
      {ctrlKey('N'), run<nextBuffer>},
      {ctrlKey('P'), run<prevBuffer>},
      {ctrlKey('Q'), quit},
      {ctrlKey('R'), [] { return undoOrRedo(true); }},
      {ctrlKey('U'), [] { return undoOrRedo(false); }},
      {ctrlKey('V'), [] { return foldView(0), false; }},
      {ctrlKey('W'), run<saveCurrent>},
      {KEY_ESC, openCommandLine},
      {KEY_REQUEST, [] { return carryOutRequests(); }},
  };
  return table;
}

// Keys listed here go to regionCommand without a look at the command table. A new region key has
// to be added here to get there.
bool isRegionKey(EditorKey key) {
  switch (key) {
    case altKey('B'):
    case altKey('C'):
    case altKey('D'):
    case altKey('F'):
    case altKey('L'):
    case altKey('M'):
    case altKey('O'):
    case altKey('R'):
    case KEY_ALT_LEFT:
    case KEY_ALT_RIGHT:
    case KEY_ALT_UP:
    case KEY_ALT_DOWN:
    case ctrlKey('^'):
    case ctrlKey('_'):
      return true;
    default:
      return false;
  }
}

// Step 7 of a round: the edit of the line is recorded and reported.  An edit
// of its trailing blanks alone is no change: the line gets its text back, so
// that a save writes what it held and Undo has nothing left to restore.
void recordEdit(LineRecord* snapshot, LineRecord* line, const EditedSpan& changed) {
  // The snapshot holds the old text. The swap gives it back to the line and leaves the edited text
  // in the snapshot, so freeing the snapshot frees the text no longer wanted.
  if (!textChanged(snapshot->text, line->text, changed)) {
    std::swap(snapshot->text, line->text);
    freeLines(snapshot);
    return;
  }
  FileRecord* file = editorState.currentFile;
  Message message;
  // The snapshot is handed over here and not used afterwards. If recording fails, the edit stays
  // in the line, which still counts as changed below.
  if (recordLineChange(snapshot, line, file, message) != 0) showModal(message);
  markFileChanged(file);
  // A count other than zero makes lineAttribute choose the changed colour in later redraws; the
  // row is drawn in that colour now.
  line->changes += 1;
  drawLineRow(line, file, changedAttribute(), editorState.textLeft, editorState.cursorRow,
              editorState.textColumns);
}

// A trial allocation, freed at once, warns before an edit or a command runs short. The nothrow
// form gives null on failure, where plain new would throw.
void probeMemory() {
  char* probe = new (std::nothrow) char[2000];
  if (!probe)
    statusNote("Dangerously low on memory");
  else
    delete[] probe;
}

// A buffer whose file holds NUL bytes says so once, when it is first shown.
void tellOfNulBytes(FileRecord* file) {
  // The masked value equals BUFFER_NUL_BYTES only when that flag is set and the told flag is
  // clear, so one comparison covers both conditions.
  if ((file->bufferFlags & (BUFFER_NUL_BYTES | BUFFER_NUL_TOLD)) != BUFFER_NUL_BYTES) return;
  file->bufferFlags |= BUFFER_NUL_TOLD;
  showModal(nulBytesNote(file->name));
}

// The loop: rounds until a command returns.
int loop() {
  while (true) {
    probeMemory();
    tellOfNulBytes(editorState.currentFile);
    Message message;
    LineRecord* line = editorState.currentLine;
    // The line as it was: its old text when the round replaced it.
    char* before = nullptr;
    EditedSpan changed;
    // A negative result means failure, with the reason in message. Otherwise it is the key to
    // carry out, and before is non-null if the line's text was replaced.
    int key = editLine(line, editorState.currentFile, message, editorState.textLeft,
                       editorState.cursorColumn, editorState.textColumns, editorState.cursorRow,
                       editorState.insertMode, false, lineAttribute(line), &before, &changed);
    // The copy is made after the edit, from the line as it is now but with its old text.
    LineRecord* snapshot = before ? copyLineWithText(message, line, before) : nullptr;
    if (before && !snapshot) {
      statusNote("Out of memory");
      // Without a copy there is nothing to record for undo, so pending repeats are stopped.
      editorState.repeatCount = 0;
      redrawWindow();
    } else if (key < 0) {
      showModal(message);
      // A failed edit is not recorded, and the round ends here without a key to carry out.
      freeLines(snapshot);
      continue;
    } else if (snapshot) {
      recordEdit(snapshot, line, changed);
    }
    if (editorState.repeatCount) statusNote("busy...");
    // The sign is tested again because the branch for a missing snapshot also reaches this line,
    // perhaps with a negative key.
    bool done = key >= 0 && dispatchKey(static_cast<EditorKey>(key));
    // Only a sideways scroll at the window's edge leaves the line alone.
    if (key != KEY_LEFT && key != KEY_RIGHT) editorState.keptLine = nullptr;
    if (done) return 0;
  }
}

// Three entries, each at the current position.
bool makePositionRing() {
  // Uses the ring records as stored positions: they have no name and hold a buffer, a line number
  // and a column. The current file and line must be set before the call, as both are read here.
  Message message;
  for (int i = 0; i < 3; ++i) {
    FileRecord* at = editorState.positionRing;
    if (ringInsert(at, "", message) != 0) return false;
    at->buffer = editorState.currentFile;
    at->lineNumber = editorState.currentLine->number;
    at->savedColumn = static_cast<uint16_t>(editorState.cursorColumn);
    editorState.positionRing = at;
  }
  return true;
}

// The order matters: the ring's first buffer becomes current before its lines are looked at, and
// the text area's size is worked out before anything is drawn. The ring must not be null.
int firstEntry(FileRecord* ring) {
  clearRegion();
  freeLines(editorState.placeMarks);
  // The list was just freed, so the pointer must not stay behind for undo or undelete, which are
  // given it.
  editorState.placeMarks = nullptr;
  editorState.currentFile = ring;
  buildStatusFormats();
  editorState.cursorColumn = editorState.textLeft = editorState.screenLeft;
  editorState.cursorRow = editorState.textTop = editorState.screenTop;
  placeScreenCursor();
  FileRecord* f = ring;
  // The ring is circular, so the walk ends on coming back to its start; testing at the end lets a
  // ring of one buffer be handled too.
  do {
    f->savedColumn = 0;
    f->savedRow = 0;
    f->markKind = 0;
    f->changed = 0;
    f = f->next;
  } while (f != ring);
  if (!ring->lines) return -1;
  // The first record heads the list and carries the buffer's flags, so editing starts at the one
  // after it. A list with the head alone has to use the head.
  editorState.currentLine = ring->lines->next ? ring->lines->next : ring->lines;
  if (!makePositionRing()) return -1;
  redrawWindow();
  showStatus();
  return loop();
}

// Text without a leading number reads as 0. If no line has the number, the current line and
// stoppedLine stay as they were.
int nestedEntry(const char* lineNumberText) {
  int32_t number = static_cast<int32_t>(std::strtol(lineNumberText, nullptr, 10));
  if (LineRecord* line = findLine(editorState.currentFile->lines, number)) {
    editorState.currentLine = line;
    editorState.stoppedLine = number;
  }
  editorState.cursorColumn = editorState.textLeft;
  editorState.cursorRow = clampRow(editorState.textTop, editorState.currentLine);
  redrawWindow();
  showStatus();
  return loop();
}

}  // namespace

// The first three groups return false whatever they do, so only a table command can end the loop.
// A key found nowhere is ignored.
bool dispatchKey(EditorKey key) {
  if (isRelativeMove(key)) {
    relativeMove(key);
    return false;
  }
  if (isRegionKey(key)) {
    regionCommand(key);
    return false;
  }
  if (key == ctrlKey('F') || key == eventKey('R')) {
    searchCommand(key);
    return false;
  }
  auto& table = commandTable();
  auto it = table.find(key);
  return it != table.end() && it->second();
}

int runEditor(FileRecord* ring, const char* lineNumberText, Message& message) {
  if (!ring && (!lineNumberText || !editorState.currentFile)) {
    setMessage(message, "no file ring");
    return -1;
  }
  ++editorState.nesting;
  int status = ring ? firstEntry(ring) : nestedEntry(lineNumberText);
  // System commands are ended when the first entry finishes, even if it failed. A nested entry
  // leaves them alone, since the outer loop is still in use.
  if (ring) endSystemCommands();
  --editorState.nesting;
  return status;
}

}  // namespace kurvo
