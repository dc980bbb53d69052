// Plain and regular-expression search through a buffer or the whole ring,
// and the replace loop that asks about each occurrence.
#include "editor/search.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <string>

#include "editor/display.h"
#include "editor/key_reader.h"
#include "editor/line_commands.h"
#include "editor/line_editor.h"
#include "editor/screen.h"
#include "editor/state.h"
#include "editor/undo.h"
#include "platform/window_services.h"
#include "text/regex.h"
#include "text/settings.h"

namespace kurvo {

namespace {

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string trimmedRight(const std::string& text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string trimmedLeft(const std::string& text) {
  size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : text.substr(start);
}

bool isTextLine(const LineRecord* line) { return line->prev && line->next; }

// The compiled pattern, kept until a different one is asked for.
struct CompiledPattern {
  CompiledRegex regex = nullptr;
  std::string source;
  ~CompiledPattern() { regexFree(regex); }
};

CompiledRegex compiledFor(const std::string& pattern) {
  static CompiledPattern cache;
  if (cache.regex && cache.source == pattern) return cache.regex;
  regexFree(cache.regex);
  cache.regex = regexCompile(pattern.c_str());
  cache.source = pattern;
  return cache.regex;
}

// The text of the last regular-expression match.
std::string matchText;

// The search text as the candidates are checked against it.
struct Pattern {
  int options = 0;
  std::string text;
  std::string firstWord;  // leading blanks and the following non-blanks
  std::string remainder;  // the rest, with its leading blank
  CompiledRegex regex = nullptr;
  bool changeable = false;  // the walk passes buffers that cannot be changed

  bool regular() const { return options & SEARCH_REGEX; }
  bool forward() const { return !(options & SEARCH_UP); }
};

bool preparePattern(Pattern& p, const std::string& text, int options, Message& message) {
  p.options = options;
  p.text = options & SEARCH_IGNORE_CASE ? lowered(text) : text;
  if (p.regular()) {
    p.regex = compiledFor(p.text);
    if (!p.regex) setMessage(message, "reg exp error");
    return p.regex != nullptr;
  }
  size_t start = p.text.find_first_not_of(' ');
  size_t end = start == std::string::npos ? p.text.size() : p.text.find(' ', start);
  if (end == std::string::npos) end = p.text.size();
  p.firstWord = p.text.substr(0, end);
  p.remainder = p.text.substr(end);
  return true;
}

std::string comparedText(const Pattern& p, const LineRecord* line) {
  return p.options & SEARCH_IGNORE_CASE ? lowered(line->text) : std::string(line->text);
}

// The plain text after the first word at `end`, continued on the next line.
bool remainderFollows(const Pattern& p, const LineRecord* line, const std::string& text,
                      size_t end) {
  std::string rest = trimmedRight(text.substr(end));
  if (isTextLine(line->next)) rest += " " + trimmedLeft(comparedText(p, line->next));
  return rest.compare(0, p.remainder.size(), p.remainder) == 0;
}

// The length of the candidate at `at`, or -1 when it does not pass.
int candidateLength(const Pattern& p, const LineRecord* line, const FileRecord* file,
                    const std::string& text, size_t at) {
  bool block = p.options & SEARCH_BLOCK;
  if (block && line->mark == MARK_NONE) return -1;
  bool rect = block && line->mark == MARK_RECT;
  if (rect && static_cast<long>(at) < file->rectLeft) return -1;
  if (p.regular()) {
    LineRecord withText = *line;
    withText.text = const_cast<char*>(text.c_str());
    std::string match;
    if (!regexMatchAt(text.c_str() + at, p.regex, match, &withText)) return -1;
    matchText = match;
    return static_cast<int>(match.size());
  }
  if (text.compare(at, p.firstWord.size(), p.firstWord) != 0) return -1;
  size_t end = at + p.firstWord.size();
  if (rect && static_cast<long>(end) > file->rectRight + 1L) return -1;
  if (p.remainder.empty()) return static_cast<int>(p.firstWord.size());
  bool follows = rect ? text.compare(end, p.remainder.size(), p.remainder) == 0
                      : remainderFollows(p, line, text, end);
  return follows ? static_cast<int>(p.text.size()) : -1;
}

// Forward, a regular expression: the leftmost match starting in [low, high)
// and, in a rectangle, not left of it, found by one search along the line.
int regexCandidate(const Pattern& p, const LineRecord* line, const FileRecord* file,
                   const std::string& text, long low, long high) {
  bool block = p.options & SEARCH_BLOCK;
  if (block && line->mark == MARK_NONE) return -1;
  if (block && line->mark == MARK_RECT) low = std::max<long>(low, file->rectLeft);
  if (low >= high) return -1;
  LineRecord withText = *line;
  withText.text = const_cast<char*>(text.c_str());
  std::string match;
  const char* found = regexSearch(text.c_str() + low, p.regex, match, &withText);
  if (!found || found - text.c_str() >= high) return -1;
  matchText = match;
  return static_cast<int>(found - text.c_str());
}

// The first (forward) or last (up) passing candidate starting in [low, high).
int candidateIn(const Pattern& p, const LineRecord* line, const FileRecord* file, long low,
                long high) {
  std::string text = comparedText(p, line);
  high = std::min<long>(high, static_cast<long>(text.size()));
  if (p.regular() && p.forward()) return regexCandidate(p, line, file, text, low, high);
  if (p.forward()) {
    for (long at = low; at < high; ++at)
      if (candidateLength(p, line, file, text, static_cast<size_t>(at)) >= 0)
        return static_cast<int>(at);
  } else {
    for (long at = high - 1; at >= low; --at)
      if (candidateLength(p, line, file, text, static_cast<size_t>(at)) >= 0)
        return static_cast<int>(at);
  }
  return -1;
}

struct Position {
  FileRecord* file;
  LineRecord* line;
  int index;
};

// Where a walk ends: the line it started from, once it comes round to it
// again.  The replace loop keeps one for all its searches.
struct Limit {
  FileRecord* file = nullptr;
  LineRecord* line = nullptr;
  int index = 0;
  bool around = false;
};

// A buffer whose text a replacement may change: not read only, and not a
// run's ErrList or Output.
bool changeableBuffer(const FileRecord* file) {
  return !(file->openFlags & OPEN_READ_ONLY) &&
         !(file->bufferFlags & (BUFFER_ERRLIST | BUFFER_OUTPUT));
}

// The buffer after (or before) `file` in the walk; the limit's own buffer is
// always visited so that the walk ends there.
FileRecord* walkBuffer(const Pattern& p, FileRecord* file, const Limit& limit) {
  do {
    file = p.forward() ? file->next : file->prev;
  } while (p.changeable && file != limit.file && !changeableBuffer(file));
  return file;
}

// The next line of the walk, or false at the end of the walk.
bool step(const Pattern& p, Position& at, const Limit& limit) {
  LineRecord* next = p.forward() ? at.line->next : at.line->prev;
  if (next) return at.line = next, true;
  if (!(p.options & SEARCH_LOOP)) return false;
  at.file = walkBuffer(p, at.file, limit);
  at.line = p.forward() ? at.file->lines : lastLine(at.file->lines);
  return true;
}

// Searches from `at` (its index is the start position); on success `at`
// holds the occurrence.  A walk whose limit line is in the ring ends there;
// any other walk ends once it has gone round every buffer.
bool findFrom(const Pattern& p, Position& at, Limit& limit) {
  long start = at.index;
  int32_t buffersLeft = countLines(at.file) + 1;
  for (bool first = true;; first = false) {
    if (!first && at.line == limit.line) limit.around = true;
    bool last = at.line == limit.line && limit.around;
    if (isTextLine(at.line)) {
      long low = first && p.forward() ? start : 0;
      long high = first && !p.forward() ? start : 1L << 30;
      if (last && p.forward()) high = std::min<long>(high, limit.index);
      if (last && !p.forward()) low = std::max<long>(low, limit.index);
      int found = candidateIn(p, at.line, at.file, low, high);
      if (found >= 0) return at.index = found, true;
    }
    FileRecord* from = at.file;
    if (last || !step(p, at, limit)) return false;
    if (at.file != from && --buffersLeft < 0) return false;
  }
}

// The start position of a search from the cursor column, moved by `skip`.
int startIndex(const LineRecord* line, int column, int skip, int options) {
  long length = static_cast<long>(std::char_traits<char>::length(line->text));
  long start = column + editorState.currentFile->hScroll - editorState.textLeft;
  start += options & SEARCH_UP ? -skip : skip;
  return static_cast<int>(std::clamp<long>(start, 0, length));
}

bool notFound(const Pattern& p, Message& message) {
  setMessage(message, p.text, " not found");
  return false;
}

bool findText(const Pattern& p, Position& at, int skip, Limit* shared, Message& message) {
  at.index = startIndex(at.line, editorState.cursorColumn, skip, p.options);
  Limit own{at.file, at.line, at.index, false};
  return findFrom(p, at, shared ? *shared : own) || notFound(p, message);
}

// Find Next's search: a regular-expression match at the cursor is passed by
// its length, at least one character.
bool findNext(const Pattern& p, Position& at, Message& message) {
  if (!p.regular()) return findText(p, at, 1, nullptr, message);
  Position from = at;
  if (!findText(p, at, 0, nullptr, message)) return false;
  if (at.line != from.line || at.file != from.file ||
      at.index != startIndex(from.line, editorState.cursorColumn, 0, p.options))
    return true;
  at = from;
  return findText(p, at, std::max<int>(1, static_cast<int>(matchText.size())), nullptr, message);
}

void showOccurrence(const Position& at) {
  rememberPosition(at.line);
  editorState.currentFile = at.file;
  placeCursorAt(at.line, at.file, at.index);
  redrawAtCursor();
}

void findNextCommand() {
  if (searchState.searchString.empty()) return;
  Message message;
  Pattern p;
  Position at{editorState.currentFile, editorState.currentLine, 0};
  if (preparePattern(p, searchState.searchString, searchState.searchOptions, message) &&
      findNext(p, at, message))
    return showOccurrence(at);
  showModal(message);
  if (editorState.replaying || editorState.repeatCount > 0) {
    abandonPendingKeys();
    editorState.redrawOwed = true;
  }
}

// --- Replacing -----------------------------------------------------------------

size_t wordEnd(const std::string& text, int words) {
  size_t at = 0;
  for (int n = 0; n < words && at < text.size(); ++n) {
    at = text.find_first_not_of(' ', at);
    if (at == std::string::npos) return text.size();
    at = text.find(' ', at);
    if (at == std::string::npos) return text.size();
  }
  return at;
}

int wordCount(const std::string& text) {
  int n = 0;
  for (size_t at = text.find_first_not_of(' '); at != std::string::npos;
       at = text.find_first_not_of(' ', text.find(' ', at)))
    ++n;
  return n;
}

// Replaces `length` characters at `at` of `line` by `with`, recording the
// old line with chain number `chain` (then increased).
bool replaceIn(LineRecord* line, FileRecord* file, size_t at, size_t length,
               const std::string& with, int& chain, Message& message) {
  LineRecord* snapshot = copyLine(message, line);
  if (!snapshot) return false;
  std::string text = line->text;
  text.replace(std::min(at, text.size()), length, with);
  if (!replaceLineText(line, text)) {
    freeLines(snapshot);
    setMessage(message, "out of memory");
    return false;
  }
  if (settingValue(&Settings::undo_limit) > 0) {
    if (recordUndo(snapshot, nullptr, line, nullptr, file, LINE_CHANGED, chain++, message) < 0)
      return false;
  } else {
    freeLines(snapshot);
    loseSavePoint(file);
  }
  markFileChanged(file);
  return true;
}

// Replaces the occurrence at `at`; how far the search goes on from there.
int replaceOne(const Pattern& p, const Position& at, int& chain, Message& message) {
  const std::string& with = searchState.replaceString;
  size_t index = static_cast<size_t>(at.index);
  // A read-only buffer and a folded view (copies of the lines) are not
  // changed; an occurrence reaching into the next line needs both.
  bool spansLines =
      !p.regular() && wordCount(std::string(at.line->text).substr(index)) < wordCount(p.text);
  if (!lineEditable(at.line) || (spansLines && !lineEditable(at.line->next))) {
    setMessage(message, "read only");
    return -1;
  }
  if (p.regular()) {
    std::string text = comparedText(p, at.line);
    if (candidateLength(p, at.line, at.file, text, index) < 0) return -1;
    bool empty = matchText.empty();
    if (!replaceIn(at.line, at.file, index, matchText.size(), with, chain, message)) return -1;
    // Past an empty match the search goes on after the character it stood at.
    return static_cast<int>(with.size()) + (empty ? 1 : 0);
  }
  int words = wordCount(p.text);
  int here = wordCount(std::string(at.line->text).substr(index));
  if (here >= words) {
    if (!replaceIn(at.line, at.file, index, p.text.size(), with, chain, message)) return -1;
    return static_cast<int>(with.size());
  }
  size_t searchHere = wordEnd(p.text, here);
  size_t withHere = wordEnd(with, here);
  LineRecord* next = at.line->next;
  if (!replaceIn(at.line, at.file, index, searchHere, with.substr(0, withHere), chain, message))
    return -1;
  std::string restSearch = trimmedLeft(p.text.substr(searchHere));
  std::string restWith = trimmedLeft(with.substr(withHere));
  size_t start = std::string(next->text).find_first_not_of(' ');
  if (start == std::string::npos) start = 0;
  if (!replaceIn(next, at.file, start, restSearch.size(), restWith, chain, message)) return -1;
  next->changes += 1;
  return static_cast<int>(withHere);
}

// The loop's searches end where the loop began.
struct ReplaceLoop {
  Pattern pattern;
  Limit limit;
  Position at{};
  int startCount = 0;
  FileRecord* startFile = nullptr;

  // Keeps the loop's end point in place when text before it changed.
  void shiftLimit(const Position& where, int removed, int inserted) {
    if (where.line == limit.line && where.index < limit.index)
      limit.index = std::max(where.index, limit.index - removed + inserted);
  }

  bool replaceHere(int& chain, int& length, Message& message) {
    std::string before = at.line->text;
    length = replaceOne(pattern, at, chain, message);
    if (length < 0) return false;
    at.line->changes += 1;
    shiftLimit(at, static_cast<int>(before.size()),
               static_cast<int>(std::char_traits<char>::length(at.line->text)));
    return true;
  }

  // The cursor on the occurrence, and the window drawn round it for the
  // question; unwatched, only the loop's end draws.
  void place() {
    editorState.currentFile = at.file;
    editorState.currentLine = at.line;
    placeCursorAt(at.line, at.file, at.index);
    if (screen().watched())
      redrawAtCursor();
    else
      editorState.cursorRow = clampRow(editorState.cursorRow, editorState.currentLine);
  }
};

// The cursor column that a search from character `index` starts at.
int columnFor(int index) { return editorState.textLeft + index - editorState.currentFile->hScroll; }

bool advance(ReplaceLoop& loop, int skip, Message& message) {
  editorState.currentFile = loop.at.file;
  editorState.cursorColumn = columnFor(loop.at.index);
  loop.at.index = 0;
  return findText(loop.pattern, loop.at, skip, &loop.limit, message);
}

bool goReplace(ReplaceLoop& loop, Message& message) {
  int chain = 0;
  FileRecord* chainFile = loop.at.file;
  for (;;) {
    if (loop.at.file != chainFile) chain = 0, chainFile = loop.at.file;
    int length = 0;
    if (!loop.replaceHere(chain, length, message)) return false;
    Message ignored;
    Position last = loop.at;
    if (!advance(loop, length, ignored)) {
      loop.at = last;
      return true;
    }
  }
}

bool undoLast(ReplaceLoop& loop, Message& message) {
  FileRecord* file = loop.at.file;
  if (file != loop.startFile || file->undoCount <= loop.startCount) return true;
  LineRecord* line = loop.at.line;
  if (undoStep(line, file, editorState.placeMarks, message, false) != 0) return false;
  loop.pattern.options ^= SEARCH_UP;
  Message ignored;
  advance(loop, 1, ignored);
  loop.pattern.options ^= SEARCH_UP;
  return true;
}

void replaceLoop() {
  if (searchState.searchString.empty()) return;
  if (searchState.searchOptions & SEARCH_IGNORE_CASE)
    searchState.searchString = lowered(searchState.searchString);
  FileRecord* homeFile = editorState.currentFile;
  LineRecord* homeLine = editorState.currentLine;
  int homeColumn = editorState.cursorColumn;
  ReplaceLoop loop;
  Message message;
  loop.at = {editorState.currentFile, editorState.currentLine, 0};
  loop.startFile = editorState.currentFile;
  loop.startCount = editorState.currentFile->undoCount;
  bool ok =
      preparePattern(loop.pattern, searchState.searchString, searchState.searchOptions, message);
  loop.pattern.changeable = true;
  if (ok) {
    loop.limit.file = editorState.currentFile;
    loop.limit.line = editorState.currentLine;
    loop.limit.index =
        startIndex(editorState.currentLine, editorState.cursorColumn, 0, searchState.searchOptions);
    loop.at.index = loop.limit.index;
    ok = findFrom(loop.pattern, loop.at, loop.limit) || notFound(loop.pattern, message);
  }
  bool failed = !ok;
  for (bool going = ok; going;) {
    loop.place();
    int answer = windows::replaceQuestion(editorState.cursorRow);
    int chain = 0, length = 0;
    Message ignored;
    switch (answer) {
      case REPLACE_YES:
        failed = !loop.replaceHere(chain, length, message);
        going = !failed && advance(loop, length, ignored);
        break;
      case REPLACE_NO:
        going = advance(loop, 1, ignored);
        break;
      case REPLACE_GO:
        failed = !goReplace(loop, message);
        going = false;
        break;
      case REPLACE_UNDO_LAST:
        failed = !undoLast(loop, message);
        going = !failed;
        break;
      default:
        going = false;
    }
  }
  if (failed) showModal(message);
  editorState.currentFile = homeFile;
  editorState.currentLine = homeLine;
  editorState.cursorColumn = homeColumn;
  redrawAtCursor();
}

}  // namespace

void searchCommand(EditorKey key) {
  if (key == ctrlKey('F'))
    findNextCommand();
  else
    replaceLoop();
}

// The folded view's search: forward from `from`, column 0, within its buffer.
LineRecord* foldSearch(LineRecord* from) {
  if (searchState.searchString.empty() || !from) return nullptr;
  Pattern p;
  Message message;
  int options = searchState.searchOptions & ~(SEARCH_UP | SEARCH_LOOP);
  if (!preparePattern(p, searchState.searchString, options, message)) return nullptr;
  Position at{editorState.currentFile, from, 0};
  Limit limit{editorState.currentFile, from, 0, false};
  return findFrom(p, at, limit) ? at.line : nullptr;
}

}  // namespace kurvo
