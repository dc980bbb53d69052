// What the editor asks of the windows: the dialogs it needs answered and the
// displays it needs shown.  The dialogs and the frame fill these at start-up
// (the batch mode and the tests fill them too).  Each may be called from any
// thread; none is called with a lock held; during shutdown each answers No
// or Cancel without showing anything.
#pragma once

#include <functional>
#include <string>

namespace kurvo {

// Buttons of the "Replace?" dialog.
enum ReplaceAnswer : int {
  REPLACE_YES = 101,
  REPLACE_NO = 102,
  REPLACE_QUIT = 103,
  REPLACE_GO = 104,
  REPLACE_UNDO_LAST = 105,
};

struct EditorHooks {
  // The modal "Message" dialog; returns when it is closed.
  std::function<void(const std::string& text)> message;
  // The two-button confirmation dialog: true for Yes.
  std::function<bool(const std::string& question)> confirm;
  // "Replace?" placed clear of the cursor's screen row.
  std::function<int(int cursorRow)> replaceQuestion;
  // The modeless prompt: shows the text, or with an empty text closes.
  std::function<void(const std::string& text)> prompt;
  // The plot window's text of its last double click, given the current
  // line's text (with the part scrolled off at the left) and the cursor's
  // index in it.
  std::function<std::string(const std::string& line, int cursorIndex)> coordinateText;
  // Puts text on the clipboard (the region copied as text).
  std::function<void(const std::string& text)> setClipboard;
  // Whether the plot window is drawing.
  std::function<bool()> isDrawing;
  std::function<void()> beep;
};

// Installs the hooks (before the editor thread starts, or while it waits).
void setEditorHooks(EditorHooks hooks);
// From now on every hook answers No or Cancel.
void beginShutdown();
bool shuttingDown();

// The calls the editor makes; a missing hook shows nothing and answers No
// (a confirmation without a dialog is never taken as consent).
void hookMessage(const std::string& text);
bool hookConfirm(const std::string& question);
int hookReplaceQuestion(int cursorRow);
void hookPrompt(const std::string& text);
std::string hookCoordinateText(const std::string& workingCopy, int cursorIndex);
void hookSetClipboard(const std::string& text);
bool hookIsDrawing();
void hookBeep();

}  // namespace kurvo
