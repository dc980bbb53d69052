// The line editor.
#include "editor/line_editor.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/display.h"
#include "editor/key_reader.h"
#include "editor/screen.h"
#include "editor/state.h"
#include "text/config.h"
#include "text/key_input.h"
#include "text/settings.h"

namespace kurvo {

namespace {

// The cast keeps bytes above 127 from reaching ispunct as negative values. "(", ")" and "," are
// left out because isSeparator already claims them, so no character falls in both classes.
bool isPunctuation(char c) {
  return std::ispunct(static_cast<unsigned char>(c)) && !isSeparator(c);
}

int tabSize() {
  int size = settingValue(&Settings::tab_size);
  return size >= 1 ? size : 8;  // a tab size of 0 never divides
}

// The keys the line editor refuses on a protected line, returning them to
// the loop otherwise ("store and loop").
bool isStoreAndLoop(EditorKey code) {
  switch (code) {
    case KEY_ALT_LEFT:
    case KEY_ALT_RIGHT:
    case KEY_ALT_UP:
    case KEY_ALT_DOWN:
    case altKey('Q'):
    case altKey('J'):
    case altKey('S'):
    case ctrlKey('J'):
    case ctrlKey('K'):
    case ctrlKey('R'):
    case ctrlKey('U'):
    case ctrlKey('^'):
    case ctrlKey('_'):
      return true;
    default:
      return false;
  }
}

// Macro teaching, the first and the second press.
void teachMacro() {
  if (!editorState.teaching) {
    char text[48];
    std::snprintf(text, sizeof text, "Define Macro - limit %2d char", kMacroLength);
    showPrompt(text);
    editorState.lastMacro.clear();
    editorState.teaching = true;
    return;
  }
  const char* bind = "Hit func key to bind else any other key";
  if (editorState.lastMacro.size() >= static_cast<size_t>(kMacroLength))
    showModal(std::string("Max macro length - ") + bind);
  else
    showPrompt(bind);
  // Teaching ends before the next key is read, and that key is read here rather than in run(), so
  // it does not pass through recordMacroKey.
  editorState.teaching = false;
  editorState.macroTaught = true;
  EditorKey key = nextKey();
  if (isFunctionKey(key)) {
    setMacroSlot(functionKeyIndex(key), editorState.lastMacro);
    settingsUnchanged = false;
    showStatus();
  } else if (key != KEY_NONE && key != KEY_REQUEST) {
    // A key that binds nothing is pushed back, so it still acts as an ordinary key.
    pushKey(key, editorState.keyDepth);
  }
}

// The codes a function key's slot replays; under a multiplier only up to
// the first Alt+H.
KeyCodes slotCodes(EditorKey key) {
  // The codes are a local copy, so cutting them at Alt+H leaves the slot itself whole. Without an
  // Alt+H, find gives the end and nothing is cut.
  KeyCodes codes = macroSlot(functionKeyIndex(key));
  if (editorState.repeatCount > 0) {
    auto stop = std::find(codes.begin(), codes.end(), altKey('H'));
    codes.erase(stop, codes.end());
  }
  return codes;
}

void pushRepeated(EditorKey code, int count) {
  // All the codes are equal, so the order of pushing does not matter; a count of 0 pushes nothing.
  for (int i = 0; i < count; ++i) pushKey(code, editorState.keyDepth);
}

// One call of the line editor. run() loads the line into work_ and passes each key to handle(),
// which sends it on to the move, edit, mode or typing methods. Each change to the text ends in
// edited(), which notes the changed span, stores the copy in the line and redraws. A handler
// returns false to go on reading keys and true to end the call, and run() then leaves through
// stored(). Cursor positions are screen columns; index() turns them into positions within shown().
class LineEditor {
 public:
  LineEditor(LineRecord* line, FileRecord* file, Message& message, int left, int& cursorColumn,
             int width, int row, bool insertMode, bool commandLine, uint8_t attribute,
             char** before, EditedSpan* changed)
      : line_(line),
        file_(file),
        message_(message),
        left_(left),
        column_(cursorColumn),
        width_(width),
        row_(row),
        insert_(insertMode),
        commandLine_(commandLine),
        attribute_(attribute),
        before_(before),
        changed_(changed) {
    if (before_) *before_ = nullptr;
  }

