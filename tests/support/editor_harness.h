// Drives the interactive editor without a window, as the frame window will:
// runEditor on the interpreter's thread, key codes delivered with putKey,
// and the editor's handshake awaited before the buffers, the undo lists, the
// cell grid and the status line are read.  Each harness works in a fresh
// directory of its own (current directory, programDirectory, the temporary path,
// TERM), and answers the dialogs from a table: a dialog the test did not
// expect fails it.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editor/requests.h"
#include "editor/session.h"
#include "support/run_program.h"
#include "support/test_windows.h"
#include "text/keys.h"
#include "text/linelist.h"

namespace kurvo::test {

// The notation of typing `text`: "_a_b_c" for "abc".
std::string typed(const std::string& text);

class EditorHarness {
 public:
  explicit EditorHarness(int columns = 80, int rows = 25);
  ~EditorHarness();
  EditorHarness(const EditorHarness&) = delete;
  EditorHarness& operator=(const EditorHarness&) = delete;

  const TempDir& dir() const { return dir_; }
  std::string write(const std::string& name, const std::string& content) const;
  // programDirectory of this harness (where kurvo.cfg, editkey.map and the
  // help files are looked for).
  std::string programFile(const std::string& name) const;
  void writeProgramFile(const std::string& name, const std::string& content) const;

  // Reads the configuration (as start-up does) and starts the editor on
  // the files.
  void start(const std::vector<FileArgument>& files);
  // A buffer of `text` (lines separated by "\n") in the file "t.txt".
  void startWith(const std::string& text);

  // Delivers the codes of `notation` and waits for the editor's handshake;
  // a time-out fails the test with a dump of the editor's state.
  void keys(const std::string& notation);
  void key(EditorKey code);
  // The same, waiting only until the editor waits for a typed key again
  // (a command multiplier may still be set).
  void keysUntilWaiting(const std::string& notation);
  // Puts the keys without waiting; the serial number of the last.
  uint64_t putKeys(const std::string& notation);
  // Posts a request and waits until the editor, having carried it out,
  // waits for a key again.
  void request(EditorRequest r);

  // The dialogs: answers to confirmation questions (an unlisted one fails
  // the test and is answered No), and the modal messages shown so far.
  void answer(const std::string& question, bool yes);
  // The modal messages since the last call, which the test has thereby
  // expected.
  std::vector<std::string> takeMessages();
  // The answers to the "Replace?" dialogs to come, in order; one asked
  // beyond them fails the test.
  void replaceAnswers(std::vector<int> answers) { replaceAnswers_ = std::move(answers); }
  std::vector<std::string> prompts() const { return prompts_; }
  // The plot window's coordinate text as the editor's hook receives it.
  void setCoordinateText(std::function<std::string(const std::string&, int)> hook);
  // The Help Text dialog's lines as the windows receive them.
  void setHelpText(std::function<void(const std::vector<std::string>&)> hook);
  // Runs `look` while each modal message is shown (on the editor's thread,
  // which waits meanwhile), to see the screen the message stands on.
  void whenMessageShown(std::function<void()> look) { messageShown_ = std::move(look); }
  // The modal messages as dialogs that the user closes (as on screen).
  void messagesAwaitUser();
  // Waits for work of another thread (a command's end): sends a harmless key
  // until the snapshot the editor publishes when it waits again satisfies
  // `done`.  False after five seconds.
  bool awaitEvent(const std::function<bool(const EditorSnapshot&)>& done);

  // The current buffer's lines between its markers, and those of any buffer.
  std::vector<std::string> lines() const;
  static std::vector<std::string> linesOf(const FileRecord* file);
  std::string text() const;  // the lines joined with "\n"
  FileRecord* current() const;
  FileRecord* buffer(const std::string& name) const;
  std::vector<std::string> bufferNames() const;
  int lineNumber() const;
  // The cursor's 0-based column in the line's text.
  int column() const;
  int row() const;
  std::string screenRow(int row) const;
  std::string statusLine() const;

  // How often the windows were told of a new snapshot, and of the end.
  int snapshotsTold() const { return snapshotsTold_; }
  int finishTold() const { return finishTold_; }

  bool finished() const;
  int finish();
  std::string dump() const;

 private:
  void settle(uint64_t afterGeneration);
  TempDir dir_;
  std::string previousDirectory_;
  std::string previousTemp_;
  std::string previousProgramDirectory_;
  bool hadTemp_ = false;
  std::string programDirectory_;
  int columns_;
  int rows_;
  EditorSession session_;
  std::map<std::string, bool> answers_;
  std::vector<std::string> messages_;
  std::vector<std::string> prompts_;
  std::vector<std::string> unexpected_;
  std::vector<int> replaceAnswers_;
  std::function<void()> messageShown_;
  TestWindows windows_;
  std::atomic<int> snapshotsTold_{0};
  std::atomic<int> finishTold_{0};
};

}  // namespace kurvo::test
