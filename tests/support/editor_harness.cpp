/*
 * Runs the interactive editor inside a gtest process and lets a test act as its user. Construction
 * points process-wide state (current directory, program directory, TEMP, settings, window hooks)
 * at a fresh temporary directory, and the destructor ends the session before it undoes this.
 * Between them, start launches the session, and each key or request call posts its work and blocks
 * until a published snapshot shows the editor waiting again. The accessors for lines, buffers and
 * cursor read the editor's state directly, so they belong after such a wait. Dialogs arrive
 * through hooks that record them for the test.
 */
#include "support/editor_harness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "editor/display.h"
#include "editor/requests.h"
#include "editor/screen.h"
#include "editor/state.h"
#include "graphics/setup.h"
#include "plot/stroke_fonts.h"
#include "script/runner.h"
#include "text/config.h"
#include "text/files.h"
#include "text/key_input.h"
#include "text/settings.h"

namespace kurvo::test {

namespace {

// Limits each single wait, not the whole test.
constexpr auto kTimeout = std::chrono::seconds(20);

// Empty when getcwd fails; the destructor's chdir then fails too and is reported there.
std::string currentDirectory() {
  char path[PATH_MAX];
  return getcwd(path, sizeof path) ? path : "";
}

}  // namespace

// Two characters for each key, as putKeys reads them: "ab" becomes "_a_b".
std::string typed(const std::string& text) {
  std::string notation;
  for (char c : text) {
    notation += '_';
    notation += c;
  }
  return notation;
}

// The old directory is taken in the initializer list, before the body changes it. dir_ is the
// first member, so it is removed last, after the destructor has left it.
EditorHarness::EditorHarness(int columns, int rows)
    : previousDirectory_(currentDirectory()), columns_(columns), rows_(rows) {
  previousProgramDirectory_ = programDirectory();
  // The trailing slash matters: programFile appends the bare name to this string.
  programDirectory_ = dir_.path() + "/program/";
  std::filesystem::create_directories(programDirectory_);
  std::filesystem::create_directories(dir_.path() + "/temp");
  setProgramDirectory(programDirectory_);
  // Whether TEMP existed is kept apart from its value, so that the destructor can remove it again
  // instead of leaving it set to an empty string.
  if (const char* temp = std::getenv("TEMP")) {
    hadTemp_ = true;
    previousTemp_ = temp;
  }
  setenv("TEMP", (dir_.path() + "/temp").c_str(), 1);
  setenv("TERM", "xterm", 1);
  initTempPath();
  if (chdir(dir_.path().c_str()) != 0) ADD_FAILURE() << "cannot enter " << dir_.path();
  updateSettings([](Settings& s) { s = defaultSettings(); });
  settingsUnchanged = true;
  TestWindows& hooks = windows_;
  hooks.onMessage = [this](const std::string& text) {
    // The test's look runs before the message is recorded, so takeMessages called from it does not
    // yet return this one.
    if (messageShown_) messageShown_();
    messages_.push_back(text);
  };
  hooks.onConfirm = [this](const std::string& question) {
    auto it = answers_.find(question);
    // The question must match its table entry exactly. An unlisted one is answered No so that the
    // editor can go on, and the destructor fails the test later.
    if (it == answers_.end()) {
      unexpected_.push_back(question);
      return false;
    }
    return it->second;
  };
  hooks.onReplaceQuestion = [this](int) {
    if (!replaceAnswers_.empty()) {
      int answer = replaceAnswers_.front();
      replaceAnswers_.erase(replaceAnswers_.begin());
      return answer;
    }
    unexpected_.push_back("Replace?");
    // The braces give this return the type int, like the return above; a lambda without a declared
    // return type needs both to agree.
    return int{REPLACE_QUIT};
  };
  hooks.onSnapshot = [this] { ++snapshotsTold_; };
  hooks.onFinished = [this] { ++finishTold_; };
  hooks.onPrompt = [this](const std::string& text) {
    if (!text.empty()) prompts_.push_back(text);
  };
  // A copy is installed and windows_ stays behind as the master. The copied hooks still capture
  // this harness, so they fill the same members.
  windows::install(std::make_shared<TestWindows>(windows_));
}

// Changing windows_ does not reach the copy already installed, so each setter installs a new one.
void EditorHarness::setCoordinateText(std::function<std::string(const std::string&, int)> hook) {
  windows_.onCoordinateText = std::move(hook);
  windows::install(std::make_shared<TestWindows>(windows_));
}

void EditorHarness::messagesAwaitUser() {
  windows_.awaitUser = true;
  windows::install(std::make_shared<TestWindows>(windows_));
}

void EditorHarness::setHelpText(std::function<void(const std::vector<std::string>&)> hook) {
  windows_.onHelpText = std::move(hook);
  windows::install(std::make_shared<TestWindows>(windows_));
}

// The session ends first, while the hooks are still installed, so dialogs raised during the ending
// are counted by the two checks below. Only then are hooks, buffers and graphics taken away.
EditorHarness::~EditorHarness() {
  finish();
  EXPECT_TRUE(unexpected_.empty())
      << "unexpected dialogs: " << ::testing::PrintToString(unexpected_);
  EXPECT_TRUE(messages_.empty()) << "messages not expected by the test: "
                                 << ::testing::PrintToString(messages_);
  // The installed hooks capture this harness and must not outlive it.
  windows::install(nullptr);
  releaseAll();
  releaseGraphics();
  setProgramDirectory(previousProgramDirectory_);
  updateSettings([](Settings& s) { s = defaultSettings(); });
  settingsUnchanged = true;
  if (hadTemp_)
    setenv("TEMP", previousTemp_.c_str(), 1);
  else
    unsetenv("TEMP");
  if (chdir(previousDirectory_.c_str()) != 0) ADD_FAILURE() << "cannot go back";
}

std::string EditorHarness::write(const std::string& name, const std::string& content) const {
  return dir_.write(name, content);
}

std::string EditorHarness::programFile(const std::string& name) const {
  return programDirectory_ + name;
}

void EditorHarness::writeProgramFile(const std::string& name, const std::string& content) const {
  dir_.write("program/" + name, content);
}

void EditorHarness::start(const std::vector<FileArgument>& files) {
  // Static, because graphics are installed once per process, however many harnesses follow one
  // another.
  static bool graphicsInstalled = false;
  if (!graphicsInstalled) installGraphics();
  graphicsInstalled = true;
  Message message;
  if (!fontsLoaded()) {
    // The fonts come from the runtime directory, so the program directory points there just for
    // the load. It is set back before loadSettings, which has to find the harness's own files.
    setProgramDirectory(KURVO_RUNTIME_DIR "/");
    loadFonts(message);
    setProgramDirectory(programDirectory_);
  }
  loadSettings(builtinNames());
  FileRecord* ring = nullptr;
  ASSERT_EQ(openFileArguments(files, ring, message), 0) << message;
  prepareEditor(columns_, rows_);
  // Read before the session starts. Taken afterwards, it could already belong to the editor's
  // first wait, and settle, which wants a higher generation, would run into its time-out.
  uint64_t after = editorSnapshot()->generation;
  session_.start(ring);
  settle(after);
}

// The final line break is added here: "a\nb" gives a file of two complete lines.
void EditorHarness::startWith(const std::string& text) {
  write("t.txt", text + "\n");
  start({{"t.txt", ""}});
}

uint64_t EditorHarness::putKeys(const std::string& notation) {
  KeyCodes codes;
  // Takes the notation in pairs: "_a_b" gives two codes. A single character left at the end is
  // ignored, and comparing i + 1 keeps an empty string from underflowing.
  for (size_t i = 0; i + 1 < notation.size(); i += 2)
    codes.push_back(keyCode(notation[i], notation[i + 1]));
  return session_.put(codes);
}

void EditorHarness::keys(const std::string& notation) {
  uint64_t serial = putKeys(notation);
  // gtest's fatal assertions return from the enclosing function, which must therefore be void.
  // They end only this call, not the test that made it.
  ASSERT_TRUE(session_.waitIdle(serial, kTimeout)) << "no handshake after " << notation << "\n"
                                                   << dump();
}

void EditorHarness::keysUntilWaiting(const std::string& notation) {
  uint64_t serial = putKeys(notation);
  bool waiting = waitForSnapshot(
      [serial](const EditorSnapshot& s) {
        // A snapshot with a lower inputSerial shows a wait from before these keys were read. A
        // finished editor ends the wait as well, since it will not wait for a key again.
        return s.finished || (s.waiting && s.inputSerial >= serial);
      },
      kTimeout);
  ASSERT_TRUE(waiting) << "the editor did not wait after " << notation << "\n" << dump();
}

void EditorHarness::key(EditorKey code) {
  uint64_t serial = session_.put(code);
  ASSERT_TRUE(session_.waitIdle(serial, kTimeout)) << "no handshake\n" << dump();
}

void EditorHarness::settle(uint64_t after) {
  bool idle = waitForSnapshot(
      [after](const EditorSnapshot& s) {
        return s.finished || (s.waiting && s.generation > after);
      },
      kTimeout);
  ASSERT_TRUE(idle) << "no handshake\n" << dump();
}

void EditorHarness::request(EditorRequest r) {
  uint64_t number = postRequest(std::move(r));
  // A snapshot published before the editor took the request (a wait that
  // ended for another reason) must not end the wait.
  bool handled = waitForSnapshot(
      [number](const EditorSnapshot& s) {
        return s.finished || (s.waiting && s.requestsTaken >= number);
      },
      kTimeout);
  ASSERT_TRUE(handled) << "the request was not carried out\n" << dump();
}

bool EditorHarness::awaitEvent(const std::function<bool(const EditorSnapshot&)>& done) {
  // 500 rounds with 10 ms of sleep make the five seconds; the handshake of each key comes on top.
  for (int i = 0; i < 500; ++i) {
    keys("%U");
    if (done(*editorSnapshot())) return true;
    usleep(10000);
  }
  return false;
}

// The answer holds for each later asking of the question, unlike the replace answers, which are
// used up. A second call for the same question overrides the first.
void EditorHarness::answer(const std::string& question, bool yes) { answers_[question] = yes; }

std::vector<std::string> EditorHarness::takeMessages() {
  std::vector<std::string> taken;
  // The swap empties messages_, so the destructor complains only about messages that no test has
  // taken.
  taken.swap(messages_);
  return taken;
}

std::vector<std::string> EditorHarness::linesOf(const FileRecord* file) {
  std::vector<std::string> lines;
  if (!file || !file->lines) return lines;
  // The first and last records are markers: the walk starts after the first and stops at the
  // record without a successor. A null file or list gives no lines.
  for (LineRecord* l = file->lines->next; l && l->next; l = l->next) lines.push_back(l->text);
  return lines;
}

std::vector<std::string> EditorHarness::lines() const { return linesOf(current()); }

std::string EditorHarness::text() const {
  std::string joined;
  for (const std::string& line : lines()) {
    if (!joined.empty()) joined += "\n";
    joined += line;
  }
  return joined;
}

FileRecord* EditorHarness::current() const { return editorState.currentFile; }

FileRecord* EditorHarness::buffer(const std::string& name) const {
  FileRecord* f = editorState.currentFile;
  if (!f) return nullptr;
  // The buffers form a ring, so the walk ends when it is back at its start. The current buffer is
  // compared first and wins when names are equal.
  do {
    if (name == f->name) return f;
    f = f->next;
  } while (f != editorState.currentFile);
  return nullptr;
}

std::vector<std::string> EditorHarness::bufferNames() const {
  std::vector<std::string> names;
  FileRecord* f = editorState.currentFile;
  if (!f) return names;
  do {
    names.push_back(f->name);
    f = f->next;
  } while (f != editorState.currentFile);
  return names;
}

// -1 when there is no current line.
int EditorHarness::lineNumber() const {
  return editorState.currentLine ? editorState.currentLine->number : -1;
}

int EditorHarness::column() const {
  // Screen column to text column: with textLeft 1, cursorColumn 5 and hScroll 10 the result is 14.
  return editorState.cursorColumn - editorState.textLeft +
         (editorState.currentFile ? editorState.currentFile->hScroll : 0);
}

int EditorHarness::row() const { return editorState.cursorRow; }

std::string EditorHarness::screenRow(int row) const { return screen().rowText(row); }

// Screen rows count from 1, so rows_ is the bottom row.
std::string EditorHarness::statusLine() const { return screen().rowText(rows_); }

bool EditorHarness::finished() const { return session_.finished(); }

int EditorHarness::finish() { return session_.finish(); }

std::string EditorHarness::dump() const {
  std::ostringstream out;
  // One snapshot is held for the whole line, so its fields belong together even if the editor
  // publishes another meanwhile.
  auto s = editorSnapshot();
  out << "snapshot " << s->generation << " idle " << s->idle << " serial " << s->inputSerial
      << " finished " << s->finished << " running " << s->running << " line " << s->lineNumber
      << " cursor " << s->cursorColumn << "," << s->cursorRow << " repeat " << s->repeatCount
      << " pending " << inputPending() << "\n";
  GridImage grid = screen().image();
  for (int r = 1; r <= grid.rows; ++r) out << "|" << grid.rowText(r) << "|\n";
  return out.str();
}

}  // namespace kurvo::test
