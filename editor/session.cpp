// The editor driven without a window.
#include "editor/session.h"

#include "editor/command_loop.h"
#include "editor/display.h"
#include "editor/exec.h"
#include "editor/key_reader.h"
#include "editor/requests.h"
#include "editor/screen.h"
#include "editor/state.h"
#include "platform/thread.h"
#include "platform/window_services.h"
#include "script/interpreter.h"
#include "script/runner.h"
#include "text/files.h"
#include "text/key_input.h"
#include "text/settings.h"

namespace kurvo {

// Runs the editor on a worker thread and lets a driver feed it keys and learn from published
// snapshots when it has dealt with them. A driver calls prepareEditor, opens files into a ring,
// hands the ring to start, then alternates put with one of the waits and ends with finish. The
// serial that put returns ties a wait to a queue entry, so a snapshot from before that entry was
// taken does not satisfy it. The built-in names are gathered up to the first null or empty one.
BuiltinNames builtinNames() {
  BuiltinNames names;
  for (int i = 0; const char* name = builtinName(i); ++i) {
    if (!*name) break;
    names.push_back(name);
  }
  return names;
}

void prepareEditor(int columns, int rows) {
  editorState = EditorState{};
  regionState = Region{};
  searchState = SearchState{};
  keyInput().clear();
  resetRequests();
  setScreenArea(columns, rows);
  editorKeyMap().clear();
  if (settingValue(&Settings::key_map)) {
    Message message;
    readKeyMap(editorKeyMap(), message, programDirectory());
  }
  installScriptHooks();
  // A dialog shows the editor's screen as it stands.
  windows::setBeforeDialog([] { screen().notify(); });
}

int openFileArguments(const std::vector<FileArgument>& files, FileRecord*& ring, Message& message) {
  ring = nullptr;
  for (const FileArgument& f : files) {
    if (int status =
            openIntoRing(ring, f.path.c_str(), f.options.c_str(), message, ScreenOrigin{0, 0})) {
      if (ring) {
        FileRecord* first = ring->next;
        for (FileRecord* r = first;; r = r->next) {
          freeLines(r->lines);
          if (r == ring) break;
        }
        freeLines(first);
      }
      ring = nullptr;
      return status;
    }
  }
  // The ring is circular and stands at the file opened last, so after a, b, c this moves it from c
  // to a. With no files it stays null.
  if (ring) ring = ring->next;  // the first file opened
  return 0;
}

EditorSession::~EditorSession() {
  if (started_) finish();
}

void EditorSession::start(FileRecord* ring) {
  started_ = true;
  thread_ = std::thread([this, ring] {
    bool ran = runOnThread(kInterpreterStackSize, [this, ring] {
      armStackGuard(kInterpreterStackSize);
      Message message;
      status_ = runEditor(ring, nullptr, message);
    });
    // The end is published even when the thread could not be run, because both wait predicates
    // accept finished and would otherwise hold until their time-out.
    if (!ran) status_ = -1;
    publishFinished();
  });
}

uint64_t EditorSession::put(EditorKey code) { return lastSerial_ = putKey(code); }

// An empty sequence returns the serial of the previous put, so waiting on the result still works.
uint64_t EditorSession::put(const KeyCodes& codes) {
  for (EditorKey code : codes) put(code);
  return lastSerial_;
}

bool EditorSession::waitIdle(uint64_t serial, std::chrono::milliseconds timeout) {
  return waitForSnapshot(
      [serial](const EditorSnapshot& s) {
        return s.finished || (s.idle && s.inputSerial >= serial);
      },
      timeout);
}

bool EditorSession::waitInputTaken(uint64_t serial, std::chrono::milliseconds timeout) {
  return waitForSnapshot(
      [serial](const EditorSnapshot& s) {
        return s.finished || (s.waiting && !s.commandRunning && s.inputSerial >= serial);
      },
      timeout);
}

bool EditorSession::waitIdle(std::chrono::milliseconds timeout) {
  return waitIdle(lastSerial_, timeout);
}

bool EditorSession::finished() const { return editorSnapshot()->finished; }

int EditorSession::finish() {
  if (!started_) return status_;
  if (!finished()) postRequest({RequestKind::CLOSE_ALL});
  // Joining comes before status_ is read, since the editor's thread writes it without a lock. With
  // started_ cleared, a second call returns the stored status and the destructor does nothing.
  if (thread_.joinable()) thread_.join();
  started_ = false;
  return status_;
}

}  // namespace kurvo
