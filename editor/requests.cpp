// Requests to the editor and the snapshot it publishes.
#include "editor/requests.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

#include "editor/buffers.h"
#include "editor/command_line.h"
#include "editor/display.h"
#include "editor/exec.h"
#include "editor/key_reader.h"
#include "editor/line_commands.h"
#include "editor/line_editor.h"
#include "editor/region.h"
#include "editor/screen.h"
#include "editor/search.h"
#include "editor/undo.h"
#include "editor/word_help.h"
#include "platform/window_services.h"
#include "script/runner.h"
#include "script/variable_display.h"
#include "text/files.h"
#include "text/key_input.h"

namespace kurvo {

namespace {

// What the editor and its callers share, with `lock` guarding every other field. Requests are
// taken in the order they were posted, so request number n has been taken once `requestsTaken`
// reaches n; taken does not yet mean carried out.
struct Shared {
  std::mutex lock;
  std::condition_variable published;
  std::deque<EditorRequest> requests;
  int closes = 0;  // CLOSE_ALL requests among them
  // Holds an object from the start, so readers need no null test. Each new snapshot replaces the
  // pointer and leaves the old object alone for those who still hold it.
  std::shared_ptr<const EditorSnapshot> snapshot = std::make_shared<EditorSnapshot>();
  uint64_t generation = 0;
  int commandsRunning = 0;
  uint64_t requestsPosted = 0;
  uint64_t requestsTaken = 0;
};

// Built on first use, which the language makes thread-safe for a local static.
Shared& shared() {
  static Shared s;
  return s;
}

void store(std::shared_ptr<EditorSnapshot> next) {
  Shared& s = shared();
  {
    // Number and pointer change together, so generations rise in the order of publication. The
    // lock ends with this block because the mutex is not recursive: a window that fetches the
    // snapshot when told of it would otherwise block.
    std::lock_guard hold(s.lock);
    next->generation = ++s.generation;
    s.snapshot = std::move(next);
  }
  // The windows hear of it before anyone waiting for it wakes.
  windows::snapshotPublished();
  s.published.notify_all();
}

// The lock is held only while the request is taken out, not while it is carried out, so a request
// may itself post another, as closeAll does.
bool takeRequest(EditorRequest& request) {
  Shared& s = shared();
  std::lock_guard hold(s.lock);
  if (s.requests.empty()) return false;
  request = std::move(s.requests.front());
  s.requests.pop_front();
  ++s.requestsTaken;
  // Lowered on taking, so closePending speaks only of closes still in the queue.
  if (request.kind == RequestKind::CLOSE_ALL) --s.closes;
  return true;
}

void redraw() {
  editorState.cursorRow = clampRow(editorState.cursorRow, editorState.currentLine);
  redrawWindow();
  showStatus();
}

// --- The requests ------------------------------------------------------------

void openFiles(const EditorRequest& request) {
  // Problems are gathered and shown in one message at the end, so one bad path does not stop the
  // rest. A duplicate is reported and opened all the same.
  std::string report;
  FileRecord* at = editorState.currentFile;
  for (const std::string& path : request.paths) {
    Message message;
    if (checkDuplicate(path.c_str(), editorState.currentFile, message)) report += message + " ";
    if (openIntoRing(at, path.c_str(), request.text.c_str(), message, ScreenOrigin{0, 0}) != 0)
      report += message + " " + path + " ";
  }
  if (at != editorState.currentFile) nextBuffer();
  if (!report.empty()) showModal(report);
}

// The clipboard's text after the current line (after the line before the
// end marker when that is current), one line per line feed.
void pasteText(const std::string& text) {
  FileRecord* file = editorState.currentFile;
  LineRecord* after =
      editorState.currentLine->next ? editorState.currentLine : editorState.currentLine->prev;
  if (!after || (after->flags & (OPEN_READ_ONLY | LINE_FOLDED))) return redraw();
  LineRecord* first = nullptr;
  LineRecord* last = after;
  Message message;
  size_t start = 0;
  // The test lets an empty piece through at the very end: "a\nb" gives two lines, and "a\n" gives
  // "a" and an empty line. Empty text gives one empty line.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string piece = text.substr(start, end - start);
    // Drops the carriage return of a line ending only; one at the end of text without a line feed
    // stays.
    if (end < text.size() && !piece.empty() && piece.back() == '\r') piece.pop_back();
    LineRecord* head = file->lines;
    // When a line cannot be inserted, those already in place stay and are numbered and recorded
    // below.
    if (insertLine(last, head, piece.c_str(), message, true) != 0) break;
    last->flags = after->flags;
    last->changes += 1;
    if (!first) first = last;
    start = end + 1;
    if (end == text.size()) break;
  }
  if (first) {
    // Comes first because the new lines have their final numbers only after this, and the place
    // marks are shifted by them.
    renumberFrom(after, file);
    shiftPlaceMarks(editorState.placeMarks, file, first->number, countBetween(first, last));
    markFileChanged(file);
    if (recordUndo(first, last, after, nullptr, file, LINES_INSERTED, 0, message) < 0)
      showModal(message);
  }
  editorState.replaying = false;
  redraw();
}

// Gives the clipboard text, empty when nothing is marked. A rectangle's lines are filled with
// blanks to its full width, so columns 2 to 4 of "abcd" give "cd" and one blank. Rectangle lines
// end in a line feed, marked lines in carriage return and line feed.
std::string regionText() {
  std::string text;
  if (!regionState.first || !regionState.file) return text;
  for (LineRecord* l = regionState.first; l; l = l->next) {
    if (regionState.rectMarkState) {
      size_t length = std::strlen(l->text);
      for (int32_t c = regionState.file->rectLeft; c <= regionState.file->rectRight; ++c)
        text += static_cast<size_t>(c) < length ? l->text[c] : ' ';
      text += '\n';
    } else {
      text += l->text;
      text += "\r\n";
    }
    if (l == regionState.last) break;
  }
  return text;
}

// A Save As that is declined or fails leaves the buffer named as before.
void saveAs(const std::string& path) {
  FileRecord* file = editorState.currentFile;
  // The write goes out under the new name, so the old naming is kept until it has succeeded.
  BufferNaming before = namingOf(file);
  Message message;
  if (renameBuffer(path, message) != 0) return showModal(message);
  if (writeCurrent(message)) return;
  restoreNaming(file, before);
  reportSaveFailure(message);
}

void helpAtCell(int column, int row) {
  LineRecord* line = editorState.currentLine;
  // The current line stands at the cursor's row, so the line pointed at is found by the distance
  // between the two rows.
  stepLines(line, editorState.cursorRow - row);
  // From screen to text column: column 8 with the text starting at 6 and scrolled by 10 is text
  // column 12.
  int textColumn = column - editorState.textLeft + editorState.currentFile->hScroll;
  std::string word = wordAt(line->text, textColumn);
  if (word.empty()) return showModal("put cursor under word");
  Message message;
  if (helpOnWord(line->text, textColumn, message) == 0) return;
  showValue(word);
}

void goToBuffer(const std::string& name) {
  FileRecord* f = editorState.currentFile;
  do {
    if (name == f->name) {
      // Done while the buffer being left is still the current one. A name not in the ring changes
      // nothing.
      storePosition();
      showBuffer(f);
      return;
    }
    f = f->next;
  } while (f != editorState.currentFile);
}

// Quits every buffer without asking.  At a breakpoint the script is stopped
// first and the closing goes on once it has ended.
bool closeAll() {
  if (isRunning()) {
    editorState.closing = true;
    requestStop();
    // Posted again so that the closing is still in the queue after the script has stopped.
    postRequest({RequestKind::CLOSE_ALL});
    return execScript();
  }
  while (editorState.currentFile) {
    FileRecord* before = editorState.currentFile;
    if (quitCurrent(false)) return true;
    // The same buffer still being current means it was not closed; going on would loop for ever.
    if (editorState.currentFile == before) return false;  // refused
  }
  return true;
}

// The result tells the caller to leave the editor, which only CLOSE_ALL can ask for.
bool carryOut(EditorRequest& r) {
  switch (r.kind) {
    case RequestKind::OPEN_FILES:
      openFiles(r);
      break;
    case RequestKind::PASTE_TEXT:
      pasteText(r.text);
      break;
    case RequestKind::COPY_REGION:
      windows::setClipboard(regionText());
      break;
    case RequestKind::FIND:
    case RequestKind::REPLACE:
      searchState = r.search;
      searchCommand(r.kind == RequestKind::FIND ? ctrlKey('F') : eventKey('R'));
      break;
    case RequestKind::COMMAND_LINE: {
      Message message;
      if (runCommandLineText(r.text, message) != 0) showModal(message);
      break;
    }
    case RequestKind::SAVE_AS:
      saveAs(r.text);
      break;
    case RequestKind::RESIZE:
      setScreenArea(r.column, r.row);
      redraw();
      break;
    case RequestKind::APPLY_SETTINGS:
      if (r.change) updateSettings(r.change);
      settingsUnchanged = false;
      redraw();
      break;
    case RequestKind::SET_MULTIPLIER: {
      // Negative numbers count as 0, and 0 switches the multiplier off.
      editorState.repeatCount = std::max(r.number, 0);
      editorState.multiplierSet = editorState.repeatCount > 0;
      char text[32];
      std::snprintf(text, sizeof text, "repeat %d", editorState.repeatCount);
      showMessage(text, commandAttribute());
      break;
    }
    case RequestKind::HELP_AT_CELL:
      helpAtCell(r.column, r.row);
      break;
    case RequestKind::GO_TO_BUFFER:
      goToBuffer(r.text);
      break;
    case RequestKind::CLOSE_ALL:
      return closeAll();
  }
  return false;
}

// The current buffer comes first and the others follow in ring order. A buffer without a name gets
// an empty one, as a string cannot be built from a null pointer.
std::vector<BufferEntry> ringEntries() {
  std::vector<BufferEntry> entries;
  FileRecord* f = editorState.currentFile;
  if (!f) return entries;
  do {
    entries.push_back({f->name ? f->name : "", f->openFlags, f->bufferFlags, f->changed});
    f = f->next;
  } while (f != editorState.currentFile);
  return entries;
}

}  // namespace