  int run();

 private:
  // No file, or a negative hScroll, counts as unscrolled.
  int scroll() const { return file_ ? std::max(file_->hScroll, 0) : 0; }
  // May be larger than shown().size(), since the cursor can stand beyond the end of the text;
  // users of the index have to check it.
  int index() const { return column_ - left_; }
  // The part of the line from the scroll position, which the window shows
  // and the cursor's index counts in; a character of it in the whole line.
  std::string_view shown() const { return work_.shown(); }
  // Does no range check: callers first make sure that i is below shown().size().
  char& shownAt(size_t i) { return work_.text[work_.from + i]; }
  // The last usable column, not one past it: the text area has width_ + 1 columns.
  int right() const { return left_ + width_; }
  bool editable() const { return lineEditable(line_, commandLine_); }

  void load();
  bool keptCopyFits() const;
  bool store();
  int stored(int key);
  void draw();
  // After an edit that replaced `removed` bytes at `at` of the copy by
  // `inserted` bytes: stores the copy and draws it.
  void edited(size_t at, size_t removed, size_t inserted);
  // Handles a key; true when it is to be returned to the loop.
  bool handle(EditorKey key);
  bool handleMove(EditorKey key);
  bool handleEdit(EditorKey key);
  bool handleMode(EditorKey key);
  bool type(char c);
  void erase(size_t at, size_t count);
  void deleteWord();
  bool wordLeft();
  bool wordRight();
  void wrapBack();
  void wrapForward();
  void moveBy(int delta);

