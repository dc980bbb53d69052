/*
 * Passes calls from the core to whichever implementation is installed. A call copies the shared
 * pointer under the lock, lets the lock go and calls through the copy, so an implementation can be
 * replaced meanwhile. Base class objects stand in when none is installed or shutdown has begun.
 * Calls that show something run the announcement first, and of the calls to the services
 * editorFinished alone reaches the installed object during shutdown.
 */
#include "platform/window_services.h"

#include <atomic>
#include <mutex>

namespace kurvo {

// What answers when no window does: nothing is shown, every question is No.
void WindowServices::message(const std::string&) {}
bool WindowServices::messagesAwaitUser() const { return false; }
bool WindowServices::confirm(const std::string&) { return false; }
int WindowServices::replaceQuestion(int) { return REPLACE_QUIT; }
void WindowServices::prompt(const std::string&) {}
void WindowServices::helpText(const std::vector<std::string>&) {}
void WindowServices::setClipboard(const std::string&) {}
void WindowServices::beep() {}
std::string WindowServices::coordinateText(const std::string&, int) { return ""; }
void WindowServices::scrollBarsChanged() {}
void WindowServices::viewChanged() {}
void WindowServices::snapshotPublished() {}
void WindowServices::editorFinished() {}

void PlotWindowLink::printPicture() {}
void PlotWindowLink::exportEps() {}
void PlotWindowLink::flashLine(int32_t) {}
void PlotWindowLink::followFrameState(FrameState) {}

void EditorLink::putSequence(uint16_t, const std::vector<uint16_t>&) {}
void EditorLink::postMenuCommand(uint16_t) {}
void EditorLink::insertText(const std::string&) {}
void EditorLink::focusEditor() {}
void EditorLink::followFrameState(FrameState) {}

namespace windows {

namespace {

struct Installed {
  std::mutex lock;  // guards the pointers, never held while one is called
  std::shared_ptr<WindowServices> services;
  std::shared_ptr<PlotWindowLink> plotWindow;
  std::shared_ptr<EditorLink> editor;
  std::function<void()> beforeDialog;
};

// Built on first use, which the language makes safe between threads.
Installed& installed() {
  static Installed the;
  return the;
}

std::atomic<bool> ending{false};

template <class T>
std::shared_ptr<T> current(std::shared_ptr<T> Installed::*member) {
  static const auto nothing = std::make_shared<T>();
  if (ending) return nothing;
  Installed& all = installed();
  std::lock_guard hold(all.lock);
  auto found = all.*member;
  return found ? found : nothing;
}

std::shared_ptr<WindowServices> services() { return current(&Installed::services); }

// A dialog is about to be shown: the announcement first, then the services.
std::shared_ptr<WindowServices> dialogServices() {
  // Copied out and called after the block: the mutex is not recursive, so an announcement that
  // called back into this namespace under the lock would deadlock.
  std::function<void()> announce;
  {
    std::lock_guard hold(installed().lock);
    announce = installed().beforeDialog;
  }
  if (announce && !ending) announce();
  return services();
}

}  // namespace

void install(std::shared_ptr<WindowServices> services) {
  std::lock_guard hold(installed().lock);
  installed().services = std::move(services);
}

void installPlotWindow(std::shared_ptr<PlotWindowLink> link) {
  std::lock_guard hold(installed().lock);
  installed().plotWindow = std::move(link);
}

void installEditor(std::shared_ptr<EditorLink> link) {
  std::lock_guard hold(installed().lock);
  installed().editor = std::move(link);
}

void setBeforeDialog(std::function<void()> announce) {
  std::lock_guard hold(installed().lock);
  installed().beforeDialog = std::move(announce);
}

// Only sets the flag: calls under way are not waited for, and the installed objects stay, ready to
// answer again after endShutdown.
void beginShutdown() { ending = true; }
bool shuttingDown() { return ending; }
void endShutdown() { ending = false; }

void message(const std::string& text) {
  if (!ending) dialogServices()->message(text);
}

// Shows nothing, so it goes past the announcement.
bool messagesAwaitUser() { return !ending && services()->messagesAwaitUser(); }

bool confirm(const std::string& question) { return !ending && dialogServices()->confirm(question); }

int replaceQuestion(int cursorRow) {
  return ending ? REPLACE_QUIT : dialogServices()->replaceQuestion(cursorRow);
}

void prompt(const std::string& text) {
  if (!ending) dialogServices()->prompt(text);
}

void helpText(const std::vector<std::string>& lines) {
  if (!ending) dialogServices()->helpText(lines);
}

void setClipboard(const std::string& text) { services()->setClipboard(text); }
void beep() { services()->beep(); }

std::string coordinateText(const std::string& line, int cursorIndex) {
  return services()->coordinateText(line, cursorIndex);
}

void scrollBarsChanged() { services()->scrollBarsChanged(); }
void viewChanged() { services()->viewChanged(); }
void snapshotPublished() { services()->snapshotPublished(); }
// Told also during shutdown: the windows wait for exactly this.
void editorFinished() {
  std::shared_ptr<WindowServices> s;
  {
    std::lock_guard hold(installed().lock);
    s = installed().services;
  }
  if (s) s->editorFinished();
}

// Shutdown is checked only here: a link fetched earlier still reaches the installed object, so
// fetch it anew for each use.
std::shared_ptr<PlotWindowLink> plotWindow() { return current(&Installed::plotWindow); }
std::shared_ptr<EditorLink> editor() { return current(&Installed::editor); }

}  // namespace windows

}  // namespace kurvo