uint64_t postRequest(EditorRequest request) {
  Shared& s = shared();
  uint64_t number;
  {
    std::lock_guard hold(s.lock);
    if (request.kind == RequestKind::CLOSE_ALL) ++s.closes;
    s.requests.push_back(std::move(request));
    // Counted under the same lock as the insertion, so numbers match the order in the queue. The
    // wake follows once the lock is free, and a reader waiting for a key then finds the request.
    number = ++s.requestsPosted;
  }
  keyInput().wake();
  return number;
}

bool closePending() {
  Shared& s = shared();
  std::lock_guard hold(s.lock);
  return s.closes > 0;
}

bool requestPending() {
  Shared& s = shared();
  std::lock_guard hold(s.lock);
  return !s.requests.empty();
}

// Runs until the queue is empty, including requests posted meanwhile. True means the editor is to
// end, either by a close or because no buffer is left.
bool carryOutRequests() {
  EditorRequest request;
  while (takeRequest(request)) {
    if (carryOut(request)) return true;
    if (!editorState.currentFile) return true;
  }
  return false;
}

namespace {

// The command loop's line editor has changed the current line in this round,
// not yet recorded for undo: Undo and Restore Current Line record it first,
// then take it back.
bool unstoredTypingUndoable(bool readingCommands) {
  // `liveBefore` is set only while there is a line being edited, and the working copy read below
  // must be set along with it. With an undo limit of 0 there is nothing to offer.
  char* const* before = editorState.liveBefore;
  return readingCommands && before && *before && settingValue(&Settings::undo_limit) > 0 &&
         textChanged(*before, editorState.currentLine->text, editorState.liveWorkingCopy->changed);
}

}  // namespace

