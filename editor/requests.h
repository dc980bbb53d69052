// What other threads may ask of the editor, and what they may read of it.
// A request is carried out by the editor thread at its next key read, before
// that key (also at a breakpoint, never while a script runs).  The snapshot
// is published each time the editor waits for a key.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/state.h"
#include "text/settings.h"

namespace kurvo {

enum class RequestKind {
  OPEN_FILES,      // paths with an option text; the first opened is shown
  PASTE_TEXT,      // text inserted after the current line
  COPY_REGION,     // the region as text to the clipboard hook
  FIND,            // search text, replacement and options set, then Find Next
  REPLACE,         // the same, then the replace loop
  COMMAND_LINE,    // a command line run
  SAVE_AS,         // the buffer renamed to a path and saved
  RESIZE,          // the screen's columns and rows
  APPLY_SETTINGS,  // a change of the settings (a settings page)
  SET_MULTIPLIER,  // the command multiplier
  HELP_AT_CELL,    // word help at a cell, else the variable report
  GO_TO_BUFFER,    // the buffer of that name shown
  CLOSE_ALL,       // every buffer quit without the question: the editor ends
};

struct EditorRequest {
  RequestKind kind = RequestKind::CLOSE_ALL;
  std::vector<std::string> paths{};         // OPEN_FILES
  std::string text{};                       // options, pasted text, command, path or buffer name
  SearchState search{};                     // FIND, REPLACE
  int column = 0;                           // RESIZE: columns; HELP_AT_CELL: the cell
  int row = 0;                              // RESIZE: rows
  int number = 0;                           // SET_MULTIPLIER
  std::function<void(Settings&)> change{};  // APPLY_SETTINGS
};

// Any thread.  Returns the request's number: a snapshot whose
// `requestsTaken` has reached it was published after the editor took it.
uint64_t postRequest(EditorRequest request);
bool requestPending();
// Whether the editor is asked to close every buffer: then every wait for a
// key ends, so that no dialog or prompt holds the closing up.
bool closePending();

// The editor thread: carries out the posted requests in order; true when
// one ended the editor.
bool carryOutRequests();

struct BufferEntry {
  std::string name;
  uint8_t openFlags;
  uint8_t bufferFlags;
  int16_t changed;
};

// What the windows may read of the editor, as it stood when it last waited
// for a key.
struct EditorSnapshot {
  uint64_t generation = 0;     // counts the snapshots
  uint64_t inputSerial = 0;    // queue entries put before this wait
  uint64_t requestsTaken = 0;  // requests the editor has taken from the queue
  uint64_t gridGeneration = 0;
  bool waiting = false;  // nothing queued or pushed: the editor waits for a typed key
  bool idle = false;     // waiting, with no multiplier, owed redraw or command running
  // The editor waits in its line editor, where menu commands and requests are
  // carried out.  False while it waits for another key: the one that ends a
  // shown result (the window shows "Output" over the current buffer), a
  // prompt's answer, the command line's input.
  bool readingCommands = true;
  bool running = false;
  bool stoppedAtBreakpoint = false;
  bool commandRunning = false;
  bool finished = false;             // the editor has ended
  std::vector<BufferEntry> buffers;  // from the current buffer on
  int32_t lineNumber = 0;
  // The current line lies in a folded view; it may not be changed.
  bool lineFolded = false;
  bool lineReadOnly = false;
  int cursorColumn = 0;
  int cursorRow = 0;
  int32_t hScroll = 0;
  std::string workingCopy;
  int workingIndex = 0;
  bool undoAvailable = false;
  bool redoAvailable = false;
  bool restoreAvailable = false;
  int regionKind = 0;
  int lineMarkState = 0;
  int rectMarkState = 0;
  std::string searchString;
  std::string replaceString;
  int searchOptions = 0;
  bool placeMark = false;
  bool bracketUnderCursor = false;
  bool macroTaught = false;
  int repeatCount = 0;
  std::vector<std::string> commandHistory;
};

// The newest snapshot (never null).
std::shared_ptr<const EditorSnapshot> editorSnapshot();
// Waits until a snapshot satisfies `ready`; false on time-out.
bool waitForSnapshot(const std::function<bool(const EditorSnapshot&)>& ready,
                     std::chrono::milliseconds timeout);

// The editor thread, at each wait for a key; `readingCommands` as in the
// snapshot.
void publishSnapshot(uint64_t inputSerial, bool stackEmpty, bool readingCommands);
// The editor thread, when it ends.
void publishFinished();
// Counts operations that keep the editor busy without reading keys (an
// operating-system command).
void setCommandRunning(bool running);
// Forgets every snapshot and request (a new editor session).
void resetRequests();

}  // namespace kurvo
