// Region commands.  Every command checks all that could refuse it before it
// changes anything, so that a refused command leaves the buffer as it was.
#include "editor/region_commands.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/display.h"
#include "editor/key_reader.h"
#include "editor/line_commands.h"
#include "editor/line_editor.h"
#include "editor/region.h"
#include "editor/state.h"
#include "editor/undo.h"
#include "text/decimal.h"
#include "text/settings.h"

namespace kurvo {

namespace {

// An inclusive run of linked lines, one line long when both ends are the same. Code that counts or
// compares spans goes by the line numbers, so these must be up to date at that moment.
struct Span {
  LineRecord* first;
  LineRecord* last;
};

bool isTop(const LineRecord* line) { return !line->prev; }
bool isEnd(const LineRecord* line) { return !line->next; }

size_t blanksAtStart(const char* text) {
  size_t n = 0;
  while (text[n] == ' ') ++n;
  return n;
}

// Stops at `last`, or at the end of the list if `last` does not follow `first`. So the two ends
// must be in order, or every line down to the end of the buffer gets the mark.
void setMarks(LineRecord* first, LineRecord* last, uint8_t mark) {
  for (LineRecord* l = first; l; l = l->next) {
    l->mark = mark;
    if (l == last) break;
  }
}

int32_t spanCount(const Span& span) { return span.last->number - span.first->number + 1; }

// Refuses a target (or source) buffer that cannot be changed.
bool refusedBuffer(const FileRecord* file, const LineRecord* line) {
  if (file->unfoldedLines) {
    showModal("expand before marking");
    return true;
  }
  // The read-only bit is looked for in the buffer's flags and in those of the line itself, as a
  // single line can be protected in a buffer that is otherwise writable.
  if ((file->openFlags & (OPEN_READ_ONLY | OPEN_PARTIAL)) || (line->flags & OPEN_READ_ONLY)) {
    showModal("read only");
    return true;
  }
  return false;
}

bool refusedTarget() { return refusedBuffer(editorState.currentFile, editorState.currentLine); }
// Reads the region's first line, so callers make sure beforehand that a region exists.
bool refusedSource() { return refusedBuffer(regionState.file, regionState.first); }

// True only once both corners are marked. After the first marking the state is 1, and copy, move,
// delete, overlay, fill and shift all leave such a half-marked rectangle as it is.
bool isRectangle() { return regionState.rectMarkState == 2; }

// For marked lines it is enough that the current line is among them. For a rectangle the cursor's
// column must also lie between its edges, so a position beside it on the same lines is allowed.
bool overlaps() {
  if (regionState.file != editorState.currentFile || !regionState.first) return false;
  int32_t n = editorState.currentLine->number;
  if (n < regionState.first->number || n > regionState.last->number) return false;
  if (!regionState.rectMarkState) return true;
  int c = cursorTextColumn();
  return c >= regionState.file->rectLeft && c <= regionState.file->rectRight;
}

// Whether a rectangle placed at the cursor would cover cells of the
// rectangle itself: written there, its own text would be cut apart.
bool rectTargetOverlaps() {
  if (!isRectangle() || regionState.file != editorState.currentFile) return false;
  int64_t top = editorState.currentLine->number;
  int64_t height = regionState.last->number - regionState.first->number + 1;
  int64_t left = cursorTextColumn();
  const FileRecord* f = regionState.file;
  return top <= regionState.last->number && top + height - 1 >= regionState.first->number &&
         left <= f->rectRight && left + (f->rectRight - f->rectLeft) >= f->rectLeft;
}

// --- Marking -------------------------------------------------------------------

// The lines of a marking step: the first and the last line follow the
// current line as the state says.
void placeSpan(int& state, uint8_t mark) {
  // `state` is the region's own field for the kind being marked and goes from 0 to 1 to 2. The
  // first step makes a region of one line, the second sets the other end, and later steps move one
  // end.
  LineRecord* line = editorState.currentLine;
  if (state == 0) {
    regionState.first = regionState.last = line;
    regionState.file = editorState.currentFile;
  } else {
    // The old marks go before the ends move; a line that drops out of the region would otherwise
    // stay marked.
    setMarks(regionState.first, regionState.last, MARK_NONE);
    if (state == 1) {
      if (line->number < regionState.first->number)
        regionState.first = line;
      else
        regionState.last = line;
    } else if (line->number > regionState.last->number) {
      regionState.last = line;
    } else {
      regionState.first = line;
    }
  }
  setMarks(regionState.first, regionState.last, mark);
  state = std::min(state + 1, 2);
  // Tells saveBlockForMove that the region is a new one, so that the next rectangle move starts
  // its own undo series.
  regionState.markChanged = true;
}

// Line marks and rectangle marks exclude each other, and a region stays within one buffer. Each
// caller therefore passes the state of the other kind first and its own second.
bool markingRefused(int otherState, int ownState) {
  if (otherState || (ownState && regionState.file != editorState.currentFile)) {
    showModal("already marked");
    return true;
  }
  if (isMarkerLine(editorState.currentLine)) {
    showModal("file limits cannot be marked");
    return true;
  }
  if (editorState.currentFile->unfoldedLines) {
    showModal("expand before marking");
    return true;
  }
  return false;
}

void markLines() {
  if (markingRefused(regionState.rectMarkState, regionState.lineMarkState)) return;
  placeSpan(regionState.lineMarkState, MARK_LINES);
  redrawAtCursor();
}

// `state` is the value from before this marking step. The first step makes both edges the cursor
// column and the second puts the two columns in order, so that the left edge is not greater than
// the right one.
void placeColumns(FileRecord* file, int state, int c) {
  int32_t& left = file->rectLeft;
  int32_t& right = file->rectRight;
  if (state == 0) {
    left = right = c;
  } else if (state == 1) {
    int32_t first = left;
    left = std::min(first, c);
    right = std::max(first, c);
  } else if (c < left) {
    left = c;
  } else if (c > right) {
    // Inside the rectangle the nearer edge moves, and a tie goes to the right edge. With columns
    // 10 to 20, column 13 makes it 13 to 20, while column 15 makes it 10 to 15.
    right = c;
  } else if (c - left < right - c) {
    left = c;
  } else {
    right = c;
  }
}

void markRectangle() {
  if (markingRefused(regionState.lineMarkState, regionState.rectMarkState)) return;
  // Kept because placeSpan raises the state, while placeColumns has to know which step this was.
  int state = regionState.rectMarkState;
  placeSpan(regionState.rectMarkState, MARK_RECT);
  // Comes after placeSpan, which sets the region's buffer on the first marking.
  regionState.file->markKind = 2;
  // The column is held at 0 or above, since the edges are later converted to unsigned text
  // positions.
  placeColumns(regionState.file, state, std::max(cursorTextColumn(), 0));
  redrawAtCursor();
}

void unmark() {
  if (!regionState.lineMarkState && !regionState.rectMarkState) return;
  clearRegion();
  regionState.markChanged = false;
  redrawAtCursor();
}

// --- Lines ---------------------------------------------------------------------

// Links the list `copies` (a detached run) after `after`.
Span linkAfter(LineRecord* after, LineRecord* copies, FileRecord* file) {
  // `after` must have a successor, as that line is relinked too; the callers keep the end marker
  // out. The links are complete before renumberFrom walks on from `after`.
  LineRecord* last = lastLine(copies);
  last->next = after->next;
  after->next->prev = last;
  after->next = copies;
  copies->prev = after;
  int32_t n = countLines(copies);
  int32_t from = after->number + 1;
  renumberFrom(after, file);
  shiftPlaceMarks(editorState.placeMarks, file, from, n);
  return {copies, last};
}

// A negative `delta` removes blanks only, and no more than the line starts with: -4 on a line with
// two leading blanks removes two and leaves the text whole.
void reindent(LineRecord* line, long delta) {
  std::string text = line->text;
  if (delta > 0) {
    text.insert(0, static_cast<size_t>(delta), ' ');
  } else {
    text.erase(0, std::min(static_cast<size_t>(-delta), blanksAtStart(line->text)));
  }
  replaceLineText(line, text);
}

// Copies the region's lines after the current line; the copies, or a null
// first line when memory ran out.
Span copyLinesAfter() {
  Message message;
  LineRecord* copies = copyLines(message, regionState.first, regionState.last);
  if (!copies) {
    showModal("not enough memory");
    return {nullptr, nullptr};
  }
  // One shift for all copies, taken from the first line, so that the lines keep their indentation
  // relative to each other. With 4 blanks before the current line and 2 before the region's first,
  // each copy gets 2 more.
  long delta = 0;
  if (settingValue(&Settings::copy_indent))
    delta = static_cast<long>(blanksAtStart(editorState.currentLine->text)) -
            static_cast<long>(blanksAtStart(regionState.first->text));
  for (LineRecord* l = copies; l; l = l->next) {
    // The copies belong to the target buffer and take the flags of the line they follow. The
    // callers have already refused a read-only current line, so the copies are not read-only
    // either.
    l->flags = editorState.currentLine->flags;
    l->mark = MARK_NONE;
    l->changes = 1;
    if (delta) reindent(l, delta);
  }
  // Until here only the detached copies were touched, so running out of memory above leaves the
  // buffer unchanged.
  return linkAfter(editorState.currentLine, copies, editorState.currentFile);
}

// Unlinks the lines of `span` from `file`; the line that followed them.
LineRecord* unlinkLines(FileRecord* file, const Span& span) {
  // Taken before the renumbering below. The span needs a line on either side, which holds because
  // the file limits can be neither marked nor reflowed.
  int32_t n = spanCount(span);
  if (file != editorState.currentFile) {
    if (span.last->number < file->lineNumber)
      file->lineNumber -= n;
    else if (span.first->number <= file->lineNumber)
      file->lineNumber = span.first->number;
  }
  // The first number below the gap, read while the old numbers still stand; place marks from there
  // on move up by `n`.
  int32_t from = span.last->number + 1;
  LineRecord* before = span.first->prev;
  LineRecord* after = span.last->next;
  before->next = after;
  after->prev = before;
  // The span becomes a closed list of its own. It is not freed here: the callers pass it on to the
  // undo record.
  span.first->prev = nullptr;
  span.last->next = nullptr;
  renumberFrom(before, file);
  shiftPlaceMarks(editorState.placeMarks, file, from, -n);
  return after;
}

// Passes one change on to the undo history and shows a failure. Nothing is returned, so the
// callers carry on and the change itself stands. Changes that belong together are given successive
// chain numbers, as in reflow with 0 for the removal and 1 for the insertion.
void record(const Span& span, LineRecord* third, LineRecord* count, FileRecord* file, int kind,
            int chain) {
  Message message;
  showFailure(recordUndo(span.first, span.last, third, count, file, kind, chain, message), message);
}

void deleteLineRegion() {
  // Buffer, span and cursor test are all taken first, because clearRegion forgets the region and
  // unlinking changes the numbers.
  FileRecord* file = regionState.file;
  Span span{regionState.first, regionState.last};
  bool cursorInside = file == editorState.currentFile &&
                      editorState.currentLine->number >= span.first->number &&
                      editorState.currentLine->number <= span.last->number;
  clearRegion();
  LineRecord* after = unlinkLines(file, span);
  // The current line must not stay on an unlinked line. The line after the span exists in any
  // case, if only as the end marker.
  if (cursorInside) editorState.currentLine = after;
  markFileChanged(file);
  record(span, after, nullptr, file, LINES_DELETED, 0);
}

// Inserts copies at the target and only then takes the originals out, so a failure to copy leaves
// both buffers as they were. The copies end up as the marked region, ready to be moved again.
void moveLineRegion() {
  FileRecord* source = regionState.file;
  // Held by pointer, so these stay the right lines even when copies inserted above them change
  // their numbers.
  Span original{regionState.first, regionState.last};
  Span copies = copyLinesAfter();
  if (!copies.first) return;
  markFileChanged(editorState.currentFile);
  markFileChanged(source);
  bool sameBuffer = source == editorState.currentFile;
  record(copies, copies.first->prev, nullptr, editorState.currentFile, LINES_INSERTED, -1);
  // Clears the marks on the originals while they are still linked; the region is set anew on the
  // copies below.
  clearRegion();
  LineRecord* after = unlinkLines(source, original);
  // A move between buffers is one step in each of them.
  record(original, after, nullptr, source, LINES_DELETED, sameBuffer ? -2 : -1);
  regionState.first = copies.first;
  regionState.last = copies.last;
  regionState.file = editorState.currentFile;
  regionState.lineMarkState = 2;
  setMarks(copies.first, copies.last, MARK_LINES);
}

// --- Rectangles ----------------------------------------------------------------

int32_t rectWidth() { return regionState.file->rectRight - regionState.file->rectLeft + 1; }

// One string per region line, each exactly as wide as the rectangle. Short lines are filled with
// blanks: columns 3 to 6 of "abcde" give "de" and two blanks. The texts are copies, so callers may
// rewrite the lines afterwards.
std::vector<std::string> rectTexts() {
  std::vector<std::string> texts;
  for (LineRecord* l = regionState.first; l; l = l->next) {
    std::string text = l->text;
    size_t left = static_cast<size_t>(regionState.file->rectLeft);
    std::string part = left < text.size() ? text.substr(left, rectWidth()) : std::string();
    part.resize(static_cast<size_t>(rectWidth()), ' ');
    texts.push_back(part);
    if (l == regionState.last) break;
  }
  return texts;
}

// A rectangle is written into the current line itself, so neither file limit will do as a target.
// Copied lines go after the current line and may therefore follow the top marker.
bool targetOnMarkers() {
  if (isEnd(editorState.currentLine)) {
    showModal("cannot position past end");
    return true;
  }
  if (isTop(editorState.currentLine)) {
    showModal("cannot overwrite top of file marker");
    return true;
  }
  return false;
}

// The target lines from the current line, as many as the region has; empty
// lines are added before the end marker when the buffer ends too early
// (recorded as one insertion, chain 0).  Sets `chain` to the next number.
Span placeTarget(int32_t n, int& chain) {
  LineRecord* line = editorState.currentLine;
  LineRecord* last = line;
  // Stops at the last line before the end marker. It looks at the line after the current one, so
  // the callers must have ruled out the end marker as the current line.
  for (int32_t i = 1; i < n && !isEnd(last->next); ++i) last = last->next;
  int32_t missing = n - (last->number - line->number + 1);
  chain = 0;
  if (missing > 0) {
    Message message;
    LineRecord* head = nullptr;
    LineRecord* cursor = nullptr;
    for (int32_t i = 0; i < missing; ++i)
      if (insertLine(cursor, head, "", message, true) != 0) {
        freeLines(head);
        return {nullptr, nullptr};
      }
    for (LineRecord* l = head; l; l = l->next) l->flags = last->flags, l->changes = 1;
    Span added = linkAfter(last, head, editorState.currentFile);
    record(added, added.first->prev, nullptr, editorState.currentFile, LINES_INSERTED, chain++);
    last = added.last;
  }
  return {line, last};
}

// Saves copies of the target lines for the undo record; false when memory
// runs out.
LineRecord* savedCopies(const Span& span) {
  // Must be called before the lines are rewritten, as their text is replaced in place. The caller
  // owns the copies until they are recorded.
  Message message;
  LineRecord* copies = copyLines(message, span.first, span.last);
  if (!copies) showModal("out of memory");
  return copies;
}

// Only ever lengthens: a text that already reaches `column` comes back whole.
std::string paddedTo(const char* text, size_t column) {
  std::string s = text;
  if (s.size() < column) s.resize(column, ' ');
  return s;
}

// Writes the rectangle's texts into the target from column `c`: inserted or
// written over.
void writeRect(const Span& target, const std::vector<std::string>& texts, size_t c, bool insert) {
  size_t i = 0;
  for (LineRecord* l = target.first; l && i < texts.size(); l = l->next, ++i) {
    // After the padding the text has at least `c` characters, so `s.size() - c` below cannot wrap
    // round. With "XY" at column 2, "abcdef" becomes "abXYcdef" when inserted and "abXYef" when
    // written over; "abc" written over grows to "abXY".
    std::string s = paddedTo(l->text, c);
    if (insert)
      s.insert(c, texts[i]);
    else
      s.replace(c, std::min(texts[i].size(), s.size() - c), texts[i]);
    replaceLineText(l, s);
    l->changes += 1;
    if (l == target.last) break;
  }
}

// The changed lines stay in the buffer, and the record gets their old contents as a list given by
// its two ends. `saved` must therefore hold at least one line.
void recordBlock(const Span& span, LineRecord* saved, FileRecord* file, int chain) {
  record(span, saved, lastLine(saved), file, BLOCK_CHANGED, chain);
}

// The rectangle's lines become `target` with its columns from `c`.
void moveRectTo(const Span& target, int32_t c) {
  // Read before clearRegion and before the edges change, since rectWidth works from the region's
  // current state. Width 3 at column 4 gives columns 4 to 6.
  int32_t width = rectWidth();
  clearRegion();
  regionState.first = target.first;
  regionState.last = target.last;
  regionState.file = editorState.currentFile;
  regionState.rectMarkState = 2;
  regionState.file->markKind = 2;
  regionState.file->rectLeft = c;
  regionState.file->rectRight = c + width - 1;
  setMarks(target.first, target.last, MARK_RECT);
}

bool sharesLines(const Span& target) {
  return regionState.file == editorState.currentFile &&
         target.first->number <= regionState.last->number &&
         target.last->number >= regionState.first->number;
}

// Copy (insert) or overlay (overwrite) the rectangle at the cursor.
void placeRect(bool insert) {
  if (targetOnMarkers()) return;
  // The texts are read in full before the first write, so an overlay that reaches into its own
  // source still places the old cells.
  std::vector<std::string> texts = rectTexts();
  int32_t c = std::max(cursorTextColumn(), 0);
  int chain = 0;
  // Lines added at the end of the buffer take chain number 0 and leave 1 for the block record;
  // without them the block record itself is 0.
  Span target = placeTarget(static_cast<int32_t>(texts.size()), chain);
  if (!target.first) return showModal("out of memory");
  LineRecord* saved = savedCopies(target);
  if (!saved) return;
  writeRect(target, texts, static_cast<size_t>(c), insert);
  recordBlock(target, saved, editorState.currentFile, chain);
  markFileChanged(editorState.currentFile);
  // An overlay takes the marks along to the target, while a copy leaves the region on its source.
  if (!insert) return moveRectTo(target, c);
  if (sharesLines(target) && c < regionState.file->rectLeft) {
    regionState.file->rectLeft += rectWidth();
    regionState.file->rectRight += rectWidth();
  }
}

void deleteRect() {
  Span span{regionState.first, regionState.last};
  LineRecord* saved = savedCopies(span);
  if (!saved) return;
  size_t left = static_cast<size_t>(regionState.file->rectLeft);
  for (LineRecord* l = span.first; l; l = l->next) {
    std::string s = l->text;
    // Lines that end before the rectangle have nothing to lose and keep their change count. On
    // longer ones the erase stops at the end of the text.
    if (s.size() > left) {
      s.erase(left, static_cast<size_t>(rectWidth()));
      replaceLineText(l, s);
      l->changes += 1;
    }
    if (l == span.last) break;
  }
  // Kept for the calls below, as clearRegion forgets which buffer the region was in.
  FileRecord* file = regionState.file;
  recordBlock(span, saved, file, 0);
  clearRegion();
  markFileChanged(file);
}

// Writes `part` over the rectangle's columns of `line`, padding it.
void writeColumns(LineRecord* line, size_t left, const std::string& part) {
  // Padding as far as the right edge first makes the replacement cover existing characters only,
  // so text to the right of the rectangle keeps its column.
  std::string s = paddedTo(line->text, left + part.size());
  s.replace(left, part.size(), part);
  replaceLineText(line, s);
}

std::string lineText(const LineRecord* line) { return line->text; }

bool withinSpan(const Span& span, const LineRecord* line) {
  return line->number >= span.first->number && line->number <= span.last->number;
}

// The lines from the earlier first to the later last of two spans.
Span unionSpan(const Span& a, const Span& b) {
  return {a.first->number <= b.first->number ? a.first : b.first,
          a.last->number >= b.last->number ? a.last : b.last};
}

// Inserts the texts at the target first and then cuts the old cells out of the source lines. Where
// both fall on the same line, the insertion may have pushed the source to the right, which the cut
// has to allow for.
void moveRect() {
  if (isTop(editorState.currentLine)) return showModal("cannot overwrite top of file marker");
  std::vector<std::string> texts = rectTexts();
  FileRecord* source = regionState.file;
  Span from{regionState.first, regionState.last};
  int32_t c = std::max(cursorTextColumn(), 0);
  int32_t left = source->rectLeft;
  int32_t width = rectWidth();
  int chain = 0;
  Span target = placeTarget(static_cast<int32_t>(texts.size()), chain);
  if (!target.first) return showModal("out of memory");
  // Two runs of lines meet exactly when one of them holds the first line of the other.
  bool shared = source == editorState.currentFile &&
                (withinSpan(target, from.first) || withinSpan(from, target.first));
  // When target and source share lines, one saved block covers both, so that each line is saved
  // once and in its state before either change. Otherwise the source lines get a block of their
  // own.
  Span changedHere = shared ? unionSpan(target, from) : target;
  LineRecord* savedHere = savedCopies(changedHere);
  LineRecord* savedThere = shared || !savedHere ? nullptr : savedCopies(from);
  if (!savedHere || (!shared && !savedThere)) return freeLines(savedHere);
  writeRect(target, texts, static_cast<size_t>(c), true);
  for (LineRecord* l = from.first; l; l = l->next) {
    // Decided for each line: the old cells moved right only where text was inserted before them.
    // With the rectangle at columns 10 to 12 and the target at column 5 of the same line, they now
    // start at 13; for a target at column 20 they are still at 10.
    bool shifted = shared && withinSpan(target, l) && c < left;
    std::string s = l->text;
    size_t at = static_cast<size_t>(left + (shifted ? width : 0));
    if (s.size() > at) replaceLineText(l, s.erase(at, static_cast<size_t>(width)));
    if (l == from.last) break;
  }
  recordBlock(changedHere, savedHere, editorState.currentFile, chain);
  // The source in another buffer is a step of its own there.
  if (savedThere)
    recordBlock(from, savedThere, source, source == editorState.currentFile ? chain + 1 : 0);
  markFileChanged(editorState.currentFile);
  markFileChanged(source);
  moveRectTo(target, shared && c > left ? c - width : c);
}

// --- Fill ------------------------------------------------------------------------

std::string flippedCase(std::string text) {
  // The conversion to unsigned matters: the character functions are defined only for unsigned char
  // values and EOF, and a plain char may be negative.
  for (char& ch : text) {
    unsigned char u = static_cast<unsigned char>(ch);
    ch = static_cast<char>(std::isupper(u) ? std::tolower(u) : std::toupper(u));
  }
  return text;
}

// The part of each rectangle line a fill key gives; false for a key that
// fills nothing.
bool fillParts(EditorKey key, std::vector<std::string>& parts) {
  // `parts` comes in holding the rectangle's present texts, which the case change works on; the
  // other fills replace them.
  size_t width = static_cast<size_t>(rectWidth());
  if (key == KEY_UP || key == KEY_DOWN) {
    std::string firstText = lineText(regionState.first);
    size_t left = static_cast<size_t>(regionState.file->rectLeft);
    int64_t number = 0;
    if (left < firstText.size())
      scanDecimal(firstText.c_str() + left, INT64_MIN, INT64_MAX, number);
    // The first line keeps its number and the count goes on from there: from 7, the up key gives
    // 7, 8, 9 and the down key 7, 6, 5. If the first line ends before the rectangle, counting
    // starts at 0.
    int64_t step = key == KEY_UP ? 1 : -1;
    for (std::string& part : parts) {
      part = std::to_string(number);
      // Numbers stand at the left edge and are filled with blanks or cut to the width, so 1000 in
      // three columns appears as 100.
      part.resize(width, ' ');
      // At the end of the range the count stays there rather than wrap round.
      int64_t next;
      if (!__builtin_add_overflow(number, step, &next)) number = next;
    }
    return true;
  }
  if (key == ctrlKey('C')) {
    for (std::string& part : parts) part = flippedCase(part);
    return true;
  }
  if (keyClass(key) != '_') return false;
  for (std::string& part : parts) part.assign(width, static_cast<char>(keyLow(key)));
  return true;
}

void fillRect() {
  if (!isRectangle() || refusedSource()) return;
  showPrompt("enter fill char, up/down arrow or CTRLC");
  // The key map is off while the fill key is read, so that the key counts as typed. It is put back
  // before anything can return.
  bool mapped = editorState.keyMapActive;
  editorState.keyMapActive = false;
  EditorKey key = nextPromptKey();
  // These two keys ask for a character by its code; codes from 1 to 255 become that character and
  // others no key at all.
  if (key == altKey('X') || key == eventKey('O')) {
    int code = readControlCharacter();
    key = code > 0 && code <= 255 ? charKey(static_cast<char>(code)) : EditorKey{KEY_NONE};
  }
  editorState.keyMapActive = mapped;
  closePrompt();
  std::vector<std::string> parts = rectTexts();
  if (!fillParts(key, parts)) return;
  Span span{regionState.first, regionState.last};
  LineRecord* saved = savedCopies(span);
  if (!saved) return;
  size_t left = static_cast<size_t>(regionState.file->rectLeft);
  size_t i = 0;
  for (LineRecord* l = span.first; l && i < parts.size(); l = l->next, ++i) {
    writeColumns(l, left, parts[i]);
    l->changes += 1;
    if (l == span.last) break;
  }
  recordBlock(span, saved, regionState.file, 0);
  markFileChanged(regionState.file);
  redrawAtCursor();
}

// --- Moving and shifting a rectangle -----------------------------------------------

// The chain number of the next record of a series of rectangle moves; a
// marking command starts a new series.
int rectChain = 0;
// The copy saved before a move, recorded once the change is made.
LineRecord* pendingBlock = nullptr;

// True when the newest undo record already holds these very lines as they were before the series.
// Repeated sideways moves then need no further copy and are undone together.
bool newestIsThisBlock() {
  const UndoRecord* r = regionState.file->undoNewest;
  return r && r->kind == BLOCK_CHANGED && r->first == regionState.first &&
         r->last == regionState.last && mayExtendNewest(regionState.file);
}

// Saves the region's lines for undo unless this series already holds them.
bool saveBlockForMove() {
  // Read before the flag is cleared below, as it decides both the chain number and whether a copy
  // is needed. The result is true without a pending copy when the newest record will do, and false
  // only when copying failed.
  bool fresh = regionState.markChanged;
  // A save ends the series too: its state must stay one undo step away.
  if (fresh || !mayExtendNewest(regionState.file)) rectChain = 0;
  regionState.markChanged = false;
  if (!fresh && newestIsThisBlock()) return true;
  Span span{regionState.first, regionState.last};
  LineRecord* saved = savedCopies(span);
  if (!saved) return false;
  pendingBlock = saved;
  return true;
}

// `span` must be the lines the copy was made from. After a vertical move the region has other
// ends, so the caller passes those from before it.
void recordPendingBlock(const Span& span) {
  if (!pendingBlock) return;
  recordBlock(span, pendingBlock, regionState.file, rectChain++);
  pendingBlock = nullptr;
}

// Removes (`remove`) or inserts a blank at column `at` of every region line.
void editColumn(size_t at, bool remove) {
  // Edits whole lines, so everything to the right of the rectangle shifts as well. A removal
  // leaves lines that do not reach column `at` as they are, while an insertion pads them first.
  for (LineRecord* l = regionState.first; l; l = l->next) {
    std::string s = l->text;
    if (remove && s.size() > at)
      s.erase(at, 1);
    else if (!remove)
      s = paddedTo(l->text, at).insert(at, 1, ' ');
    replaceLineText(l, s);
    if (l == regionState.last) break;
  }
}

void shiftColumns(EditorKey key) {
  FileRecord* file = regionState.file;
  size_t left = static_cast<size_t>(file->rectLeft);
  // With columns 5 to 8, this removes the character in column 4 and makes the rectangle 4 to 7.
  if (key == KEY_ALT_LEFT && left > 0) {
    editColumn(left - 1, true);
    --file->rectLeft;
    --file->rectRight;
  } else if (key == KEY_ALT_LEFT || key == ctrlKey('^')) {
    // At column 0 there is nothing to the left to remove, so the rectangle loses its own first
    // column, as it does with the other key. Columns 5 to 8 become 5 to 7, and a width of one
    // column stays.
    editColumn(left, true);
    if (file->rectRight > file->rectLeft) --file->rectRight;
  } else if (key == KEY_ALT_RIGHT || key == ctrlKey('_')) {
    // Both keys insert a blank at the left edge. One moves the edges along, from 5 to 8 to 6 to 9,
    // so the blank lies outside; the other leaves them, and the blank becomes the rectangle's
    // first column.
    editColumn(left, false);
    if (key == KEY_ALT_RIGHT) ++file->rectLeft, ++file->rectRight;
  }
}

// Moves the rectangle's characters one line down or up into `outside`.
void shiftLines(bool down, LineRecord* outside) {
  // All texts are read first and then written one line further on. Moving down, the old first line
  // gets blanks, each later line the text from the line above, and `outside` the last text; its
  // own cells are overwritten. Moving up is the mirror image.
  std::vector<std::string> parts = rectTexts();
  size_t left = static_cast<size_t>(regionState.file->rectLeft);
  std::string blanks(static_cast<size_t>(rectWidth()), ' ');
  std::vector<LineRecord*> lines;
  for (LineRecord* l = regionState.first; l; l = l->next) {
    lines.push_back(l);
    if (l == regionState.last) break;
  }
  if (down) {
    lines.push_back(outside);
    parts.insert(parts.begin(), blanks);
  } else {
    lines.insert(lines.begin(), outside);
    parts.push_back(blanks);
  }
  for (size_t i = 0; i < lines.size(); ++i) writeColumns(lines[i], left, parts[i]);
  // Unmarks by the old ends, because the line left behind is no longer in the region once they
  // change.
  setMarks(regionState.first, regionState.last, MARK_NONE);
  regionState.first = down ? regionState.first->next : outside;
  regionState.last = down ? outside : regionState.last->prev;
  setMarks(regionState.first, regionState.last, MARK_RECT);
}

void moveOrShiftRect(EditorKey key) {
  if (!isRectangle() || refusedSource()) return;
  bool vertical = key == KEY_ALT_DOWN || key == KEY_ALT_UP;
  LineRecord* outside = key == KEY_ALT_DOWN ? regionState.last->next : regionState.first->prev;
  // The rectangle stops at the file limits, which are not overwritten.
  if (vertical && (!outside || isMarkerLine(outside))) return;
  Span before{regionState.first, regionState.last};
  Message message;
  // A vertical move overwrites cells of the line outside the region. The block copy does not
  // include that line, so it is saved separately.
  LineRecord* saved = vertical ? copyLine(message, outside) : nullptr;
  if (vertical && !saved) return showModal("out of memory");
  if (!saveBlockForMove()) return freeLines(saved);
  if (vertical)
    shiftLines(key == KEY_ALT_DOWN, outside);
  else
    shiftColumns(key);
  // The block goes first and the outside line second, so that their chain numbers follow each
  // other.
  recordPendingBlock(before);
  if (saved) record({saved, saved}, outside, nullptr, regionState.file, RECT_MOVED, rectChain++);
  for (LineRecord* l = regionState.first; l; l = l->next) {
    l->changes += 1;
    if (l == regionState.last) break;
  }
  markFileChanged(regionState.file);
  redrawAtCursor();
}

// --- The commands --------------------------------------------------------------

void copyRegion() {
  // Only the target has to be writable, since copying leaves the source as it is.
  if (!regionState.first || refusedTarget()) return;
  if (overlaps() || rectTargetOverlaps()) return showModal("regions overlap");
  if (isRectangle()) {
    placeRect(true);
  } else if (regionState.lineMarkState) {
    // The copies go after the current line, and nothing may follow the end marker.
    if (isEnd(editorState.currentLine)) return showModal("cannot position past end");
    Span copies = copyLinesAfter();
    if (!copies.first) return;
    markFileChanged(editorState.currentFile);
    record(copies, copies.first->prev, nullptr, editorState.currentFile, LINES_INSERTED, 0);
  }
  redrawAtCursor();
}

void moveRegion() {
  // A move changes both places, so both must be writable.
  if (!regionState.first || refusedTarget() || refusedSource()) return;
  if (overlaps() || rectTargetOverlaps()) return showModal("regions overlap");
  if (isEnd(editorState.currentLine)) return showModal("cannot position past end");
  if (isRectangle())
    moveRect();
  else if (regionState.lineMarkState)
    moveLineRegion();
  redrawAtCursor();
}

void deleteRegion() {
  if (!regionState.first || refusedSource()) return;
  if (isRectangle())
    deleteRect();
  else if (regionState.lineMarkState)
    deleteLineRegion();
  else
    return;
  redrawAtCursor();
}

void overlayRect() {
  if (!isRectangle() || refusedTarget()) return;
  if (overlaps()) return showModal("regions overlap");
  placeRect(false);
  redrawAtCursor();
}

// --- Reflow --------------------------------------------------------------------

bool isBlankLine(const LineRecord* line) { return line->text[blanksAtStart(line->text)] == '\0'; }

// Only blanks separate words; a tab stays part of its word. Runs of blanks count as one gap.
std::vector<std::string> paragraphWords(const Span& span) {
  std::vector<std::string> words;
  for (LineRecord* l = span.first;; l = l->next) {
    std::string text = l->text;
    for (size_t at = text.find_first_not_of(' '); at != std::string::npos;) {
      size_t end = std::min(text.find(' ', at), text.size());
      words.push_back(text.substr(at, end - at));
      at = text.find_first_not_of(' ', end);
    }
    if (l == span.last) break;
  }
  return words;
}

// The blanks of each gap of a justified line with `spare` columns to spread.
std::vector<int> gapWidths(size_t gaps, int spare) {
  std::vector<int> widths(gaps, 1);
  // A line of one word has no gaps, and the division below needs at least one.
  if (gaps == 0) return widths;
  int g = static_cast<int>(gaps);
  for (int& w : widths) w += spare / g;
  int rest = spare % g;
  // The blanks left over are spread out by a stride that still finds room for all of them. With 5
  // gaps and 7 spare columns each gap gets 2, and the remaining 2 go to gaps 0 and 2: 3, 2, 3, 2,
  // 2. Few leftovers allow every third gap, up to half the gaps every second, more than that
  // neighbouring ones.
  int stride = 2 * g >= 6 * rest ? 3 : (2 * rest <= g ? 2 : 1);
  for (int i = 0; i < g && rest > 0; i += stride, --rest) widths[static_cast<size_t>(i)] += 1;
  return widths;
}

std::string joinWords(const std::vector<std::string>& words, size_t from, size_t to, int room,
                      bool justify) {
  int used = 0;
  for (size_t i = from; i < to; ++i) used += static_cast<int>(words[i].size());
  // Needs at least one word, or the unsigned subtraction would wrap round.
  size_t gaps = to - from - 1;
  int spare = justify ? std::max(0, room - used - static_cast<int>(gaps)) : 0;
  std::vector<int> widths = gapWidths(gaps, spare);
  std::string line;
  for (size_t i = from; i < to; ++i) {
    line += words[i];
    // The last word is followed by one blank too. A justified line fills `room` with its words and
    // gaps, and this blank comes on top.
    line.append(i + 1 < to ? static_cast<size_t>(widths[i - from]) : 1, ' ');
  }
  return line;
}

// The paragraph's new lines, or false when a word does not fit.
bool reflowLines(const std::vector<std::string>& words, std::vector<std::string>& lines) {
  int left = settingValue(&Settings::left_margin);
  int indent = settingValue(&Settings::indent);
  int width = settingValue(&Settings::right_margin) - left;
  bool justify = settingValue(&Settings::right_justify) != 0;
  for (size_t at = 0; at < words.size();) {
    bool first = lines.empty();
    int room = first ? width - indent : width;
    size_t end = at;
    int used = 0;
    // Takes as many words as fit, each counted with one blank after it. With room for 10, words of
    // 4, 4 and 3 letters give a line of two words, as the third would bring it to 14.
    while (end < words.size() && used + static_cast<int>(words[end].size()) + 1 <= room)
      used += static_cast<int>(words[end++].size()) + 1;
    // Not even one word fits. Without this return `at` would not advance and the loop would not
    // end.
    if (end == at) return false;
    int lead = first && indent != 0 ? indent : left;
    // The paragraph's last line keeps single gaps even when the others are justified.
    bool last = end == words.size();
    lines.push_back(std::string(static_cast<size_t>(std::max(lead, 0)), ' ') +
                    joinWords(words, at, end, room, justify && !last));
    at = end;
  }
  return true;
}

LineRecord* newList(const std::vector<std::string>& lines, uint8_t flags) {
  Message message;
  LineRecord* head = nullptr;
  LineRecord* cursor = nullptr;
  for (const std::string& text : lines) {
    // `cursor` follows to the line just inserted, so the next one goes after it and the flags
    // below are set on the new line.
    if (insertLine(cursor, head, text.c_str(), message, true) != 0) {
      freeLines(head);
      return nullptr;
    }
    cursor->flags = flags;
    cursor->changes = 1;
  }
  return head;
}

void reflow() {
  LineRecord* line = editorState.currentLine;
  if (isMarkerLine(line)) return showModal("cannot reflow file limits");
  if (refusedTarget() || isBlankLine(line)) return;
  // The paragraph starts at the current line, not at the first line above it that has text, and
  // runs to the next blank line or the end marker.
  Span old{line, line};
  while (!isEnd(old.last->next) && !isBlankLine(old.last->next)) old.last = old.last->next;
  std::vector<std::string> lines;
  if (!reflowLines(paragraphWords(old), lines))
    return showModal("cannot reflow - line too long without spaces");
  // The new lines are complete before the buffer is touched; every way out of here that refuses
  // lies above regionBeforeUnlink.
  LineRecord* fresh = newList(lines, line->flags);
  if (!fresh) return showModal("out of memory");
  FileRecord* file = editorState.currentFile;
  // Must run while the old lines are still linked, since a marked region may start, end or lie
  // among them.
  regionBeforeUnlink(file, old.first, old.last);
  setMarks(old.first, old.last, MARK_NONE);
  LineRecord* after = unlinkLines(file, old);
  record(old, after, nullptr, file, LINES_DELETED, 0);
  // With the old lines gone, the line before `after` is the one that preceded the paragraph.
  Span added = linkAfter(after->prev, fresh, file);
  record(added, added.first->prev, nullptr, file, LINES_INSERTED, 1);
  // The old current line is no longer in the buffer, so this has to change before the redraw.
  editorState.currentLine = added.first;
  markFileChanged(file);
  redrawAtCursor();
}

}  // namespace

void regionCommand(EditorKey key) {
  switch (key) {
    case altKey('L'):
      return markLines();
    case altKey('B'):
      return markRectangle();
    case altKey('U'):
      return unmark();
    case altKey('C'):
      return copyRegion();
    case altKey('M'):
      return moveRegion();
    case altKey('D'):
      return deleteRegion();
    case altKey('O'):
      return overlayRect();
    case altKey('R'):
      return reflow();
    case altKey('F'):
      return fillRect();
    default:  // the moves #t #v #x #r and the shifts ^^ ^_
      return moveOrShiftRect(key);
  }
}

}  // namespace kurvo