void publishSnapshot(uint64_t inputSerial, bool stackEmpty, bool readingCommands) {
  auto next = std::make_shared<EditorSnapshot>();
  EditorSnapshot& s = *next;
  s.inputSerial = inputSerial;
  s.gridGeneration = screen().generation();
  bool commands;
  {
    // The queue's state and its count are read under one lock so that they agree. It is released
    // before store takes it again.
    std::lock_guard hold(shared().lock);
    commands = shared().commandsRunning > 0;
    s.waiting = stackEmpty && shared().requests.empty();
    s.requestsTaken = shared().requestsTaken;
  }
  s.running = isRunning();
  s.stoppedAtBreakpoint = s.running && editorState.nesting > 1;
  s.commandRunning = commands;
  // Stricter than waiting: no repeat, redraw or command may be outstanding either.
  s.idle = s.waiting && editorState.repeatCount == 0 && !editorState.redrawOwed && !commands;
  s.readingCommands = readingCommands;
  s.buffers = ringEntries();
  if (editorState.currentFile && editorState.currentLine) {
    s.lineNumber = editorState.currentLine->number;
    s.lineFolded = (editorState.currentLine->flags & LINE_FOLDED) != 0;
    s.lineReadOnly = (editorState.currentLine->flags & OPEN_READ_ONLY) != 0;
    s.hScroll = editorState.currentFile->hScroll;
    bool unstored = unstoredTypingUndoable(readingCommands);
    s.undoAvailable = editorState.currentFile->undoNewest != nullptr || unstored;
    s.redoAvailable = editorState.currentFile->redoNewest != nullptr;
    s.restoreAvailable = hasLineChange(editorState.currentLine) || unstored;
    s.bracketUnderCursor = bracketUnderCursor();
  }
  s.cursorColumn = editorState.cursorColumn;
  s.cursorRow = editorState.cursorRow;
  // While a line editor is active its own working copy is the one shown.
  const WorkingCopy& working =
      editorState.liveWorkingCopy ? *editorState.liveWorkingCopy : editorState.workingCopy;
  s.workingCopy = working.shown();
  s.workingIndex = editorState.workingIndex;
  s.regionKind = regionKind();
  s.lineMarkState = regionState.lineMarkState;
  s.rectMarkState = regionState.rectMarkState;
  s.searchString = searchState.searchString;
  s.replaceString = searchState.replaceString;
  s.searchOptions = searchState.searchOptions;
  s.placeMark = editorState.placeMarks != nullptr;
  s.macroTaught = editorState.macroTaught;
  s.repeatCount = editorState.repeatCount;
  for (LineRecord* l = editorState.commandHistory; l; l = l->next)
    s.commandHistory.push_back(l->text);
  store(std::move(next));
}