  LineRecord* line_;
  FileRecord* file_;
  Message& message_;
  int left_;
  // Refers to the caller's variable, so the caller sees where the cursor ended up.
  int& column_;
  int width_;
  int row_;
  bool insert_;
  bool commandLine_;
  uint8_t attribute_;
  char** before_;
  EditedSpan* changed_;
  WorkingCopy work_;
  // Set while work_ holds a change that line_->text does not have yet.
  bool dirty_ = false;
  // The key that run() returns once a handler gives true; type() may put another key in place of
  // the one read.
  int returned_ = 0;
  // Static because wrapBack() sets it and wrapForward() reads it after keys that can end the call
  // in between, so a different LineEditor may need the value.
  static int wrapDistance_;
};

int LineEditor::wrapDistance_ = 0;

// The command loop's line editor takes up the copy the last one left when
// that still equals the line: a key typed at the window's right edge is a
// round of its own, and the line is not read again for it.
bool LineEditor::keptCopyFits() const {
  // Compares addresses, not characters: the copy fits only while the line still points to the text
  // that stored() noted.
  return !commandLine_ && editorState.keptLine == line_ && editorState.keptText == line_->text;
}

void LineEditor::load() {
  work_.from = static_cast<size_t>(scroll());
  bool kept = keptCopyFits();
  // The notes are dropped after the check, since the kept copy can be taken up once only. A
  // command line call also leaves its text in workingCopy without noting a line, and an old note
  // would then pair the wrong text with this line.
  editorState.keptLine = nullptr;
  editorState.keptText = nullptr;
  if (kept) {
    // Swapping takes over the buffer without copying the characters.
    work_.text.swap(editorState.workingCopy.text);
  } else {
    size_t length = std::strlen(line_->text);
    work_.text.reserve(length + kWorkingRoom);
    work_.text.assign(line_->text, length);
  }
  work_.changed = EditedSpan::unchanged(work_.text.size());
}

// Puts a fresh allocation of the copy into the line. The new text is allocated before the old one
// is given up, so on failure the line keeps its text and dirty_ stays set. With before_, the first
// store hands over the original text and later stores free only the versions in between.
bool LineEditor::store() {
  if (!dirty_) return true;
  char* stored = allocText(work_.text.data(), work_.text.size());
  if (!stored) {
    setMessage(message_, "out of memory");
    return false;
  }
  // The text as it was before the first store is kept for the caller.
  if (before_ && !*before_)
    *before_ = line_->text;
  else
    freeText(line_->text);
  line_->text = stored;
  dirty_ = false;
  return true;
}

// Stores the copy and returns `key` to the caller; the command loop may
// take the copy up again.
int LineEditor::stored(int key) {
  if (!store()) return EDIT_NOT_STORED;
  if (changed_) *changed_ = work_.changed;
  if (!commandLine_) {
    editorState.keptLine = line_;
    // Noted after store(), which may have replaced the line's text with a new allocation.
    editorState.keptText = line_->text;
  }
  return key;
}

void LineEditor::draw() {
  drawCurrentLine(line_, file_, shown(), attribute_, left_, row_, width_);
  screen().setCursor(column_, row_);
}

void LineEditor::edited(size_t at, size_t removed, size_t inserted) {
  work_.changed.replaced(at, removed, inserted);
  dirty_ = true;
  // The result can be passed over here: a failed store leaves dirty_ set, and stored() tries again
  // when the call ends and reports a second failure.
  store();
  draw();
}

// Takes a position within shown() and adds work_.from for the whole line. The count is cut at the
// end of the text: with 10 characters shown, erasing 5 at 8 removes 2. Beyond the end nothing
// happens.
void LineEditor::erase(size_t at, size_t count) {
  if (at >= shown().size() || count == 0) return;
  count = std::min(count, shown().size() - at);
  work_.text.erase(work_.from + at, count);
  edited(work_.from + at, count, 0);
}

void LineEditor::moveBy(int delta) {
  // Both edges are valid positions, so a move that is too long stops at the edge instead of
  // scrolling.
  column_ = std::clamp(column_ + delta, left_, right());
  screen().setCursor(column_, row_);
}

// Gives true only when the character went in at the right edge. A zero byte is refused because it
// would end the stored text early.
bool LineEditor::type(char c) {
  if (!editable() || c == '\0') return false;
  size_t i = static_cast<size_t>(index());
  size_t at = work_.from + i;
  // Blanks up to the cursor when it stands beyond the end.
  size_t end = std::min(work_.text.size(), at);
  // With 5 characters of text and the cursor at 8, end is 5 and padding 3: the text grows to 8,
  // the character goes in at 8, and the span is reported as 4 bytes inserted at 5.
  size_t padding = at - end;
  if (padding) work_.text.resize(at, ' ');
  // At the end of the text there is no character to overwrite, so even overwrite mode inserts. The
  // test comes after the padding, which brings the size up to exactly `at`.
  bool inserting = insert_ || editorState.insertHeld || at >= work_.text.size();
  if (inserting)
    work_.text.insert(at, 1, c);
  else
    work_.text[at] = c;
  edited(end, inserting ? 0 : 1, padding + 1);
  // The sum is the 1-based column of the typed character, so with a margin of 72 the wrap starts
  // at 0-based column 71. A blank does not start one.
  bool wrap = settingValue(&Settings::auto_wrap) && c != ' ' && !commandLine_ &&
              index() + scroll() + 1 >= settingValue(&Settings::right_margin);
  if (wrap) {
    // Only a word with text before it on the line moves to a new line.
    std::string_view line = shown();
    size_t start = i;
    while (start > 0 && !isSeparator(line[start - 1])) --start;
    // start - 1 is the separator before the word. In "ab cd" the word starts at 3 and the first
    // nonblank, 0, is below 2, so it wraps; in "  cd" the values are 2 and 1, so it stays.
    if (start > 0 && line.find_first_not_of(' ') < start - 1) {
      // 'E' runs wrapBack(), which goes to the separator before the word and notes the cursor's
      // distance; 'D' runs wrapForward(), which uses that distance after the keys in between. The
      // order must stay as it is.
      KeyCodes keys{eventKey('E'), ctrlKey('K'), KEY_DOWN, KEY_HOME, eventKey('D')};
      pushKeysInOrder(keys, editorState.keyDepth);
    }
  }
  if (column_ < right()) {
    ++column_;
    screen().setCursor(column_, row_);
    return false;
  }
  // The character is already in the text; what is left is a step right that the window has no
  // column for, so the loop gets Right instead of the typed key.
  returned_ = KEY_RIGHT;
  return true;
}

// Removes the separators at the cursor, the word after them and one separator behind it: in "foo
// bar" at 0 that is "foo ". Punctuation ends a word, so "foo+bar" loses only "foo".
void LineEditor::deleteWord() {
  std::string_view line = shown();
  size_t i = static_cast<size_t>(index());
  if (i >= line.size()) return;
  size_t n = i;
  while (n < line.size() && isSeparator(line[n])) ++n;
  while (n < line.size() && !isSeparator(line[n]) && !isPunctuation(line[n])) ++n;
  // With the cursor on punctuation neither loop advances, so this takes that one character and the
  // key still deletes something.
  if (n == i && isPunctuation(line[n])) ++n;
  if (n < line.size() && isSeparator(line[n])) ++n;
  erase(i, n - i);
}

// Goes to the start of the word at or before the cursor, starting from the end of the text if the
// cursor is beyond it. Only at index 0 is the key left to the loop. Punctuation does not stop the
// move, unlike in deleteWord().
bool LineEditor::wordLeft() {
  std::string_view line = shown();
  int p = std::min(index(), static_cast<int>(line.size()));
  if (index() == 0) return true;
  while (p > 0 && isSeparator(line[p - 1])) --p;
  while (p > 0 && !isSeparator(line[p - 1])) --p;
  column_ = left_ + p;
  screen().setCursor(column_, row_);
  return false;
}

bool LineEditor::wordRight() {
  std::string_view line = shown();
  size_t p = static_cast<size_t>(index());
  if (p >= line.size()) return false;  // no word follows: the walk ends here
  while (p < line.size() && !isSeparator(line[p])) ++p;
  while (p < line.size() && isSeparator(line[p])) ++p;
  // The next word starts right of the window, so the cursor stays and the loop gets the key. A
  // start exactly at width_ is still in the last column.
  if (static_cast<int>(p) > width_) return true;
  column_ = left_ + static_cast<int>(p);
  screen().setCursor(column_, row_);
  return false;
}

void LineEditor::wrapBack() {
  std::string_view line = shown();
  int old = index();
  int p = std::min(old, static_cast<int>(line.size()));
  while (p > 0 && isSeparator(line[p - 1])) --p;
  while (p > 0 && !isSeparator(line[p - 1])) --p;
  if (p > 0) --p;  // onto the separator before the word
  // With "ab cd" and the cursor at 5, p ends at 2, on the blank, and the distance is 5 - 2 - 1 =
  // 2: the cursor's offset from the start of the word.
  wrapDistance_ = old - p - 1;
  column_ = left_ + p;
  screen().setCursor(column_, row_);
}

void LineEditor::wrapForward() {
  std::string_view line = shown();
  size_t p = static_cast<size_t>(index());
  while (p < line.size() && isSeparator(line[p])) ++p;
  // Word start plus noted distance puts the cursor back at the same place in the word, within the
  // window's edges.
  moveBy(static_cast<int>(p) + wrapDistance_ - index());
}

// A move that fits in the window is done here and gives false; true leaves the key to the loop.
bool LineEditor::handleMove(EditorKey key) {
  switch (key) {
    case KEY_LEFT:
      if (column_ > left_) return moveBy(-1), false;
      return true;
    case KEY_RIGHT:
      if (column_ < right()) return moveBy(1), false;
      return true;
    case KEY_HOME:
      // Home is done here only in an unscrolled line with the cursor away from the left edge.
      if (scroll() == 0 && column_ > left_) return moveBy(left_ - column_), false;
      return true;
    case KEY_END: {
      // The copy holds the line as the editor stores it.
      size_t e = work_.text.size();
      while (e > 0 && work_.text[e - 1] == ' ') --e;
      // The end of the text as a window position: 100 characters less a scroll of 40 gives 60. It
      // is negative when the text ends left of the window.
      long at = static_cast<long>(e) - scroll();
      // In a scrolled window, 0 would put the cursor at the left edge with no text in view, so
      // that case goes to the loop too.
      if (at >= 0 && at <= width_ && (at > 0 || scroll() == 0)) {
        moveBy(static_cast<int>(left_ + at - column_));
        return false;
      }
      return true;
    }
    case KEY_CTRL_LEFT:
      return wordLeft();
    case KEY_CTRL_RIGHT:
      return wordRight();
    case eventKey('D'):
      wrapForward();
      return false;
    case eventKey('E'):
      wrapBack();
      return false;
    case eventKey('I'): {
      std::string_view line = shown();
      size_t p = static_cast<size_t>(index());
      while (p < line.size() && isSeparator(line[p])) ++p;
      moveBy(static_cast<int>(p) - index());
      return false;
    }
    default:
      break;
  }
  // The key's low byte is the count; a count that reaches past the edge is cut there and does not
  // go on to the loop.
  if (keyClass(key) == 'l') return moveBy(-keyLow(key)), false;
  if (keyClass(key) == 'r') return moveBy(keyLow(key)), false;
  return true;
}

bool LineEditor::handleEdit(EditorKey key) {
  size_t i = static_cast<size_t>(index());
  // On a protected line the key is used up without effect, since false keeps the editor running.
  if (!editable()) return false;
  switch (key) {
    case KEY_DELETE:
    case ctrlKey('D'):
      erase(i, 1);
      break;
    case KEY_BACKSPACE:
      if (column_ > left_) {
        // The cursor moves first, so the redraw after the erase already shows it in place. Beyond
        // the end of the text erase() finds nothing and only the cursor moves.
        moveBy(-1);
        erase(i - 1, 1);
      }
      break;
    case KEY_CTRL_DELETE:
    case ctrlKey('Z'):
      deleteWord();
      break;
    case ctrlKey('E'):
      if (i < shown().size()) erase(i, shown().size() - i);
      break;
    case ctrlKey('C'):
      if (i < shown().size()) {
        char& at = shownAt(i);
        unsigned char c = static_cast<unsigned char>(at);
        at = static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
        // Characters without case come out the same and cause no store.
        if (at != static_cast<char>(c)) edited(work_.from + i, 1, 1);
      }
      break;
    case ctrlKey('S'):
      if (i + 1 < shown().size()) {
        std::swap(shownAt(i), shownAt(i + 1));
        edited(work_.from + i, 2, 2);
      }
      break;
    default:
      break;
  }
  return false;
}

bool LineEditor::handleMode(EditorKey key) {
  switch (key) {
    case KEY_CENTRE:
      editorState.fastMode = !editorState.fastMode;
      break;
    case KEY_CTRL_CENTRE:
      editorState.fastMode = true;
      break;
    case KEY_ALT_CENTRE:
      editorState.fastMode = false;
      break;
    case KEY_MAP_ON:
      editorState.keyMapActive = true;
      break;
    case KEY_MAP_OFF:
      editorState.keyMapActive = false;
      break;
    case KEY_INSERT_HOLD:
    case KEY_INSERT_RELEASE:
      editorState.insertHeld = key == KEY_INSERT_HOLD;
      // Returns at once, as the search direction key below does, and so skips the showStatus()
      // call that the other modes share.
      return false;
    case eventKey('F'):
      searchState.searchOptions ^= SEARCH_UP;
      return false;
    default:
      return true;
  }
  showStatus();
  return false;
}

bool LineEditor::handle(EditorKey key) {
  // Comes before all other tests, so a quoted key is typed by its low byte even if it would
  // otherwise be a command.
  if (editorState.quoted) return type(static_cast<char>(keyLow(key)));
  if (isFunctionKey(key)) {
    KeyCodes codes = slotCodes(key);
    // A function key with an empty slot is left to the loop.
    if (codes.empty()) return true;
    replayKeys(codes);
    return false;
  }
  switch (key) {
    case KEY_DELETE:
    case ctrlKey('D'):
    case KEY_BACKSPACE:
    case KEY_CTRL_DELETE:
    case ctrlKey('Z'):
    case ctrlKey('E'):
    case ctrlKey('C'):
    case ctrlKey('S'):
      return handleEdit(key);
    case KEY_CENTRE:
    case KEY_CTRL_CENTRE:
    case KEY_ALT_CENTRE:
    case KEY_MAP_ON:
    case KEY_MAP_OFF:
    case KEY_INSERT_HOLD:
    case KEY_INSERT_RELEASE:
    case eventKey('F'):
      return handleMode(key);
    case KEY_TAB: {
      int column = index() + scroll();
      // At tab size 8, column 10 gives 6 blanks and column 16 gives 8. They are pushed as keys, so
      // each one is handled by a later round of run().
      pushRepeated(KEY_BLANK, tabSize() - column % tabSize());
      return false;
    }
    case KEY_SHIFT_TAB: {
      int column = index() + scroll();
      int back = column % tabSize();
      // At tab size 8, column 10 goes back 2 and column 16 a full 8; the minimum keeps the count
      // from passing column 0. These are real backspaces and erase what they pass over.
      pushRepeated(KEY_BACKSPACE, back ? back : std::min(tabSize(), column));
      return false;
    }
    case KEY_TYPE_BLANK:
      return type(' ');
    case altKey('X'):
    case eventKey('O'): {
      int code = readControlCharacter();
      // Code 0 would end the text, and a line holds only bytes.
      if (code > 0 && code <= 255) return type(static_cast<char>(code));
      return false;
    }
    case altKey('E'):
      replayKeys(editorState.lastMacro);
      return false;
    case altKey('T'):
    case eventKey('M'):
      teachMacro();
      return false;
    case eventKey('G'): {
      std::string digits =
          std::to_string(editorState.repeatCount > 0 ? editorState.repeatCount : 2147483647);
      // The count has been turned into digits above, so a count of 12 is pushed as the keys "1"
      // and "2" and must not also stay in force.
      editorState.repeatCount = 0;
      KeyCodes keys;
      for (char d : digits) keys.push_back(charKey(d));
      pushKeysInOrder(keys, editorState.keyDepth);
      return false;
    }
    case eventKey('B'):
      pushKeysInOrder({eventKey('C'), charKey('?'), KEY_RETURN}, editorState.keyDepth);
      return false;
    case KEY_ESC:
      setMessage(message_, "user break");
      return true;
    case KEY_CTRL_BACK:
    case ctrlKey('X'):
      moveBy(left_ - column_);
      return true;
    case KEY_RETURN:
      if (editable()) setMessage(message_, "normal return from input");
      return true;
    case ctrlKey('W'):
      // Save needs a writable buffer; a folded view of one is left first.
      return !(line_->flags & OPEN_READ_ONLY) || (line_->flags & LINE_FOLDED);
    default:
      break;
  }
  // Undo and Redo change nothing of the line: only a read-only buffer or a
  // folded view refuses them (the markers of a writable buffer do not).
  if (key == ctrlKey('U') || key == ctrlKey('R'))
    return !(line_->flags & (OPEN_READ_ONLY | LINE_FOLDED));
  if (isStoreAndLoop(key)) return editable();
  if (isLoopKey(key)) return handleMove(key);
  if (isRelativeMove(key)) return handleMove(key);
  // Whatever no test above has claimed is taken as text.
  return type(static_cast<char>(keyLow(key)));
}

// While a line editor runs, its working copy is the one shown; the last one
// stays when it ends.
class LiveWorkingCopy {
 public:
  LiveWorkingCopy(WorkingCopy& work, char** before)
      : work_(work), outer_(editorState.liveWorkingCopy), outerBefore_(editorState.liveBefore) {
    editorState.liveWorkingCopy = &work;
    editorState.liveBefore = before;
  }
  ~LiveWorkingCopy() {
    // Leaves the text in editorState for the next load(). This runs after stored() has built the
    // return value, so run() is finished with work_ by then.
    std::swap(editorState.workingCopy, work_);
    // Restoring the earlier pointers lets one line editor run inside another.
    editorState.liveWorkingCopy = outer_;
    editorState.liveBefore = outerBefore_;
  }
  LiveWorkingCopy(const LiveWorkingCopy&) = delete;
  LiveWorkingCopy& operator=(const LiveWorkingCopy&) = delete;

