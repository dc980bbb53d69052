// Key sequences into the editor without a window, on a small buffer.  The
// input: a first line "t" or "b" (a text or a binary buffer), the file's
// bytes up to a line "--keys--", then key codes in the two-character
// notation of `kurvo --keys` (line ends skipped), at most kKeyBudget.  The
// keys are typed in sequences, each ending after a save (^W) or at the end
// of the input.  After every sequence:
// - a save that wrote the file left it holding the buffer: a binary one's
//   bytes, a text one's lines as the editor reads the file back;
// - undoing back to the start restores the bytes the buffer was opened
//   with, and redoing as many steps the bytes before the undoing, to the
//   last blank (a round that changed only the blanks at a line's end gives
//   the line its text back),
// as long as the buffer is current and its history whole.  Keys that open
// the command line (which runs system commands) are left out, and a
// multiplier has one digit, so that the keys stay within their budget.
#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "editor/session.h"
#include "editor/state.h"
#include "fuzz_support.h"
#include "text/files.h"
#include "text/keys.h"
#include "text/linelist.h"
#include "text/settings.h"

namespace {

using namespace kurvo;
using kurvo::fuzz::check;

constexpr size_t kKeyBudget = 64;
constexpr std::string_view kKeysLine = "\n--keys--\n";
constexpr auto kPatience = std::chrono::seconds(10);

struct Input {
  bool binary = false;
  std::string_view file;
  std::vector<KeyCodes> sequences;
};

bool isMultiplierDigit(EditorKey code) {
  return keyClass(code) == '%' && keyLow(code) >= '0' && keyLow(code) <= '9';
}

bool allowed(EditorKey code, EditorKey previous) {
  if (code == KEY_ESC || code == eventKey('C')) return false;
  return !(isMultiplierDigit(code) && isMultiplierDigit(previous));
}

Input parse(std::string_view bytes) {
  Input input;
  input.binary = !bytes.empty() && bytes[0] == 'b';
  size_t start = bytes.find('\n');
  bytes = start == std::string_view::npos ? std::string_view() : bytes.substr(start + 1);
  size_t keys = bytes.find(kKeysLine);
  input.file = bytes.substr(0, keys);
  std::string notation;
  if (keys != std::string_view::npos)
    for (char c : bytes.substr(keys + kKeysLine.size()))
      if (c != '\n' && c != '\r') notation += c;
  KeyCodes sequence;
  EditorKey previous = 0;
  size_t count = 0;
  for (size_t i = 0; i + 1 < notation.size() && count < kKeyBudget; i += 2) {
    EditorKey code = keyCode(notation[i], notation[i + 1]);
    if (!allowed(code, previous)) continue;
    previous = code;
    ++count;
    sequence.push_back(code);
    if (code == ctrlKey('W')) input.sequences.push_back(std::move(sequence)), sequence = {};
  }
  input.sequences.push_back(std::move(sequence));
  return input;
}

LineRecord* linesOf(const FileRecord* file) {
  return file->unfoldedLines ? file->unfoldedLines : file->lines;
}

// The bytes a save of the buffer writes.
std::string bufferBytes(const FileRecord* file) {
  std::string bytes;
  LineRecord* first = linesOf(file)->next;
  if (!first || !first->next) return bytes;
  bool compress = settingValue(&Settings::tab_compress) != 0;
  for (LineRecord* line = first; line->next; line = line->next) {
    if (first->flags & OPEN_BINARY) {
      bytes += first->flags & OPEN_ALT_REP ? altRepToBytes(line->text) : hexToBytes(line->text);
    } else {
      std::string text = compress ? compressLeadingBlanks(line->text) : std::string(line->text);
      bytes += text + '\n';
    }
  }
  return bytes;
}

// Bytes for a report: printable ASCII as it is, the others as \xNN.
std::string quoted(const std::string& bytes) {
  std::string text = "\"";
  for (unsigned char c : bytes) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02x", c);
    text += c >= 0x20 && c < 0x7f && c != '\\' ? std::string(1, static_cast<char>(c)) : hex;
  }
  return text + "\"";
}

// The texts between a list's markers as a read of them gives them (tabs
// expanded) without their trailing blanks, each followed by a line end.
std::string trimmedLines(const LineRecord* list) {
  std::string text;
  for (const LineRecord* l = list->next; l && l->next; l = l->next) {
    std::string line = expandTabs(l->text);
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + '\n';
  }
  return text;
}

