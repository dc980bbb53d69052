// The editor without a window: runEditor on a thread of its own with the
// interpreter's stack, driven by key codes put into its queue, with the
// handshake by which a driver knows that the editor has dealt with them.
// The batch mode `kurvo --keys` and the tests use it as the windows will.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "text/config.h"
#include "text/keys.h"
#include "text/linelist.h"

namespace kurvo {

// The built-in table's names, for the configuration's key sequences.
BuiltinNames builtinNames();

// Resets the editor for a new session: its state, the key input, the
// requests, a screen of `columns` by `rows` cells (the last row is the
// status line), the key map when the key_map setting is on, and the
// runner's and the variable report's hooks into the editor.
void prepareEditor(int columns, int rows);

// A file to open and its option text ("-r", "-b", "-f"n, "-l"n).
struct FileArgument {
  std::string path;
  std::string options;
};

// Opens the files into a new ring, the first one current.  0, or the status
// of the failed openIntoRing with the message.
int openFileArguments(const std::vector<FileArgument>& files, FileRecord*& ring, Message& message);

class EditorSession {
 public:
  EditorSession() = default;
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;
  // Closes every buffer and waits for the editor when it still runs.
  ~EditorSession();

  // Starts runEditor on `ring` (prepareEditor must have run).
  void start(FileRecord* ring);

  // Puts a key into the queue; the serial number of its queue entry.
  uint64_t put(EditorKey code);
  uint64_t put(const KeyCodes& codes);

  // Waits until the editor has taken every entry up to `serial` and waits
  // for the next key with nothing left to do, or has ended.  False on
  // time-out.
  bool waitIdle(uint64_t serial, std::chrono::milliseconds timeout);
  // The same for everything put so far.
  bool waitIdle(std::chrono::milliseconds timeout);
  // Waits until the editor has taken every entry up to `serial` and waits
  // for another key with no command running, also when that key is wanted
  // by a multiplier typed last, or has ended.  False on time-out.
  bool waitInputTaken(uint64_t serial, std::chrono::milliseconds timeout);

  bool finished() const;
  // Closes every buffer without saving and waits for the editor to end;
  // runEditor's result.
  int finish();

 private:
  std::thread thread_;
  uint64_t lastSerial_ = 0;
  int status_ = 0;
  bool started_ = false;
};

}  // namespace kurvo