void publishFinished() {
  // Starts from the last snapshot, so everything but the buffers stays readable after the end. It
  // is stored before the notifications, so whoever they wake finds it finished.
  auto next = std::make_shared<EditorSnapshot>(*editorSnapshot());
  next->finished = true;
  next->idle = true;
  next->buffers.clear();
  store(std::move(next));
  screen().notifyAlways();
  windows::editorFinished();
}

std::shared_ptr<const EditorSnapshot> editorSnapshot() {
  Shared& s = shared();
  std::lock_guard hold(s.lock);
  return s.snapshot;
}

bool waitForSnapshot(const std::function<bool(const EditorSnapshot&)>& ready,
                     std::chrono::milliseconds timeout) {
  Shared& s = shared();
  std::unique_lock hold(s.lock);
  // The condition is tested under the lock, also once before waiting, so `ready` must not call
  // functions here that take it. False means the time ran out first.
  return s.published.wait_for(hold, timeout, [&] { return ready(*s.snapshot); });
}

void setCommandRunning(bool running) {
  Shared& s = shared();
  std::lock_guard hold(s.lock);
  // A count rather than a flag, so that one command ending does not hide another; each true needs
  // its false.
  s.commandsRunning += running ? 1 : -1;
}

// The generation is not reset, so later snapshots still get higher numbers than earlier ones.
void resetRequests() {
  Shared& s = shared();
  std::lock_guard hold(s.lock);
  s.requests.clear();
  s.closes = 0;
  s.snapshot = std::make_shared<EditorSnapshot>();
  s.commandsRunning = 0;
}

}  // namespace kurvo
