// The editor frame's menu commands (what each identifier does), the rules
// that enable its items from the editor's snapshot, and the accelerator
// tables of both frames.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "editor/requests.h"
#include "frame/key_translation.h"

namespace kurvo {

enum class MenuAction {
  EDITOR_COMMAND,  // the code run as a menu command (key map off)
  QUEUE_KEY,       // the code queued as it is
  OPEN_DIALOG,
  CONFIG_NOTEBOOK,
  COMMAND_DIALOG,
  FIND_DIALOG,
  REPLACE_DIALOG,
  SAVE_AS_DIALOG,
  OTHER_FILES_DIALOG,
  MULTIPLIER_DIALOG,
  GOTO_LINE_DIALOG,
  COPY_TO_CLIPBOARD,  // when a region exists
  PASTE,              // the clipboard's text pasted, then &A queued
  TO_PLOT_WINDOW,     // Print and EPS file
  STOP,               // Ctrl+Break: the stop request, never a queued key
  NOTHING,
};

struct MenuCommand {
  int id;
  const char* text;  // the item's text, empty for identifiers without one
  MenuAction action;
  EditorKey code;
};

// Every identifier of the editor frame's menu and accelerators.
std::span<const MenuCommand> menuCommands();
// The row of `id` (also of the items only the menu bar has), or null.
const MenuCommand* findMenuCommand(int id);

// The item identifiers the enabling rules name.
enum MenuItem : int {
  ITEM_SAVE = 259,
  ITEM_UNDO = 262,
  ITEM_REDO = 263,
  ITEM_NEXT = 264,
  ITEM_PREV = 265,
  ITEM_REPLACE = 268,
  ITEM_CHANGED_LINES = 271,
  ITEM_SEARCH_LINES = 272,
  ITEM_MARK_LINES = 278,
  ITEM_MARK_RECT = 279,
  ITEM_UNMARK = 280,
  ITEM_FIND_NEXT = 284,
  ITEM_GOTO_LAST_PLACE = 286,
  ITEM_RESTORE_LINE = 288,
  ITEM_HIDDEN_296 = 296,
  ITEM_EXEC_MACRO = 304,
  ITEM_ZERO_MULTIPLIER = 305,
  ITEM_MATCH_BRACKET = 306,
  ITEM_BINARY_REP = 307,
  ITEM_COPY_CLIPBOARD = 308,
  ITEM_PASTE = 309,
  ITEM_SAVE_AS = 316,
  ITEM_OTHER = 317,
  ITEM_PRINT = 318,
  ITEM_EPS = 333,
  ITEM_TOGGLE_BREAKPOINT = 334,
  ITEM_BREAK = 335,
};

// Whether item `id` is enabled when its menu opens.
bool menuItemEnabled(int id, const EditorSnapshot& editor, bool clipboardHasText);

// The editor frame's menu bar: each menu's title and its items in order
// (0 for a separator line).  The titles have no mnemonics, so that
// Alt+letter stays the editor's; the items have theirs.
struct MenuTitle {
  const char* title;
  std::span<const int> items;
};
std::span<const MenuTitle> editorMenuBar();
// The texts of a menu's items with their mnemonics: "&" before the first
// letter that no earlier item of the menu has taken (a literal "&" doubled).
std::vector<std::string> withMnemonics(const std::vector<std::string>& texts);

enum class AcceleratorTable { EDITOR_FRAME, PLOT_WINDOW };
// The command an accelerator gives the key, or 0; accelerators come before
// the keyboard translation.
int acceleratorCommand(AcceleratorTable table, const KeyPress& press);

}  // namespace kurvo