struct FileStamp {
  ino_t inode = 0;
  off_t size = -1;
  timespec changed{};
  bool operator==(const FileStamp& o) const {
    return inode == o.inode && size == o.size && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

FileStamp stampOf(const std::string& path) {
  struct stat s;
  if (stat(path.c_str(), &s) != 0) return {};
  return {s.st_ino, s.st_size, s.st_ctim};
}

class KeysRun {
 public:
  KeysRun(const std::string& path, bool binary) : path_(path) {
    Message message;
    FileRecord* ring = nullptr;
    check(openFileArguments({{path, binary ? "-b" : ""}}, ring, message) == 0,
          "cannot open the buffer: " + message);
    prepareEditor(80, 25);
    session_.start(ring);
    put({eventKey('@')});
    if (FileRecord* f = ours())
      start_ = bufferBytes(f);
    else
      historyBroken_ = true;
  }
  ~KeysRun() { session_.finish(); }

  void type(const KeyCodes& codes) {
    if (codes.empty() || session_.finished()) return;
    FileStamp before = stampOf(path_);
    put(codes);
    // A neutral key ends the line editor's round, so that the line being
    // edited is recorded; when a prompt left open takes it, the second does.
    put({eventKey('@'), eventKey('@')});
    FileRecord* f = plainState() ? ours() : nullptr;
    if (!f) return;
    if (codes.back() == ctrlKey('W') && !(stampOf(path_) == before)) checkSaved(f);
    checkUndoAndRedo(f);
  }

 private:
  void put(const KeyCodes& codes) {
    uint64_t last = session_.put(codes);
    check(session_.waitInputTaken(last, kPatience), "the editor did not take its keys");
  }

  // The buffer when it is current and its history whole.
  FileRecord* ours() const {
    FileRecord* f = editorState.currentFile;
    if (session_.finished() || !f || !f->name || path_ != f->name) return nullptr;
    if (f->undoCount != f->undoPosition || historyBroken_) return nullptr;
    return f;
  }

  bool plainState() const {
    return !session_.finished() && !editorState.promptShown && !editorState.teaching &&
           editorState.repeatCount == 0 && !editorState.commandLineOpen && editorState.nesting <= 1;
  }

  // A binary buffer's file holds its bytes; a text buffer's file, read as
  // the editor reads it, gives its lines (a line not edited keeps the bytes
  // it was read from: tabs, the blanks at its end).
  void checkSaved(const FileRecord* f) {
    if (linesOf(f)->next && (linesOf(f)->next->flags & OPEN_BINARY)) {
      std::string saved = fuzz::readBytes(path_);
      check(saved == bufferBytes(f), "the saved file holds " + quoted(saved) +
                                         " for the buffer's " + quoted(bufferBytes(f)));
      return;
    }
    std::string expected = trimmedLines(linesOf(f));
    // A buffer without lines is an empty file, which reads as one blank line.
    if (expected.empty()) {
      check(fuzz::readBytes(path_).empty(), "a buffer without lines saved as bytes");
      return;
    }
    FileRecord* ring = nullptr;
    Message message;
    check(openIntoRing(ring, path_.c_str(), "", message) == 0,
          "the saved file cannot be read: " + message);
    parkStream();
    std::string saved = trimmedLines(ring->lines);
    freeLines(ring->lines);
    freeLines(ring);
    check(saved == expected,
          "the saved file reads as " + quoted(saved) + " for the buffer's " + quoted(expected));
  }

  // Undoes step by step back to the start, then redoes as many steps.  Undo
  // is ignored on a protected line: a folded view is left first (Ctrl+V
  // leaves any), and the cursor goes to the first line.
  void checkUndoAndRedo(FileRecord* f) {
    if (f->unfoldedLines) put({ctrlKey('V')});
    put({KEY_CTRL_HOME});
    if (!(f = ours()) || !plainState() || f->unfoldedLines) return brokenHistory();
    std::string now = bufferBytes(f);
    int undone = 0;
    for (int limit = f->undoCount + 1; f->undoCount > 0 && undone < limit; ++undone) {
      put({ctrlKey('U')});
      if (!(f = ours()) || !plainState()) return brokenHistory();
    }
    check(bufferBytes(f) == start_, "undoing everything gives " + quoted(bufferBytes(f)) +
                                        " instead of the opened " + quoted(start_));
    for (int step = 0; step < undone; ++step) {
      put({ctrlKey('R')});
      if (!(f = ours()) || !plainState()) return brokenHistory();
    }
    check(bufferBytes(f) == now,
          "redoing what was undone gives " + quoted(bufferBytes(f)) + " instead of " + quoted(now));
  }

  void brokenHistory() { historyBroken_ = true; }

  std::string path_;
  EditorSession session_;
  bool historyBroken_ = false;
  std::string start_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::setUpOnce(true);
  fuzz::InWorkDirectory here;
  Input input = parse({reinterpret_cast<const char*>(data), size});
  std::string path = fuzz::writeInput("t.txt", input.file);
  KeysRun run(path, input.binary);
  for (const KeyCodes& sequence : input.sequences) run.type(sequence);
  return 0;
}
