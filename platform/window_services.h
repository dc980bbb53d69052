// What the windows answer for the core: the dialogs, the prompt, help text, the
// clipboard, the beep, the plot window's coordinate text and its notifications,
// and the news that the editor published a snapshot or ended.  The Qt program,
// the batch modes and the tests each install an implementation of their own.
//
// The rules live here, in the calls of the `windows` namespace, once for every
// caller: they may be made from any thread; the installed implementation is
// called with no lock of this layer held (callers hold none of theirs either);
// once shutdown has begun every question is answered No or Cancel at once and
// nothing is shown, so nothing waits for a window that is going away.
//
// Beside it, the calls between the two windows: what the plot window does for
// the editor (PlotWindowLink) and what the editor does for the plot window
// (EditorLink).  Both do nothing until a window installs its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kurvo {

// Buttons of the "Replace?" dialog.
enum ReplaceAnswer : int {
  REPLACE_YES = 101,
  REPLACE_NO = 102,
  REPLACE_QUIT = 103,
  REPLACE_GO = 104,
  REPLACE_UNDO_LAST = 105,
};

class WindowServices {
 public:
  virtual ~WindowServices() = default;

  // The modal "Message" dialog; returns when it is closed.
  virtual void message(const std::string& text);
  // Whether message() returns only once the user has closed the dialog, so
  // that closing it is the user's acknowledgement (a key need not be).
  virtual bool messagesAwaitUser() const;
  // The two-button confirmation dialog: true for Yes.
  virtual bool confirm(const std::string& question);
  // "Replace?" placed clear of the cursor's screen row; a ReplaceAnswer.
  virtual int replaceQuestion(int cursorRow);
  // The modeless prompt: shows the text, or with an empty text closes.
  virtual void prompt(const std::string& text);
  // The Help Text dialog with these lines; returns when it is closed.
  virtual void helpText(const std::vector<std::string>& lines);
  // Puts text on the clipboard.
  virtual void setClipboard(const std::string& text);
  virtual void beep();
  // The plot window's text of its last double click, given the current
  // line's text and the cursor's index in it.
  virtual std::string coordinateText(const std::string& line, int cursorIndex);
  // The plot window's scroll bars must follow the view.
  virtual void scrollBarsChanged();
  // The view of the picture changed (zoom, pan, a base view, a reset).
  virtual void viewChanged();
  // The editor published a new snapshot of its state.
  virtual void snapshotPublished();
  // The editor has ended: its last buffer was closed.
  virtual void editorFinished();
};

// The plot window's frame state, as the other frame follows it.
enum class FrameState { NORMAL, MINIMISED, MAXIMISED };

// What the plot window does when the editor asks.
class PlotWindowLink {
 public:
  virtual ~PlotWindowLink() = default;
  // The editor frame's Print and EPS file commands.
  virtual void printPicture();
  virtual void exportEps();
  // Flashes the picture's items drawn by the script line `line`.
  virtual void flashLine(int32_t line);
  // The editor frame was minimised or restored.
  virtual void followFrameState(FrameState state);
};

// What the editor does when the plot window asks.
class EditorLink {
 public:
  virtual ~EditorLink() = default;
  // One entry of the key queue: the editor thread pushes `pushed` (the last
  // is read first) and then reads `queued`.
  virtual void putSequence(uint16_t queued, const std::vector<uint16_t>& pushed);
  // A menu command: `code` run with the key map off, as the frame's menus do.
  virtual void postMenuCommand(uint16_t code);
  // Text typed into the editor as if from the keyboard (keyword menus).
  virtual void insertText(const std::string& text);
  // Gives the editor's frame the focus.
  virtual void focusEditor();
  // The plot window's frame was minimised or restored.
  virtual void followFrameState(FrameState state);
};

namespace windows {

// Installs the implementations (null: the ones that do nothing).  Safe at any
// time; a call under way finishes on the implementation it started with.
void install(std::shared_ptr<WindowServices> services);
void installPlotWindow(std::shared_ptr<PlotWindowLink> link);
void installEditor(std::shared_ptr<EditorLink> link);
// Told, with no lock held, right before a dialog or the prompt is shown (the
// editor makes its screen current there).
void setBeforeDialog(std::function<void()> announce);

// From now on every question answers No or Cancel and nothing is shown.
void beginShutdown();
bool shuttingDown();
// Ends a shutdown (a new session in the same process, as the tests run them).
void endShutdown();

void message(const std::string& text);
bool messagesAwaitUser();
bool confirm(const std::string& question);
int replaceQuestion(int cursorRow);
void prompt(const std::string& text);
void helpText(const std::vector<std::string>& lines);
void setClipboard(const std::string& text);
void beep();
std::string coordinateText(const std::string& line, int cursorIndex);
void scrollBarsChanged();
void viewChanged();
void snapshotPublished();
void editorFinished();

// The installed links (during shutdown the ones that do nothing); the copy
// keeps the implementation alive while it is used.
std::shared_ptr<PlotWindowLink> plotWindow();
std::shared_ptr<EditorLink> editor();

}  // namespace windows

}  // namespace kurvo
