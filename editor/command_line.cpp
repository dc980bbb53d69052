// The command line: go to a line, scroll, search and substitute, help and
// the configuration, edit and rename files, quit.
#include "editor/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "editor/buffers.h"
#include "editor/display.h"
#include "editor/help_buffer.h"
#include "editor/line_commands.h"
#include "editor/line_editor.h"
#include "editor/screen.h"
#include "editor/search.h"
#include "editor/session.h"
#include "editor/state.h"
#include "editor/system_command.h"
#include "editor/undo.h"
#include "script/variable_display.h"
#include "text/config.h"
#include "text/files.h"
#include "text/key_input.h"
#include "text/settings.h"

namespace kurvo {

namespace {

inline constexpr int kHistoryLimit = 10;

bool isCommandSeparator(char c) { return c == ' ' || c == '\t' || isSeparator(c); }

// The first up to 9 characters that are not separators.
std::string firstWord(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && n < 9 && !isCommandSeparator(text[n])) ++n;
  return std::string(text.substr(0, n));
}

std::string_view trimmedLeft(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// The text after the first word and its separators.
std::string_view arguments(std::string_view text, const std::string& word) {
  return trimmedLeft(text.substr(word.size()));
}

// --- Lines and buffers -------------------------------------------------------------

void showLine(LineRecord* line) {
  rememberPosition(line);
  editorState.currentFile->hScroll = 0;
  placeCursorAt(line, editorState.currentFile, 0);
  redrawAtCursor();
}

int goToLine(long number, Message& message) {
  LineRecord* line = findLine(editorState.currentFile->lines, static_cast<int32_t>(number));
  if (!line) {
    setMessage(message, "not found");
    return 1;
  }
  showLine(line);
  return 0;
}

// Makes `file` current, shown from its first line.
void showFromTop(FileRecord* file) {
  storePosition();
  LineRecord* first = file->lines->next ? file->lines->next : file->lines;
  rememberPosition(first);
  editorState.currentFile = file;
  file->lineNumber = 2;
  editorState.cursorColumn = editorState.textLeft;
  editorState.cursorRow = editorState.textTop;
  redrawAtCursor();
}

using OpenBuffer = int (*)(FileRecord*& ring, Message& message);

int showSpecialBuffer(const char* name, OpenBuffer open, Message& message) {
  FileRecord* found = ringFindName(editorState.currentFile, name);
  if (!found) {
    FileRecord* at = editorState.currentFile;
    if (open(at, message) != 0) return 1;
    found = at;
  }
  showFromTop(found);
  return 0;
}

int openConfig(FileRecord*& ring, Message& message) { return openConfigBuffer(ring, message); }

// The configuration buffer, whose text then becomes the settings: editing it
// and giving "cfg" again applies the changes.
int showConfiguration(Message& message) {
  if (showSpecialBuffer("kurvo.cfg", openConfig, message) != 0) return 1;
  readSettings(editorState.currentFile->lines->next, builtinNames());
  redrawAtCursor();
  return 0;
}

// "e name -opt name ...": every name opened with the option words after it.
int editFiles(std::string_view args, Message& message) {
  FileRecord* before = editorState.currentFile;
  FileRecord* at = editorState.currentFile;
  bool failed = false;
  while (!(args = trimmedLeft(args)).empty()) {
    size_t end = std::min(args.find(' '), args.size());
    std::string name(args.substr(0, end));
    args.remove_prefix(end);
    std::string options(trimmedLeft(args));
    while (!(args = trimmedLeft(args)).empty() && args.front() == '-')
      args.remove_prefix(std::min(args.find(' '), args.size()));
    Message failure;
    if (checkDuplicate(name.c_str(), at, failure) != 0 ||
        openIntoRing(at, name.c_str(), options.c_str(), failure) != 0) {
      if (!failed) message = failure.empty() ? name : failure;
      failed = true;
    }
  }
  if (before->next != before) showFromTop(before->next);
  return failed ? 1 : 0;
}

// The lines of the file `name` between its markers, or null with the message.
LineRecord* fileLines(const std::string& name, uint8_t flags, Message& message) {
  FILE* stream = std::fopen(name.c_str(), "r");
  if (!stream) {
    setMessage(message, name, " cannot be opened");
    return nullptr;
  }
  Message ignored;
  ReadNotes notes;
  // The lines take the buffer's flags, not what this file's own reading found.
  auto lineFlags = static_cast<uint8_t>(flags & ~LINE_FILE_FORM);
  LineRecord* list = readLines(ignored, stream, lineFlags, kNoLimit, &notes);
  std::fclose(stream);
  if (!list) {
    setMessage(message, "file error");
    return nullptr;
  }
  // A line cannot hold a NUL byte: merged, what follows one would be lost.
  if (notes.nulBytes) {
    forgetFileForms(list);
    freeLines(list);
    setMessage(message, nulBytesNote(name.c_str()));
    return nullptr;
  }
  for (LineRecord* l = list; l; l = l->next)
    l->flags = static_cast<uint8_t>(lineFlags | (l->flags & LINE_FILE_FORM));
  LineRecord* end = lastLine(list);
  LineRecord* first = list->next == end ? nullptr : list->next;
  if (first) {
    first->prev = nullptr;
    end->prev->next = nullptr;
  }
  list->next = nullptr;
  end->prev = nullptr;
  freeLines(list);
  freeLines(end);
  if (!first) setMessage(message, "");
  return first;
}

// Inserts the lines of `lines` after `after` as one undo step.
void insertMerged(LineRecord* after, LineRecord* lines) {
  FileRecord* file = editorState.currentFile;
  LineRecord* last = lastLine(lines);
  for (LineRecord* l = lines; l; l = l->next) l->changes = 1;
  int32_t count = countLines(lines);
  last->next = after->next;
  after->next->prev = last;
  after->next = lines;
  lines->prev = after;
  int32_t from = after->number + 1;
  renumberFrom(after, file);
  shiftPlaceMarks(editorState.placeMarks, file, from, count);
  markFileChanged(file);
  Message message;
  showFailure(recordUndo(lines, last, after, nullptr, file, LINES_INSERTED, 0, message), message);
}

// "m name ...": the files' lines after the current line (before the end
// marker when it is current).
int mergeFiles(std::string_view args, Message& message) {
  LineRecord* after =
      editorState.currentLine->next ? editorState.currentLine : editorState.currentLine->prev;
  if (editorState.currentFile->unfoldedLines)
    return setMessage(message, "expand before marking"), 1;
  if (!lineEditable(after->next) && !lineEditable(after))
    return setMessage(message, "read only"), 1;
  int status = 0;
  while (!(args = trimmedLeft(args)).empty() && status == 0) {
    size_t end = std::min(args.find(' '), args.size());
    std::string name(args.substr(0, end));
    args.remove_prefix(end);
    LineRecord* lines = fileLines(name, after->flags, message);
    if (lines) {
      insertMerged(after, lines);
      after = lastLine(lines);
    } else if (!message.empty()) {
      status = 1;
    }
  }
  redrawAtCursor();
  return status;
}

// "e" alone or with a "*" lists the directory.
int editOrList(std::string_view args, Message& message) {
  if (!args.empty() && args.find('*') == std::string_view::npos) return editFiles(args, message);
  runListing(args.empty() ? std::string("ls -C") : "ls -C " + std::string(args));
  return 0;
}

// The buffer's full list, also while a folded view is shown.
LineRecord* fullList(const FileRecord* file) {
  return file->unfoldedLines ? file->unfoldedLines : file->lines;
}

}  // namespace

int renameBuffer(std::string_view name, Message& message) {
  FileRecord* file = editorState.currentFile;
  std::string text(name);
  char* copy = allocText(text.c_str(), text.size());
  if (!copy) {
    setMessage(message, "out of dynamic memory");
    return 1;
  }
  freeText(file->name);
  file->name = copy;
  file->bufferFlags &= static_cast<uint8_t>(~(BUFFER_ERRLIST | BUFFER_OUTPUT));
  file->openFlags &= static_cast<uint8_t>(~OPEN_READ_ONLY);
  setLinesFlags(fullList(file), file->openFlags);
  markFileChanged(file);
  showStatus();
  return 0;
}

BufferNaming namingOf(const FileRecord* file) {
  BufferNaming naming{
      file->name ? file->name : "", file->bufferFlags, file->openFlags, file->changed, {}};
  for (const LineRecord* r = fullList(file); r && r->next; r = r->next)
    naming.lineFlags.push_back(r->flags);
  return naming;
}

void restoreNaming(FileRecord* file, const BufferNaming& naming) {
  if (char* copy = allocText(naming.name.c_str(), naming.name.size())) {
    freeText(file->name);
    file->name = copy;
  }
  file->bufferFlags = naming.bufferFlags;
  file->openFlags = naming.openFlags;
  file->changed = naming.changed;
  size_t i = 0;
  for (LineRecord* r = fullList(file); r && r->next && i < naming.lineFlags.size(); r = r->next)
    r->flags = naming.lineFlags[i++];
  showStatus();
}

namespace {

// --- Search and substitute ---------------------------------------------------------

int optionBits(std::string_view letters) {
  int options = 0;
  for (char c : letters) {
    switch (c) {
      case '-':
        options |= SEARCH_UP;
        break;
      case 'b':
        options |= SEARCH_BLOCK;
        break;
      case 'c':
        options |= SEARCH_IGNORE_CASE;
        break;
      case 'l':
        options |= SEARCH_LOOP;
        break;
      case 'r':
        options |= SEARCH_REGEX;
        break;
      default:
        break;
    }
  }
  return options;
}

// The text up to the next `d` (or the end), taken off the front of `text`.
std::string takeField(std::string_view& text, char d) {
  size_t end = std::min(text.find(d), text.size());
  std::string field(text.substr(0, end));
  text.remove_prefix(std::min(end + 1, text.size()));
  return field;
}

void searchCommandText(std::string_view text) {
  char d = text.front();
  text.remove_prefix(1);
  searchState.searchString = takeField(text, d);
  searchState.searchOptions = optionBits(text);
  searchCommand(ctrlKey('F'));
}

void substituteCommandText(std::string_view text) {
  char d = text[1];
  text.remove_prefix(2);
  searchState.searchString = takeField(text, d);
  searchState.replaceString = takeField(text, d);
  searchState.searchOptions = optionBits(text);
  searchCommand(eventKey('R'));
}

bool isPunct(char c) { return std::ispunct(static_cast<unsigned char>(c)) != 0; }

}  // namespace

int runCommandText(const std::string& whole, Message& message) {
  std::string_view text = trimmedLeft(whole);
  std::string word = firstWord(text);
  if (text.empty() || (word.empty() && !isPunct(text.front()))) return 0;
  char c = text.front();
  if (std::isdigit(static_cast<unsigned char>(c)))
    return goToLine(std::atol(word.c_str()), message);
  if ((c == '+' || c == '-') && text.size() > 1 &&
      std::isdigit(static_cast<unsigned char>(text[1]))) {
    long n = std::atol(std::string(text.substr(1)).c_str());
    return goToLine(editorState.currentLine->number + (c == '+' ? n : -n), message);
  }
  if (c == '@') {
    scrollColumns(std::string(text.substr(1)).c_str());
    redrawAtCursor();
    return 0;
  }
  if (word == "?" || word == "help")
    return showSpecialBuffer(kEditorHelpName, openHelpBuffer, message);
  if (word == "cfg" || word == "configure") return showConfiguration(message);
  if (word == "e" || word == "edit") return editOrList(arguments(text, word), message);
  if ((word == "r" || word == "rename") && !arguments(text, word).empty())
    return renameBuffer(arguments(text, word), message);
  if ((word == "m" || word == "merge") && !arguments(text, word).empty())
    return mergeFiles(arguments(text, word), message);
  if (word == "quit") {
    pushKey(ctrlKey('Q'));
    return 0;
  }
  if (!word.empty() && (word.back() == 'v' || word.rfind("view", 0) == 0)) {
    // The report's buffer is made current and shown.
    showValue(trimmedLeft(text.substr(word.size())));
    return 0;
  }
  if (c == 'c' && text.size() > 1 && isPunct(text[1]) && text[1] != ':') {
    substituteCommandText(text);
    return 0;
  }
  if (isPunct(c) && c != '\\') {
    searchCommandText(text);
    return 0;
  }
  std::string_view shell = word == "os" ? arguments(text, word) : text;
  runSystemCommand(std::string(shell));
  return 0;
}

namespace {

// --- The history and the editing ---------------------------------------------------

bool blankText(const char* text) { return text[std::strspn(text, " ")] == '\0'; }

// A new empty entry at the front unless the newest one is blank already.
bool openEntry(Message& message) {
  LineRecord*& head = editorState.commandHistory;
  if (head && blankText(head->text)) return true;
  LineRecord* cursor = head;
  if (insertLine(cursor, head, "", message, false) != 0) {
    setMessage(message, "out of mem");
    return false;
  }
  renumberFrom(head, nullptr);
  return true;
}

// Removes older entries equal to the newest and the ones beyond the limit.
void tidyHistory() {
  LineRecord*& head = editorState.commandHistory;
  if (!head) return;
  int count = 1;
  for (LineRecord* l = head->next; l;) {
    LineRecord* next = l->next;
    if (std::strcmp(l->text, head->text) == 0 || count >= kHistoryLimit) {
      Message ignored;
      LineRecord* cursor = l;
      removeLine(cursor, head, ignored);
    } else {
      ++count;
    }
    l = next;
  }
}

int editingWidth() {
  return editorState.screenRight - editorState.screenLeft + 1 - (wideScreen() ? 32 : 18);
}

// The command line holds the status row from opening to closing; closing
// tidies the history and gives the row back to the status line.
struct OpenCommandLine {
  OpenCommandLine() {
    editorState.commandLineOpen = true;
    showMessage("", commandAttribute());
    showStatus();
  }
  ~OpenCommandLine() { close(); }
  void close() {
    if (!editorState.commandLineOpen) return;
    tidyHistory();
    editorState.commandLineOpen = false;
    showStatus();
  }
};

// Return on `entry`: the newest entry becomes its text (one starting with
// "|" runs without it and is not kept), the line closes, the command runs.
int enterCommand(LineRecord* entry, OpenCommandLine& open, Message& message) {
  std::string text = entry->text;
  if (!text.empty() && text.front() == '|') {
    text.erase(0, 1);
    replaceLineText(entry, "");
  } else if (entry != editorState.commandHistory) {
    replaceLineText(editorState.commandHistory, text);
  }
  open.close();
  return runCommandText(text, message);
}

}  // namespace

int runCommandLineText(const std::string& text, Message& message) {
  if (!openEntry(message)) return 1;
  OpenCommandLine open;
  replaceLineText(editorState.commandHistory, text);
  return enterCommand(editorState.commandHistory, open, message);
}

int runCommandLine(Message& message) {
  if (!openEntry(message)) return 1;
  OpenCommandLine open;
  LineRecord* entry = editorState.commandHistory;
  int column = editorState.screenLeft;
  for (;;) {
    int key = editLine(entry, nullptr, message, editorState.screenLeft, column, editingWidth(),
                       statusRow(), editorState.commandInsertMode, true, commandAttribute());
    if (key < 0) return 1;
    EditorKey code = static_cast<EditorKey>(key);
    if (code == KEY_INSERT) {
      editorState.commandInsertMode = !editorState.commandInsertMode;
      showStatus();
    } else if (code == KEY_UP || code == KEY_DOWN) {
      LineRecord* to = code == KEY_UP ? entry->next : entry->prev;
      if (to) entry = to;
      column = editorState.screenLeft;
    } else if (code == KEY_RETURN) {
      return enterCommand(entry, open, message);
    } else if (code == KEY_ESC) {
      return 0;
    } else if (code == eventKey('A')) {
      // The line editor hands back a redraw owed since a replay; settled
      // here, it is not asked for again.
      redrawWindow();
    } else if (code != KEY_CENTRE) {
      open.close();
      pushKey(code);
      return 0;
    }
  }
}

namespace {

// --- Return on a read-only line: the file named under the cursor ---------------------

bool isNameCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("_$./-+~@%", c) != nullptr;
}

// The number at `at` of `text` after anything else (`anything`) or only
// after separators and punctuation; 0 when none follows.  `at` moves past it.
long numberAfter(const std::string& text, size_t& at, bool anything) {
  while (at < text.size() && !std::isdigit(static_cast<unsigned char>(text[at])) &&
         (anything || isCommandSeparator(text[at]) || isPunct(text[at])))
    ++at;
  size_t start = at;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
  return at > start ? std::atol(text.substr(start, at - start).c_str()) : 0;
}

// The buffer of `name`, opened after the current one when it is not in the
// ring yet; null when there is no such file.  The name is taken literally.
FileRecord* bufferNamed(const std::string& name) {
  FileRecord* f = editorState.currentFile;
  do {
    if (name == f->name) return f;
    f = f->next;
  } while (f != editorState.currentFile);
  if (access(name.c_str(), R_OK) != 0) return nullptr;
  FileRecord* at = editorState.currentFile;
  Message message;
  if (openIntoRing(at, name.c_str(), "", message) != 0) {
    showModal(message);
    return nullptr;
  }
  return at;
}

// The directory of the "DIR:" heading that ls prints above the names of
// each directory it lists, "" when there is none above `line`.
std::string headingAbove(const LineRecord* line) {
  for (const LineRecord* l = line->prev; l && l->prev; l = l->prev) {
    size_t size = std::strlen(l->text);
    if (size > 1 && l->text[size - 1] == ':') return std::string(l->text, size - 1);
  }
  return {};
}

// The file a name on `line` of a listing made in `listedIn` stands for:
// ls prints names relative to that directory, or inside the heading's
// directory.  Inside the current directory the name stays relative.
std::string listedName(const std::string& listedIn, const LineRecord* line,
                       const std::string& name) {
  if (name.front() == '/') return name;
  std::string heading = headingAbove(line);
  std::string path = !heading.empty() && heading.front() == '/' ? "" : listedIn;
  if (!heading.empty()) path += heading + "/";
  path += name;
  std::error_code error;
  std::string here = std::filesystem::current_path(error).string() + "/";
  if (!error && path.compare(0, here.size(), here) == 0) path.erase(0, here.size());
  return path;
}

}  // namespace

