// The script runner: the one entry by which a buffer is run as a script.  It
// decides how much of the previous run to keep, preprocesses, encodes,
// declares and runs `main` between the display list's run markers, and turns
// any script error into a report in "ErrList" with the error's position.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "script/lexer.h"
#include "text/linelist.h"

namespace kurvo {

// Calls into the graphics engine and the plot window; the libraries above
// fill them in at start-up, and until then they do nothing.  They run on the
// interpreter's thread with no lock held.
struct RunnerHooks {
  void (*clearLists)() = nullptr;
  void (*setAlwaysLoad)(bool) = nullptr;
  // The plot window's baseView, resetViews, removeMarkers, updateScrollBars.
  void (*resetViews)() = nullptr;
  // Whether the screen is the selected output device (outputMode 0).
  bool (*outputIsScreen)() = nullptr;
  void (*selectScreen)() = nullptr;
  void (*perRunReset)() = nullptr;
  void (*clearWindowIfMarked)() = nullptr;
  void (*markRun)(int which) = nullptr;
  void (*flushPage)() = nullptr;
  // The editor's command loop at a breakpoint (mode 0), with the line's number.
  void (*enterEditor)(const char* lineNumberText) = nullptr;
};

extern RunnerHooks runnerHooks;

// Screen columns the error column is placed in (the editor's text area);
// batch runs and tests use first column 1 and no scrolling.
struct ErrorColumns {
  int first = 1;
  int last = 0;  // 0: never scroll
};

struct RunnerState {
  std::atomic<uint8_t> resetLevel{0};
  LineRecord* lastParsedLines = nullptr;
  std::atomic<bool> scriptRunning{false};
  LineRecord* preprocessed = nullptr;  // list with its own top marker
  char errorMessage[80] = {};
  FileRecord* sourceFile = nullptr;
  ErrorColumns columns;
  // Where the error of the last run lies, for batch reports.
  std::string errorFile;  // the included file, or empty for the source
  int errorFileLine = 0;
  // The error's column in its line as written, before macros were expanded
  // (counted from columns.first, without scrolling).
  int errorSourceColumn = 0;
};

extern RunnerState runnerState;

// Held while script code executes; windows that touch the graphics state
// try it and answer "script is running" instead of blocking.
extern std::recursive_mutex engineLock;

// What a window action answers when a script executes.
inline constexpr const char* kScriptRunning = "script is running";

// The engine lock as a window action takes it: at once or not at all.
class EngineTryLock {
 public:
  EngineTryLock() : owns_(engineLock.try_lock()) {}
  ~EngineTryLock() {
    if (owns_) engineLock.unlock();
  }
  EngineTryLock(const EngineTryLock&) = delete;
  EngineTryLock& operator=(const EngineTryLock&) = delete;
  bool owns() const { return owns_; }

 private:
  bool owns_;
};

enum RunResult : int { RUN_OK = 0, RUN_ERROR = 1, RUN_ERRORS_LISTED = -5 };

int runScript(FileRecord* sourceFile, LineRecord*& listHead, int& errorLine,
              LineRecord*& errListHead, LineRecord* outputHead, int& errorColumn,
              std::string& message);

bool isRunning();
void requestFullReset();
const char* builtinName(int index);
void releaseAll();

// The line of the encoded program being executed, and marking a breakpoint
// in it, for the editor's Alt+H and Alt+N.
int32_t executingSourceLine();
bool setEncodedMark(int32_t sourceLine, uint8_t mark);
// Marks the first encoded line with tokens after `sourceLine` (where Step
// stops next); its source line's number, or 0 when there is none.
int32_t setEncodedMarkAfter(int32_t sourceLine, uint8_t mark);

// One edit of the source buffer, for the incremental update.
enum EditKind : int { EDIT_CHANGED = 0, EDIT_INSERTED = 1, EDIT_DELETED = 2, EDIT_RANGE = 3 };
struct EditReport {
  EditKind kind;
  LineRecord* first;  // the affected lines (for deletions: copies of them)
  LineRecord* last;
  const char* oldText;   // a changed line's text before the edit
  LineRecord* oldLines;  // for a changed range: copies of the lines before it
};

int updateAfterEdit(FileRecord* sourceFile, std::string& message, const EditReport& which);

}  // namespace kurvo
