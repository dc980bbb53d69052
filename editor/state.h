// The interactive editor's state: one instance, used only by the editor
// thread.  Other threads see it through the snapshot (requests.h).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/keys.h"
#include "text/linelist.h"

namespace kurvo {

// Where a text of `oldLength` bytes has been edited into one of `newLength`:
// its first `prefix` and its last `suffix` bytes are still the old ones.
struct EditedSpan {
  size_t oldLength = 0, newLength = 0, prefix = 0, suffix = 0;

  // No edit yet of a text of `length` bytes.
  static EditedSpan unchanged(size_t length) { return {length, length, length, length}; }
  // Records that `removed` bytes at `at` of the text as it now is were
  // replaced by `inserted` bytes.
  void replaced(size_t at, size_t removed, size_t inserted) {
    prefix = std::min(prefix, at);
    suffix = std::min(suffix, newLength - std::min(newLength, at + removed));
    newLength = newLength - std::min(newLength, removed) + inserted;
  }
};

// A line editor's copy of a whole line; the window shows it from `from`
// (the buffer's horizontal scroll when it was taken).
struct WorkingCopy {
  std::string text;
  size_t from = 0;
  // What the line editor changed in it since it took it from its line.
  EditedSpan changed;

  std::string_view shown() const {
    return std::string_view(text).substr(std::min(from, text.size()));
  }
};

// The one marked region: a run of lines or a rectangle, in one buffer.
struct Region {
  LineRecord* first = nullptr;
  LineRecord* last = nullptr;
  FileRecord* file = nullptr;
  int lineMarkState = 0;  // 0 none, 1 first line set, 2 complete
  int rectMarkState = 0;  // the same for a rectangle (columns in the file)
  bool markChanged = false;
};

// Search options (searchOptions bits).
enum : int {
  SEARCH_UP = 0x01,
  SEARCH_BLOCK = 0x02,
  SEARCH_IGNORE_CASE = 0x04,
  SEARCH_LOOP = 0x08,
  SEARCH_REGEX = 0x10,
};

struct SearchState {
  std::string searchString;  // at most 79 characters; empty: none set
  std::string replaceString;
  int searchOptions = 0;
};

struct EditorState {
  FileRecord* currentFile = nullptr;
  LineRecord* currentLine = nullptr;
  int cursorColumn = 1;
  int cursorRow = 1;
  int screenLeft = 1;
  int screenRight = 80;
  int screenTop = 1;
  int screenBottom = 24;
  int textLeft = 1;
  int textTop = 1;
  int textRows = 23;
  int textColumns = 79;
  bool insertMode = false;
  bool insertHeld = false;  // a text from the windows is being typed: it inserts
  bool fastMode = false;
  int repeatCount = 0;
  bool replaying = false;
  int deleteGroup = 0;
  FileRecord* positionRing = nullptr;
  FileRecord* placeMarks = nullptr;

  // The screen.
  bool redrawOwed = false;

  // The key reader.
  EditorKey lastKey = KEY_NONE;
  bool multiplierSet = false;  // set by a request: the next key read is repeated
  bool fresh = false;          // the last key came from the queue
  bool quoted = false;         // the last key came through Alt+K: taken as a character
  uint16_t keyDepth = 0;       // macro expansions that produced the last key
  bool keyMapActive = false;
  bool teaching = false;
  KeyCodes lastMacro;
  bool macroTaught = false;
  bool promptShown = false;

  // The line editor's working copy, for the snapshot and the plot window:
  // the running line editor's own while there is one, else the last one's.
  const WorkingCopy* liveWorkingCopy = nullptr;
  // Where the running line editor keeps the text its line had before it
  // first stored its copy (null there until then); null outside one.
  char* const* liveBefore = nullptr;
  WorkingCopy workingCopy;
  int workingIndex = 0;
  // The line and text that the last copy equals, while the command loop's
  // next line editor may take it up again (only a sideways scroll ran since
  // the line editor stored it); null otherwise.
  const LineRecord* keptLine = nullptr;
  const char* keptText = nullptr;

  // Running scripts.
  int nesting = 0;          // runEditor entries active
  int32_t stoppedLine = 0;  // where the running script stopped (a breakpoint)
  bool undoing = false;
  bool closing = false;  // every buffer is being closed: no key is waited for

  // The command-line history (a line list, newest first).
  LineRecord* commandHistory = nullptr;
  // The command line's own insert mode, and whether it holds the status row.
  bool commandInsertMode = true;
  bool commandLineOpen = false;
};

extern EditorState editorState;
extern Region regionState;
extern SearchState searchState;

// The editor's limits.
inline constexpr int kMacroLength = 128;
inline constexpr int kMacroNestingLimit = 64;
inline constexpr int kWorkingRoom = 256;

}  // namespace kurvo