 private:
  WorkingCopy& work_;
  const WorkingCopy* outer_;
  char* const* outerBefore_;
};

// The live copy is set up after load(), which may take its text out of editorState.workingCopy.
int LineEditor::run() {
  load();
  draw();
  LiveWorkingCopy live(work_, before_);
  while (true) {
    if (!editorState.replaying) showCursorColumn(column_ + scroll() - editorState.screenLeft);
    editorState.workingIndex = index();
    // Checked before waiting for a key, so an owed redraw does not have to wait for typing; during
    // a replay it is put off.
    if (editorState.redrawOwed && !editorState.replaying) return stored(eventKey('A'));
    allowRequests(!commandLine_);
    EditorKey key = nextKey();
    allowRequests(false);
    // Tested before recordMacroKey(), so a request does not get into a macro being taught.
    if (key == KEY_REQUEST) return stored(key);
    key = recordMacroKey(key);
    if (key == KEY_NONE) continue;
    // Set before handle(), because type() may replace it.
    returned_ = key;
    if (!handle(key)) continue;
    return stored(returned_);
  }
}

}  // namespace

// Insert Ctrl Char: a letter gives its control character, up to three
// digits a decimal code; 0 when cancelled.
int readControlCharacter() {
  showPrompt("Input control char letter or numeric code");
  EditorKey key = nextPromptKey();
  char c = static_cast<char>(keyLow(key));
  // Upper case letters start at 65, so "a" and "A" both give 1 and "z" gives 26.
  if (keyClass(key) == '_' && std::isalpha(static_cast<unsigned char>(c)))
    return std::toupper(static_cast<unsigned char>(c)) - 64;
  int value = 0;
  for (int digits = 0; digits < 3; ++digits) {
    if (keyClass(key) != '_' || !std::isdigit(static_cast<unsigned char>(c))) break;
    value = value * 10 + (c - '0');
    // The third digit ends the input without another key; a shorter number ends at the first key
    // that is not a digit, which is used up. Values up to 999 can result, so callers must check
    // the range.
    if (digits == 2) return value;
    key = nextPromptKey();
    c = static_cast<char>(keyLow(key));
  }
  return value;
}

bool isSeparator(char c) {
  return std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == ')' || c == ',';
}

bool lineEditable(const LineRecord* line, bool commandLine) {
  if (!line || (line->flags & (OPEN_READ_ONLY | LINE_FOLDED))) return false;
  // The marker lines at the two ends of a buffer lack a neighbour on one side. `commandLine` lifts
  // only this test, not the flags above.
  return commandLine || (line->prev && line->next);
}

bool isLoopKey(EditorKey code) {
  switch (keyClass(code)) {
    case '^':
    case '#':
    case '&':
    case '$':
      return true;
    case '%': {
      uint8_t low = keyLow(code);
      return low >= 'A' && low <= 'Z' && low != 'I' && low != 'G' && low != 'K';
    }
    default:
      return isRelativeMove(code);
  }
}

int editLine(LineRecord* line, FileRecord* file, Message& message, int left, int& cursorColumn,
             int width, int row, bool insertMode, bool commandLine, uint8_t attribute,
             char** before, EditedSpan* changed) {
  LineEditor editor(line, file, message, left, cursorColumn, width, row, insertMode, commandLine,
                    attribute, before, changed);
  return editor.run();
}

}  // namespace kurvo
