// Line-level commands of the command loop.
#include "editor/line_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "editor/command_line.h"
#include "editor/display.h"
#include "editor/key_reader.h"
#include "editor/line_editor.h"
#include "editor/region.h"
#include "editor/state.h"
#include "editor/undo.h"
#include "text/settings.h"

namespace kurvo {

namespace {

// Only blanks count; a tab ends the indentation.
size_t leadingBlanks(const char* text) { return std::strspn(text, " "); }

// A text of blanks alone gives an empty view. The view points into the caller's text and must not
// outlive it.
std::string_view withoutTrailingBlanks(std::string_view text) {
  size_t last = text.find_last_not_of(' ');
  return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

// The indentation of a new line: the current line's with auto_indent, else
// the left margin.
int newLineIndent() {
  if (settingValue(&Settings::auto_indent))
    return static_cast<int>(leadingBlanks(editorState.currentLine->text));
  return std::max<int>(settingValue(&Settings::left_margin), 0);
}

}  // namespace

size_t trimmedLength(const char* text) { return withoutTrailingBlanks(text).size(); }

bool textChanged(const char* before, const char* after, const EditedSpan& changed) {
  // The kept ends are cut back so that they cannot overlap in the shorter text. For "aa" grown to
  // "aaa" with both ends given as 2, the prefix stays 2 and the suffix becomes 0, leaving ""
  // against "a": changed.
  size_t shorter = std::min(changed.oldLength, changed.newLength);
  size_t prefix = std::min(changed.prefix, shorter);
  size_t suffix = std::min(changed.suffix, shorter - prefix);
  std::string_view was(before + prefix, changed.oldLength - prefix - suffix);
  std::string_view now(after + prefix, changed.newLength - prefix - suffix);
  // Beside a kept end that holds more than blanks, the changed parts must be
  // the same; else they may differ in their trailing blanks.
  std::string_view keptEnd(after + changed.newLength - suffix, suffix);
  if (keptEnd.find_last_not_of(' ') != std::string_view::npos) return was != now;
  // "abc  " against "abc" with a prefix of 3 compares two blanks with nothing, which counts as
  // unchanged.
  return withoutTrailingBlanks(was) != withoutTrailingBlanks(now);
}

bool replaceLineText(LineRecord* line, const std::string& text) {
  // The copy is made before the old text is freed, so a failure leaves the line as it was.
  char* copy = allocText(text.c_str(), text.size());
  if (!copy) return false;
  freeText(line->text);
  line->text = copy;
  return true;
}

void showFailure(int status, const Message& message) {
  // Only a negative status is shown; zero and positive results pass silently.
  if (status < 0) showModal(message);
}

void redrawAtCursor() {
  editorState.cursorRow = clampRow(editorState.cursorRow, editorState.currentLine);
  redrawWindow();
  showStatus();
}

namespace {

// Inserts an empty line with `text` after `after`; null when memory runs out.
LineRecord* insertAfter(LineRecord* after, const char* text, Message& message) {
  // insertLine moves its cursor argument to the new record, which then takes over the flags of the
  // line above it.
  LineRecord* cursor = after;
  LineRecord* head = editorState.currentFile->lines;
  if (insertLine(cursor, head, text, message, true) != 0) return nullptr;
  cursor->flags = after->flags;
  return cursor;
}

// Steps `n` records forward (n > 0) or back along the list; returns the
// record reached.
LineRecord* stepped(LineRecord* from, int n) {
  LineRecord* line = from;
  // stepLines counts steps toward the start of the buffer as positive, hence the changed sign.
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
    // The first test covers an empty line, where reading the character at i + 1 would go past the
    // terminator.
    if (w.line->text[w.i] != '\0' && w.line->text[w.i + 1] != '\0') {
      ++w.i;
      return true;
    }
    // Empty lines are passed over because a position must stand on a character. The record without
    // a next is the end marker, and the walk stops before entering it.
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
  // Never negative, as the loop above has passed over the empty lines.
  w.i = static_cast<long>(std::strlen(prev->text)) - 1;
  return true;
}

// Skips a quoted text on the line from the quote at w.i (forward to the next
// quote of its kind, backward to the previous one).
void skipQuote(Walk& w, bool forward) {
  char quote = w.line->text[w.i];
  const char* text = w.line->text;
  long length = static_cast<long>(std::strlen(text));
  // Without a partner on the same line w.i stays on the quote, so a lone apostrophe hides nothing.
  // In "('a)')" the quote at 1 jumps to 4, the bracket at 3 is ignored and the match is at 5.
  for (long j = forward ? w.i + 1 : w.i - 1; j >= 0 && j < length; j += forward ? 1 : -1) {
    if (text[j] == quote) {
      w.i = j;
      return;
    }
  }
}

bool findBracket(Walk& w, char open, char close, bool forward) {
  // The bracket under the cursor is already counted. In "(a(b)c)" from index 0 the depth goes to 2
  // at index 2, to 1 at 4 and to 0 at 6. Walking backward the roles turn round: `open` is then the
  // closing bracket.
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
    // Within the text or on its terminator, since advance stops only on characters.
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

// `open` is the character under the cursor and `close` the partner looked for, so for ')' the pair
// is reversed and the walk goes backward.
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

// A buffer's list starts and ends with a marker record, known by its missing neighbour. A line
// that passes this test as text therefore has both prev and next, and the commands that unlink
// records rely on that.
bool isMarkerLine(const LineRecord* line) { return !line || !line->prev || !line->next; }

void markFileChanged(FileRecord* file) {
  // A value of 2 is kept and not lowered to 1.
  if (file->changed != 2) file->changed = 1;
}

int cursorTextColumn() {
  // With the cursor at column 15, the text starting at 5 and 20 columns scrolled off, the index is
  // 30. It can lie past the end of the text, so callers check it against the length.
  return editorState.cursorColumn - editorState.textLeft + editorState.currentFile->hScroll;
}

void rememberPosition(LineRecord* line) {
  if (editorState.positionRing) {
    // The ring steps on before it is written, so once it is full the oldest place is overwritten.
    // It saves the line and column being left, so callers must change cursorColumn only after this
    // call.
    editorState.positionRing = editorState.positionRing->next;
    editorState.positionRing->buffer = editorState.currentFile;
    editorState.positionRing->lineNumber =
        editorState.currentLine ? editorState.currentLine->number : 1;
    editorState.positionRing->savedColumn = static_cast<uint16_t>(editorState.cursorColumn);
  }
  editorState.currentLine = line;
}

void scrollColumns(const char* text) {
  int32_t& h = editorState.currentFile->hScroll;
  // The comparison adds 1 to the pointer when there is a sign, so n is the bare number. "+5" and
  // "-5" move from the present scroll and "5" sets it; with 3 columns scrolled, "-5" stops at 0.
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
  // Keeps ten columns of text in view beside the cursor. With 80 text columns and no scroll, index
  // 100 scrolls to 30 and puts the cursor 70 columns in; going back to index 35 then scrolls to
  // 25, with the cursor 10 columns in.
  if (column < 10 && h > 0) h = std::max(0, index - 10);
  if (index - h > editorState.textColumns - 10)
    h = std::max(0, index - editorState.textColumns + 10);
  editorState.cursorColumn = std::clamp(editorState.textLeft + index - h, editorState.textLeft,
                                        editorState.textLeft + editorState.textColumns);
}

int clampRow(int row, LineRecord* line) {
  int before = 0;
  // Counting stops at the window's height, so a long buffer costs no more than a short one. With
  // textTop 2 and three records before the line, the row can be 5 at most; a larger one would
  // leave rows above the first record.
  for (LineRecord* l = line ? line->prev : nullptr; l && before < editorState.textRows; l = l->prev)
    ++before;
  row = std::min(row, editorState.textTop + before);
  return std::clamp(row, editorState.screenTop, editorState.screenBottom);
}

// --- New line, split, join, delete -------------------------------------------

namespace {

// Adds an empty line below the current one and makes it current; the lines
// after it keep their numbers until the caller renumbers.  False when
// memory runs out (after the message).
bool addLineBelow(FileRecord* file) {
  LineRecord* line = editorState.currentLine;
  int indent = newLineIndent();
  // The indent only places the cursor, as the line is inserted empty. An indent of 90 in 80
  // columns scrolls by 10 and puts the cursor at the right edge.
  if (indent > editorState.textColumns) {
    file->hScroll = indent - editorState.textColumns;
    editorState.cursorColumn = editorState.textLeft + editorState.textColumns;
  } else {
    file->hScroll = 0;
    editorState.cursorColumn = editorState.textLeft + indent;
  }
  Message message;
  LineRecord* added = insertAfter(line, "", message);
  if (!added) {
    showModal(message);
    return false;
  }
  shiftPlaceMarks(editorState.placeMarks, file, added->number, 1);
  markFileChanged(file);
  added->changes += 1;
  editorState.currentLine = added;
  ++editorState.cursorRow;
  if (editorState.cursorRow > editorState.textTop + editorState.textRows)
    editorState.cursorRow = editorState.textTop + editorState.textRows;
  // If the undo record fails, the message is shown but the new line stays.
  showFailure(recordUndo(added, added, line, nullptr, file, LINES_INSERTED, 0, message), message);
  return true;
}

}  // namespace

// A multiplied Return adds all its lines here, renumbering once.
void newLine() {
  LineRecord* line = editorState.currentLine;
  // Nothing may be added below the end marker.
  if (!line->next) return;
  if (line->flags & OPEN_READ_ONLY) {
    openNameUnderCursor();
    return;
  }
  FileRecord* file = editorState.currentFile;
  // The line is added before a repetition is taken, so when memory runs out the rest of the count
  // is not used up here.
  while (addLineBelow(file) && takeRepetition({KEY_RETURN})) {
  }
  // Starts at the old line, whose number is still right.
  renumberFrom(line, file);
  redrawAtCursor();
}

namespace {

// Gives `line` the text `text` as the first step of a command (chain 0,
// its old text recorded for undo); false after "out of memory".
bool changeLineText(LineRecord* line, FileRecord* file, const std::string& text) {
  Message message;
  // The copy keeps the old text for the undo record, while the line itself stays linked in the
  // buffer, so pointers to it remain valid.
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

// Two text lines joined: one blank between them, the second's indent gone.
std::string joinedText(const LineRecord* line, const LineRecord* next) {
  // "ab  " and "   cd" give "ab cd".
  std::string text(line->text, trimmedLength(line->text));
  text += ' ';
  text += next->text + leadingBlanks(next->text);
  return text;
}

// Two lines of a binary buffer joined: their bytes, one after the other.
std::string joinedBytes(const LineRecord* line, const LineRecord* next, uint8_t openFlags) {
  // Both lines are decoded and their bytes encoded again as one, so the result has the form of a
  // single line.
  if (openFlags & OPEN_ALT_REP)
    return bytesToAltRep(altRepToBytes(line->text) + altRepToBytes(next->text));
  std::string bytes = hexToBytes(line->text) + hexToBytes(next->text);
  return bytesToHex(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

}  // namespace

void splitLine() {
  LineRecord* line = editorState.currentLine;
  if (!lineEditable(line)) return;
  FileRecord* file = editorState.currentFile;
  Message message;
  // Taken before the text is cut, because with auto_indent it comes from the line being split.
  int indent = newLineIndent();
  if (indent >= editorState.textColumns) indent = 0;
  size_t column = static_cast<size_t>(std::max(cursorTextColumn(), 0));
  std::string text = line->text;
  std::string rest;
  // "  ab cd" split at index 4 with auto_indent gives "  ab" and "  cd": the blanks at the split
  // are dropped and the indent is put in front. With the cursor past the end the line keeps its
  // text and the new one holds only the indent.
  if (column < text.size()) {
    size_t from = text.find_first_not_of(' ', column);
    rest = from == std::string::npos ? "" : text.substr(from);
    text.resize(column);
  }
  std::string added = std::string(static_cast<size_t>(indent), ' ') + rest;
  if (!changeLineText(line, file, text)) return;
  LineRecord* next = insertAfter(line, added.c_str(), message);
  if (!next) return showModal(message);
  // A split inside a marked region keeps both halves marked. When the line is the region's last,
  // the new line stays outside.
  if ((line->mark == MARK_LINES || line->mark == MARK_RECT) && regionState.file == file &&
      regionState.last != line)
    next->mark = line->mark;
  next->changes += 1;
  renumberFrom(line, file);
  shiftPlaceMarks(editorState.placeMarks, file, next->number, 1);
  // Chain 1 ties the insertion to the text change recorded with chain 0, so the two steps belong
  // to one command.
  showFailure(recordUndo(next, next, line, nullptr, file, LINES_INSERTED, 1, message), message);
  redrawAtCursor();
}

void joinLines() {
  LineRecord* line = editorState.currentLine;
  LineRecord* next = line->next;
  // The line after the current one must be text, not the end marker.
  if (!lineEditable(line) || !next || !next->next || !lineEditable(next)) return;
  FileRecord* file = editorState.currentFile;
  Message message;
  std::string text = file->openFlags & OPEN_BINARY ? joinedBytes(line, next, file->openFlags)
                                                   : joinedText(line, next);
  if (!changeLineText(line, file, text)) return;
  // Must run while the line is still linked, before its neighbours are joined below.
  regionBeforeUnlink(file, next, next);
  if (next->mark == MARK_LINES || next->mark == MARK_RECT) next->mark = MARK_NONE;
  LineRecord* following = next->next;
  line->next = following;
  following->prev = line;
  // Cut loose from its neighbours, since the record now goes to the undo list and must not lead
  // back into the buffer.
  next->prev = next->next = nullptr;
  renumberFrom(line, file);
  shiftPlaceMarks(editorState.placeMarks, file, line->number + 1, -1);
  showFailure(recordUndo(next, next, following, nullptr, file, LINES_DELETED, 1, message), message);
  redrawAtCursor();
}

namespace {

bool lineDeletable(const LineRecord* line) { return !isMarkerLine(line) && lineEditable(line); }

// Unlinks the current line into an undo record; the following line becomes
// current with the number the line had, the lines after it keep theirs until
// the caller renumbers.
void unlinkCurrentLine(FileRecord* file) {
  // Must not be a marker: both neighbours are used below without a test. deleteLine checks this
  // before each call.
  LineRecord* line = editorState.currentLine;
  regionBeforeUnlink(file, line, line);
  if (line->mark == MARK_LINES || line->mark == MARK_RECT) line->mark = MARK_NONE;
  markFileChanged(file);
  LineRecord* following = line->next;
  following->prev = line->prev;
  line->prev->next = following;
  line->prev = line->next = nullptr;
  editorState.currentLine = following;
  // Gives the next pass of a multiplied delete a correct number to work with, although the lines
  // further down are not renumbered yet.
  following->number = line->number;
  shiftPlaceMarks(editorState.placeMarks, file, line->number + 1, -1);
  // The group of one multiplied command chains its deletions: recorded with
  // the counter as it stands, then the counter moves on.
  Message message;
  showFailure(recordUndo(line, line, following, nullptr, file, LINES_DELETED,
                         editorState.deleteGroup, message),
              message);
  // With a count of 3 the deletions are recorded as 0, 1 and 2. The last repetition has set
  // repeatCount to 0, so the group starts again at 0 for the next command.
  editorState.deleteGroup = editorState.repeatCount == 0 ? 0 : editorState.deleteGroup + 1;
}

}  // namespace

// A multiplied Delete Line deletes all its lines here, renumbering once.
void deleteLine() {
  LineRecord* line = editorState.currentLine;
  if (!lineDeletable(line)) return;
  FileRecord* file = editorState.currentFile;
  // This record stays linked through all the deletions, so renumbering can start from it.
  LineRecord* before = line->prev;
  // The next line is tested before a repetition is taken, so reaching the end marker or a
  // protected line does not use one up.
  do unlinkCurrentLine(file);
  while (lineDeletable(editorState.currentLine) && takeRepetition({KEY_CTRL_BACK, ctrlKey('X')}));
  renumberFrom(before, file);
  redrawAtCursor();
}

void restoreLine() {
  LineRecord* line = editorState.currentLine;
  if (!lineEditable(line)) return;
  FileRecord* file = editorState.currentFile;
  UndoRecord* saved = newestLineChange(file, line);
  if (!saved) return;
  Message message;
  // The text being replaced is recorded in its turn, so a restore can itself be undone.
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
  if (!editorState.currentLine || !editorState.currentFile) return false;
  int i = cursorTextColumn();
  const char* t = editorState.currentLine->text;
  // The index must be on a character, which also keeps the reads of t[i + 1] below within the
  // terminator.
  if (i < 0 || static_cast<size_t>(i) >= std::strlen(t)) return false;
  BracketKind kind;
  return bracketKind(t[i], kind) || (t[i] == '/' && t[i + 1] == '*') ||
         (t[i] == '*' && t[i + 1] == '/');
}

void matchBracket() {
  int i = cursorTextColumn();
  LineRecord* line = editorState.currentLine;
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
  int32_t oldScroll = editorState.currentFile->hScroll;
  if (w.line != line) {
    editorState.cursorRow += w.line->number - line->number;
    editorState.cursorRow = std::clamp(editorState.cursorRow, editorState.textTop,
                                       editorState.textTop + editorState.textRows);
    editorState.currentLine = w.line;
  }
  placeCursorAt(w.line, editorState.currentFile, static_cast<int>(w.i));
  // A match on the same line without a change of scroll moves only the cursor, so nothing is
  // redrawn.
  if (w.line != line || oldScroll != editorState.currentFile->hScroll) redrawAtCursor();
}

// --- Vertical movement ----------------------------------------------------------

void lineDown() {
  if (!editorState.currentLine->next) return;
  editorState.currentLine = editorState.currentLine->next;
  // The text rows run from textTop to textTop + textRows inclusive. Above the last one only the
  // cursor moves; on it the row stays and the window's contents shift, which needs the redraw.
  if (editorState.cursorRow < editorState.textTop + editorState.textRows)
    ++editorState.cursorRow;
  else
    redrawWindow();
  showStatus();
}

void lineUp() {
  if (!editorState.currentLine->prev) return;
  editorState.currentLine = editorState.currentLine->prev;
  if (editorState.cursorRow > editorState.textTop)
    --editorState.cursorRow;
  else
    redrawWindow();
  showStatus();
}

void pageDown(int amount) {
  rememberPosition(stepped(editorState.currentLine, amount));
  // The records below the current line, counted no further than a window.
  int after = 0;
  for (LineRecord* l = editorState.currentLine->next; l && after < editorState.textRows;
       l = l->next)
    ++after;
  // Near the end the cursor moves down so that the last record stands on the bottom row. With
  // textTop 1, textRows 20 and five records below, it goes to row 16, and 16 + 5 is the bottom row
  // 21.
  if (after < editorState.textRows)
    editorState.cursorRow = editorState.textTop + editorState.textRows - after;
  redrawAtCursor();
}

void pageUp(int amount) {
  rememberPosition(stepped(editorState.currentLine, -amount));
  // Nothing lies above the start marker, so it belongs on the first row.
  if (!editorState.currentLine->prev) editorState.cursorRow = editorState.textTop;
  redrawAtCursor();
}

void firstBufferLine() {
  LineRecord* top = editorState.currentFile->lines;
  // The first text line follows the start marker; a list of one record has only that record to go
  // to.
  rememberPosition(top->next ? top->next : top);
  editorState.cursorColumn = editorState.textLeft;
  editorState.cursorRow = editorState.textTop;
  redrawAtCursor();
}

void lastBufferLine() {
  LineRecord* end = lastLine(editorState.currentFile->lines);
  // In a buffer without text the record before the end is the start marker, so the cursor goes to
  // the end marker instead.
  rememberPosition(end->prev && end->prev->prev ? end->prev : end);
  editorState.cursorColumn = editorState.textLeft;
  editorState.cursorRow = editorState.textTop + editorState.textRows;
  redrawAtCursor();
}

void lineToTop() {
  editorState.cursorRow = editorState.textTop;
  redrawAtCursor();
}

void lineToBottom() {
  editorState.cursorRow = editorState.textTop + editorState.textRows;
  redrawAtCursor();
}

// --- Horizontal movement ----------------------------------------------------

void scrollLeftAtEdge() {
  if (editorState.currentFile->hScroll > 0) --editorState.currentFile->hScroll;
  redrawAtCursor();
}

void scrollRightAtEdge() {
  // scrollColumns also applies the upper limit.
  scrollColumns("+1");
  redrawAtCursor();
}

void homeLine() {
  editorState.currentFile->hScroll = 0;
  editorState.cursorColumn = editorState.textLeft;
  redrawAtCursor();
}

void endLine() {
  int e = static_cast<int>(trimmedLength(editorState.currentLine->text));
  int32_t& h = editorState.currentFile->hScroll;
  // Scrolls only when the end is out of view. In 80 columns an end at 100 with no scroll gives a
  // scroll of 20 and the cursor at the right edge; with 50 already scrolled off that is kept and
  // the cursor stands 50 columns in.
  if (e <= editorState.textColumns)
    h = 0;
  else if (e < h || e - h > editorState.textColumns)
    h = e - editorState.textColumns;
  editorState.cursorColumn = editorState.textLeft + e - h;
  redrawAtCursor();
}

void wordLeftScroll() {
  const char* t = editorState.currentLine->text;
  int32_t& h = editorState.currentFile->hScroll;
  // The scroll may lie beyond a short text, so the walk starts no later than its end. With "foo
  // bar baz" scrolled to 8, it passes the blank, then "bar", and the scroll becomes 4, the start
  // of that word.
  long p = std::min<long>(h, static_cast<long>(std::strlen(t)));
  if (p == 0 && h == 0) return;
  while (p > 0 && isSeparator(t[p - 1])) --p;
  while (p > 0 && !isSeparator(t[p - 1])) --p;
  h = static_cast<int32_t>(p);
  editorState.cursorColumn = editorState.textLeft;
  redrawAtCursor();
}

void wordRightScroll() {
  const char* t = editorState.currentLine->text;
  size_t length = std::strlen(t);
  size_t p = static_cast<size_t>(std::max(cursorTextColumn(), 0));
  if (p >= length) return;  // no word follows: the walk ends at the end of the text
  size_t start = p;
  while (p < length && !isSeparator(t[p])) ++p;
  while (p < length && isSeparator(t[p])) ++p;
  if (p >= length) return;
  // The cursor keeps its screen column and the text moves beneath it. From index 1 of "foo bar"
  // the next word starts at 4, so the scroll grows by 3.
  editorState.currentFile->hScroll += static_cast<int32_t>(p - start);
  redrawAtCursor();
}

void relativeMove(EditorKey key) {
  int n = keyLow(key);
  char kind = keyClass(key);
  if (kind == 'D' || kind == 'U') {
    // The line n numbers away, reached by stepping from the current one.
    LineRecord* target = stepped(editorState.currentLine, kind == 'D' ? n : -n);
    rememberPosition(target);
    placeCursorAt(target, editorState.currentFile, editorState.currentFile->hScroll);
    redrawAtCursor();
    showStatus();
  } else if (kind == 'L' || kind == 'R') {
    std::string amount = (kind == 'L' ? "-" : "+") + std::to_string(n);
    scrollColumns(amount.c_str());
    redrawAtCursor();
    showStatus();
  } else if (kind == 'd') {
    // 'd' and 'u' stay inside the window, so no redraw is needed. From row 18 with the bottom at
    // 21, a 9 is cut to 3 rows; if only two records follow, stepLines reports two and the cursor
    // stops at row 20.
    int rows = std::min(n, editorState.textTop + editorState.textRows - editorState.cursorRow);
    int moved = -stepLines(editorState.currentLine, -rows);
    editorState.cursorRow += moved;
    showStatus();
  } else if (kind == 'u') {
    int rows = std::min(n, editorState.cursorRow - editorState.textTop);
    int moved = stepLines(editorState.currentLine, rows);
    editorState.cursorRow -= moved;
    showStatus();
  }
}

}  // namespace kurvo
