// Line-level commands of the command loop.
#include "editor/line_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/core/settings.h"
#include "editor/display.h"
#include "editor/extensions.h"
#include "editor/line_editor.h"
#include "editor/region.h"
#include "editor/state.h"
#include "editor/undo.h"

namespace kurvo {

namespace {

size_t leadingBlanks(const char* text) { return std::strspn(text, " "); }

size_t trimmedLength(const char* text) {
  size_t e = std::strlen(text);
  while (e > 0 && text[e - 1] == ' ') --e;
  return e;
}

// The indentation of a new line: the current line's with auto_indent, else
// the left margin.
int newLineIndent() {
  if (settingValue(&Settings::auto_indent))
    return static_cast<int>(leadingBlanks(ed.currentLine->text));
  return std::max<int>(settingValue(&Settings::left_margin), 0);
}

}  // namespace

bool replaceLineText(LineRecord* line, const std::string& text) {
  char* copy = allocText(text.c_str(), text.size());
  if (!copy) return false;
  freeText(line->text);
  line->text = copy;
  return true;
}

void showFailure(int status, const Message& message) {
  if (status < 0) showModal(message);
}

void redrawAtCursor() {
  ed.cursorRow = clampRow(ed.cursorRow, ed.currentLine);
  redrawWindow();
  showStatus();
}

namespace {

// Inserts an empty line with `text` after `after`; null when memory runs out.
LineRecord* insertAfter(LineRecord* after, const char* text, Message& message) {
  LineRecord* cursor = after;
  LineRecord* head = ed.currentFile->lines;
  if (insertLine(cursor, head, text, message, true) != 0) return nullptr;
  cursor->flags = after->flags;
  return cursor;
}

// Steps `n` records forward (n > 0) or back along the list; returns the
// record reached.
LineRecord* stepped(LineRecord* from, int n) {
  LineRecord* line = from;
  stepLines(line, -n);
  return line;
}

// --- Bracket matching ---------------------------------------------------

struct Walk {
  LineRecord* line;
  long i;
};

// The next position along the buffer (or the previous one); false when the
// walk runs off either end.
bool advance(Walk& w, bool forward) {
  if (forward) {
    if (w.line->text[w.i] != '\0' && w.line->text[w.i + 1] != '\0') {
      ++w.i;
      return true;
    }
    LineRecord* next = w.line->next;
    while (next && next->next && next->text[0] == '\0') next = next->next;
    if (!next || !next->next) return false;
    w.line = next;
    w.i = 0;
    return true;
  }
  if (w.i > 0) {
    --w.i;
    return true;
  }
  LineRecord* prev = w.line->prev;
  while (prev && prev->prev && prev->text[0] == '\0') prev = prev->prev;
  if (!prev || !prev->prev) return false;
  w.line = prev;
  w.i = static_cast<long>(std::strlen(prev->text)) - 1;
  return true;
}

// Skips a quoted text on the line from the quote at w.i (forward to the next
// quote of its kind, backward to the previous one).
void skipQuote(Walk& w, bool forward) {
  char quote = w.line->text[w.i];
  const char* text = w.line->text;
  long length = static_cast<long>(std::strlen(text));
  for (long j = forward ? w.i + 1 : w.i - 1; j >= 0 && j < length; j += forward ? 1 : -1) {
    if (text[j] == quote) {
      w.i = j;
      return;
    }
  }
}

bool findBracket(Walk& w, char open, char close, bool forward) {
  int depth = 1;
  while (advance(w, forward)) {
    char c = w.line->text[w.i];
    if (c == '\'' || c == '"') {
      skipQuote(w, forward);
      continue;
    }
    if (c == open) ++depth;
    if (c == close && --depth == 0) return true;
  }
  return false;
}

// Comments: forward from "/*" to the "*" of its "*/", backward from "*/" to
// the "/" of its "/*", depth counted on pairs.
bool findComment(Walk& w, bool forward) {
  int depth = 1;
  while (advance(w, forward)) {
    const char* t = w.line->text;
    char c = t[w.i];
    char after = t[w.i + 1];
    char before = w.i > 0 ? t[w.i - 1] : '\0';
    if (forward) {
      if (c == '/' && after == '*')
        ++depth, advance(w, true);
      else if (c == '*' && after == '/' && --depth == 0)
        return true;
    } else {
      if (c == '/' && before == '*')
        ++depth, advance(w, false);
      else if (c == '/' && after == '*' && --depth == 0)
        return true;
    }
  }
  return false;
}

struct BracketKind {
  char open;
  char close;
  bool forward;
};

bool bracketKind(char c, BracketKind& kind) {
  static const BracketKind kinds[] = {{'(', ')', true},  {')', '(', false}, {'[', ']', true},
                                      {']', '[', false}, {'{', '}', true},  {'}', '{', false},
                                      {'<', '>', true},  {'>', '<', false}};
  for (const BracketKind& k : kinds) {
    if (k.open == c) {
      kind = k;
      return true;
    }
  }
  return false;
}

}  // namespace

bool isMarkerLine(const LineRecord* line) { return !line || !line->prev || !line->next; }

void markFileChanged(FileRecord* file) {
  if (file->changed != 2) file->changed = 1;
}

int cursorTextColumn() { return ed.cursorColumn - ed.textLeft + ed.currentFile->hScroll; }

void rememberPosition(LineRecord* line) {
  if (ed.positionRing) {
    ed.positionRing = ed.positionRing->next;
    ed.positionRing->buffer = ed.currentFile;
    ed.positionRing->lineNumber = ed.currentLine ? ed.currentLine->number : 1;
    ed.positionRing->savedColumn = static_cast<uint16_t>(ed.cursorColumn);
  }
  ed.currentLine = line;
}

void scrollColumns(const char* text) {
  int32_t& h = ed.currentFile->hScroll;
  long n = std::strtol(text + (text[0] == '+' || text[0] == '-'), nullptr, 10);
  if (text[0] == '+')
    h = static_cast<int32_t>(std::min<long>(h + n, INT32_MAX / 2));
  else if (text[0] == '-')
    h = static_cast<int32_t>(std::max<long>(h - n, 0));
  else
    h = static_cast<int32_t>(std::clamp<long>(n, 0, INT32_MAX / 2));
}

void placeCursorAt(LineRecord* line, FileRecord* file, int index) {
  (void)line;
  int32_t& h = file->hScroll;
  int column = index - h;
  if (column < 10 && h > 0) h = std::max(0, index - 10);
  if (index - h > ed.textColumns - 10) h = std::max(0, index - ed.textColumns + 10);
  ed.cursorColumn = std::clamp(ed.textLeft + index - h, ed.textLeft, ed.textLeft + ed.textColumns);
}

int clampRow(int row, LineRecord* line) {
  int before = 0;
  for (LineRecord* l = line ? line->prev : nullptr; l && before < ed.textRows; l = l->prev)
    ++before;
  row = std::min(row, ed.textTop + before);
  return std::clamp(row, ed.screenTop, ed.screenBottom);
}

// --- New line, split, join, delete -------------------------------------------

void newLine() {
  LineRecord* line = ed.currentLine;
  if (!line->next) return;
  if (line->flags & OPEN_READ_ONLY) {
    openNameUnderCursor();
    return;
  }
  FileRecord* file = ed.currentFile;
  int indent = newLineIndent();
  if (indent > ed.textColumns) {
    file->hScroll = indent - ed.textColumns;
    ed.cursorColumn = ed.textLeft + ed.textColumns;
  } else {
    file->hScroll = 0;
    ed.cursorColumn = ed.textLeft + indent;
  }
  Message message;
  LineRecord* added = insertAfter(line, "", message);
  if (!added) return showModal(message);
  renumberFrom(line, file);
  shiftPlaceMarks(ed.placeMarks, file, added->number, 1);
  markFileChanged(file);
  added->changes += 1;
  ed.currentLine = added;
  ++ed.cursorRow;
  if (ed.cursorRow > ed.textTop + ed.textRows) ed.cursorRow = ed.textTop + ed.textRows;
  showFailure(recordUndo(added, added, line, nullptr, file, LINES_INSERTED, 0, message), message);
  redrawAtCursor();
}

namespace {

// Gives `line` the text `text` as the first step of a command (chain 0,
// its old text recorded for undo); false after "out of memory".
bool changeLineText(LineRecord* line, FileRecord* file, const std::string& text) {
  Message message;
  LineRecord* snapshot = copyLine(message, line);
  if (!snapshot || !replaceLineText(line, text)) {
    freeLines(snapshot);
    showModal("out of memory");
    return false;
  }
  line->changes += 1;
  markFileChanged(file);
  showFailure(recordUndo(snapshot, nullptr, line, nullptr, file, LINE_CHANGED, 0, message),
              message);
  return true;
}

}  // namespace

void splitLine() {
  LineRecord* line = ed.currentLine;
  if (!lineEditable(line)) return;
  FileRecord* file = ed.currentFile;
  Message message;
  int indent = newLineIndent();
  if (indent >= ed.textColumns) indent = 0;
  size_t column = static_cast<size_t>(std::max(cursorTextColumn(), 0));
  std::string text = line->text;
  std::string rest;
  if (column < text.size()) {
    size_t from = text.find_first_not_of(' ', column);
    rest = from == std::string::npos ? "" : text.substr(from);
    text.resize(column);
  }
  std::string added = std::string(static_cast<size_t>(indent), ' ') + rest;
  if (!changeLineText(line, file, text)) return;
  LineRecord* next = insertAfter(line, added.c_str(), message);
  if (!next) return showModal(message);
  if ((line->mark == MARK_LINES || line->mark == MARK_RECT) && region.file == file &&
      region.last != line)
    next->mark = line->mark;
  next->changes += 1;
  renumberFrom(line, file);
  shiftPlaceMarks(ed.placeMarks, file, next->number, 1);
  showFailure(recordUndo(next, next, line, nullptr, file, LINES_INSERTED, 1, message), message);
  redrawAtCursor();
}

void joinLines() {
  LineRecord* line = ed.currentLine;
  LineRecord* next = line->next;
  if (!lineEditable(line) || !next || !next->next || !lineEditable(next)) return;
  FileRecord* file = ed.currentFile;
  Message message;
  std::string text(line->text, trimmedLength(line->text));
  text += ' ';
  text += next->text + leadingBlanks(next->text);
  if (!changeLineText(line, file, text)) return;
  regionBeforeUnlink(file, next, next);
  if (next->mark == MARK_LINES || next->mark == MARK_RECT) next->mark = MARK_NONE;
  LineRecord* following = next->next;
  line->next = following;
  following->prev = line;
  next->prev = next->next = nullptr;
  renumberFrom(line, file);
  shiftPlaceMarks(ed.placeMarks, file, line->number + 1, -1);
  showFailure(recordUndo(next, next, following, nullptr, file, LINES_DELETED, 1, message), message);
  redrawAtCursor();
}

void deleteLine() {
  LineRecord* line = ed.currentLine;
  if (isMarkerLine(line) || !lineEditable(line)) return;
  FileRecord* file = ed.currentFile;
  regionBeforeUnlink(file, line, line);
  if (line->mark == MARK_LINES || line->mark == MARK_RECT) line->mark = MARK_NONE;
  markFileChanged(file);
  LineRecord* following = line->next;
  following->prev = line->prev;
  line->prev->next = following;
  line->prev = line->next = nullptr;
  ed.currentLine = following;
  renumberFrom(following->prev, file);
  shiftPlaceMarks(ed.placeMarks, file, line->number + 1, -1);
  // The group of one multiplied command chains its deletions: recorded with
  // the counter as it stands, then the counter moves on.
  Message message;
  showFailure(
      recordUndo(line, line, following, nullptr, file, LINES_DELETED, ed.deleteGroup, message),
      message);
  ed.deleteGroup = ed.repeatCount == 0 ? 0 : ed.deleteGroup + 1;
  redrawAtCursor();
}

void restoreLine() {
  LineRecord* line = ed.currentLine;
  if (!lineEditable(line)) return;
  FileRecord* file = ed.currentFile;
  UndoRecord* saved = newestLineChange(file, line);
  if (!saved) return;
  Message message;
  LineRecord* snapshot = copyLine(message, line);
  if (!snapshot || !replaceLineText(line, saved->first->text)) {
    freeLines(snapshot);
    return showModal("out of memory");
  }
  line->changes += 1;
  markFileChanged(file);
  showFailure(recordUndo(snapshot, nullptr, line, nullptr, file, LINE_CHANGED, 0, message),
              message);
  redrawAtCursor();
}

bool bracketUnderCursor() {
  if (!ed.currentLine || !ed.currentFile) return false;
  int i = cursorTextColumn();
  const char* t = ed.currentLine->text;
  if (i < 0 || static_cast<size_t>(i) >= std::strlen(t)) return false;
  BracketKind kind;
  return bracketKind(t[i], kind) || (t[i] == '/' && t[i + 1] == '*') ||
         (t[i] == '*' && t[i + 1] == '/');
}

void matchBracket() {
  int i = cursorTextColumn();
  LineRecord* line = ed.currentLine;
  if (i < 0 || static_cast<size_t>(i) >= std::strlen(line->text) || isMarkerLine(line)) return;
  char c = line->text[i];
  Walk w{line, i};
  BracketKind kind;
  bool found;
  if (c == '/' && line->text[i + 1] == '*')
    found = findComment(w, true);
  else if (c == '*' && line->text[i + 1] == '/')
    found = findComment(w, false);
  else if (bracketKind(c, kind))
    found = findBracket(w, kind.open, kind.close, kind.forward);
  else
    return;
  if (!found) return;
  int32_t oldScroll = ed.currentFile->hScroll;
  if (w.line != line) {
    ed.cursorRow += w.line->number - line->number;
    ed.cursorRow = std::clamp(ed.cursorRow, ed.textTop, ed.textTop + ed.textRows);
    ed.currentLine = w.line;
  }
  placeCursorAt(w.line, ed.currentFile, static_cast<int>(w.i));
  if (w.line != line || oldScroll != ed.currentFile->hScroll) redrawAtCursor();
}

// --- Vertical movement ----------------------------------------------------------

void lineDown() {
  if (!ed.currentLine->next) return;
  ed.currentLine = ed.currentLine->next;
  if (ed.cursorRow < ed.textTop + ed.textRows)
    ++ed.cursorRow;
  else
    redrawWindow();
  showStatus();
}

void lineUp() {
  if (!ed.currentLine->prev) return;
  ed.currentLine = ed.currentLine->prev;
  if (ed.cursorRow > ed.textTop)
    --ed.cursorRow;
  else
    redrawWindow();
  showStatus();
}

void pageDown(int amount) {
  rememberPosition(stepped(ed.currentLine, amount));
  // The records below the current line, counted no further than a window.
  int after = 0;
  for (LineRecord* l = ed.currentLine->next; l && after < ed.textRows; l = l->next) ++after;
  if (after < ed.textRows) ed.cursorRow = ed.textTop + ed.textRows - after;
  redrawAtCursor();
}

void pageUp(int amount) {
  rememberPosition(stepped(ed.currentLine, -amount));
  if (!ed.currentLine->prev) ed.cursorRow = ed.textTop;
  redrawAtCursor();
}

void firstBufferLine() {
  LineRecord* top = ed.currentFile->lines;
  rememberPosition(top->next ? top->next : top);
  ed.cursorColumn = ed.textLeft;
  ed.cursorRow = ed.textTop;
  redrawAtCursor();
}

void lastBufferLine() {
  LineRecord* end = lastLine(ed.currentFile->lines);
  rememberPosition(end->prev && end->prev->prev ? end->prev : end);
  ed.cursorColumn = ed.textLeft;
  ed.cursorRow = ed.textTop + ed.textRows;
  redrawAtCursor();
}

void lineToTop() {
  ed.cursorRow = ed.textTop;
  redrawAtCursor();
}

void lineToBottom() {
  ed.cursorRow = ed.textTop + ed.textRows;
  redrawAtCursor();
}

// --- Horizontal movement ----------------------------------------------------

void scrollLeftAtEdge() {
  if (ed.currentFile->hScroll > 0) --ed.currentFile->hScroll;
  redrawAtCursor();
}

void scrollRightAtEdge() {
  scrollColumns("+1");
  redrawAtCursor();
}

void homeLine() {
  ed.currentFile->hScroll = 0;
  ed.cursorColumn = ed.textLeft;
  redrawAtCursor();
}

void endLine() {
  int e = static_cast<int>(trimmedLength(ed.currentLine->text));
  int32_t& h = ed.currentFile->hScroll;
  if (e <= ed.textColumns)
    h = 0;
  else if (e < h || e - h > ed.textColumns)
    h = e - ed.textColumns;
  ed.cursorColumn = ed.textLeft + e - h;
  redrawAtCursor();
}

void wordLeftScroll() {
  const char* t = ed.currentLine->text;
  int32_t& h = ed.currentFile->hScroll;
  long p = std::min<long>(h, static_cast<long>(std::strlen(t)));
  if (p == 0 && h == 0) return;
  while (p > 0 && isSeparator(t[p - 1])) --p;
  while (p > 0 && !isSeparator(t[p - 1])) --p;
  h = static_cast<int32_t>(p);
  ed.cursorColumn = ed.textLeft;
  redrawAtCursor();
}

void wordRightScroll() {
  const char* t = ed.currentLine->text;
  size_t length = std::strlen(t);
  size_t p = static_cast<size_t>(std::max(cursorTextColumn(), 0));
  if (p >= length) return;  // no word follows: the walk ends at the end of the text
  size_t start = p;
  while (p < length && !isSeparator(t[p])) ++p;
  while (p < length && isSeparator(t[p])) ++p;
  if (p >= length) return;
  ed.currentFile->hScroll += static_cast<int32_t>(p - start);
  redrawAtCursor();
}

void relativeMove(EditorKey key) {
  int n = keyLow(key);
  char kind = keyClass(key);
  if (kind == 'D' || kind == 'U') {
    // The line n numbers away, reached by stepping from the current one.
    LineRecord* target = stepped(ed.currentLine, kind == 'D' ? n : -n);
    rememberPosition(target);
    placeCursorAt(target, ed.currentFile, ed.currentFile->hScroll);
    redrawAtCursor();
    showStatus();
  } else if (kind == 'L' || kind == 'R') {
    std::string amount = (kind == 'L' ? "-" : "+") + std::to_string(n);
    scrollColumns(amount.c_str());
    redrawAtCursor();
    showStatus();
  } else if (kind == 'd') {
    int rows = std::min(n, ed.textTop + ed.textRows - ed.cursorRow);
    int moved = -stepLines(ed.currentLine, -rows);
    ed.cursorRow += moved;
    showStatus();
  } else if (kind == 'u') {
    int rows = std::min(n, ed.cursorRow - ed.textTop);
    int moved = stepLines(ed.currentLine, rows);
    ed.cursorRow -= moved;
    showStatus();
  }
}

}  // namespace kurvo