void openNameUnderCursor() {
  std::string text = editorState.currentLine->text;
  size_t at = static_cast<size_t>(std::clamp(cursorTextColumn(), 0, static_cast<int>(text.size())));
  while (at > 0 && at <= text.size() && (at == text.size() || text[at] == ' ') &&
         text[at - 1] == ' ')
    --at;
  while (at > 0 && isNameCharacter(text[at - 1])) --at;
  while (at < text.size() && text[at] == ' ') ++at;
  size_t end = at;
  while (end < text.size() && isNameCharacter(text[end])) ++end;
  std::string name = text.substr(at, end - at);
  while (!name.empty() && (name.back() == '.' || name.back() == '-' || name.back() == '+'))
    name.pop_back();
  end = at + name.size();
  if (name.empty()) return;
  std::string listedIn;
  if (listingDirectory(editorState.currentFile->name, listedIn))
    name = listedName(listedIn, editorState.currentLine, name);
  FileRecord* file = bufferNamed(name);
  if (!file) return;
  long line = numberAfter(text, end, true);
  long column = line > 0 ? numberAfter(text, end, false) : 0;
  showFromTop(file);
  Message message;
  if (line > 0 && goToLine(line, message) == 0 && column > 0) {
    placeCursorAt(editorState.currentLine, editorState.currentFile, static_cast<int>(column - 1));
    redrawAtCursor();
  }
}

}  // namespace kurvo
