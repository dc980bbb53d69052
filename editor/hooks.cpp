// The editor's hooks into the windows.
#include "editor/hooks.h"

#include <atomic>
#include <mutex>

#include "editor/screen.h"
#include "text/files.h"

namespace kurvo {

namespace {

// Guards the stored hooks only. Each call below copies its std::function under this lock and runs
// the copy after releasing it, so a dialog that stays open, or a hook that itself calls
// setEditorHooks, cannot deadlock here.
std::mutex& hooksLock() {
  static std::mutex lock;
  return lock;
}

EditorHooks& installed() {
  static EditorHooks hooks;
  return hooks;
}

// Atomic because the hook calls read it without the lock. Nothing here sets it back to false.
std::atomic<bool> ending{false};

// A copy of one hook, taken under the lock and called without it.
template <class F>
F hook(F EditorHooks::*member) {
  std::lock_guard hold(hooksLock());
  return installed().*member;
}

}  // namespace

void setEditorHooks(EditorHooks hooks) {
  {
    std::lock_guard hold(hooksLock());
    installed() = std::move(hooks);
  }
  // The file layer's overwrite question is the editor's confirmation.
  setConfirmHook([](const std::string& question) { return hookConfirm(question); });
}

void beginShutdown() { ending = true; }
bool shuttingDown() { return ending; }

void hookMessage(const std::string& text) {
  auto f = hook(&EditorHooks::message);
  if (shuttingDown() || !f) return;
  // The notification has to come first: f does not return until the dialog is closed, so
  // afterwards it would reach the screen's listener too late.
  screen().notify();
  f(text);
}

bool hookConfirm(const std::string& question) {
  auto f = hook(&EditorHooks::confirm);
  if (shuttingDown() || !f) return false;
  screen().notify();
  return f(question);
}

int hookReplaceQuestion(int cursorRow) {
  auto f = hook(&EditorHooks::replaceQuestion);
  if (shuttingDown() || !f) return REPLACE_QUIT;
  screen().notify();
  return f(cursorRow);
}

void hookPrompt(const std::string& text) {
  auto f = hook(&EditorHooks::prompt);
  if (shuttingDown() || !f) return;
  screen().notify();
  f(text);
}

std::string hookCoordinateText(const std::string& workingCopy, int cursorIndex) {
  auto f = hook(&EditorHooks::coordinateText);
  if (shuttingDown() || !f) return "";
  return f(workingCopy, cursorIndex);
}

void hookSetClipboard(const std::string& text) {
  auto f = hook(&EditorHooks::setClipboard);
  if (!shuttingDown() && f) f(text);
}

bool hookIsDrawing() {
  auto f = hook(&EditorHooks::isDrawing);
  // The order of the tests matters: f must be known to hold a function before it is called, since
  // calling an empty std::function throws.
  return !shuttingDown() && f && f();
}

void hookBeep() {
  auto f = hook(&EditorHooks::beep);
  if (!shuttingDown() && f) f();
}

}  // namespace kurvo
