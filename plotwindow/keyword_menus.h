// The keyword menus of the plot window ("Draw", "Slib", "Cnst", "SetO",
// "KeyW") and the value popup: their entries, columns and separators, and
// the keys each choice types into the editor.
#pragma once

#include <string>
#include <vector>

#include "plotwindow/key_sequence.h"

namespace kurvo {

struct MenuEntry {
  std::string text;
  int id = 0;
  bool newColumn = false;  // starts a new column, after a separator line
};

struct KeywordMenu {
  std::string title;
  int submenuId = 0;
  int columns = 1;
  std::vector<MenuEntry> entries;
};

// The five menus in the order of the menu bar, from the left.
std::vector<KeywordMenu> keywordMenus();

// Command ids: group * 1000 + index.
enum KeywordGroup : int {
  GROUP_BUILTIN = 1,
  GROUP_CONSTANT = 2,
  GROUP_C_KEYWORD = 3,
  GROUP_OPTION = 4,
  GROUP_VALUE = 5,
};
inline constexpr int kSetOSubmenu = 503;

// The words of the menus as they are shown and inserted.
std::string constantWord(int index);  // upper case
std::string optionWord(int index);    // upper case
// A value or argument list's words after its first, as the popup offers
// them (upper case); empty when no list begins with `first`.
std::vector<std::string> valueWords(const std::string& first);

// The editor's line being edited, as the choice sees it.
struct EditedLine {
  std::string text;
  int cursorIndex = 0;
};

// What a choice does.
struct KeywordAction {
  KeySequence keys;
  std::string helpTopic;           // shown instead of typing, when set
  bool popUpOptions = false;       // the "SetO" menu, centred in the client
  std::vector<std::string> popup;  // the value popup's words, centred in the client
  int relativeReadout = -1;        // 0 or 1: the read-out switched to it
  std::string refused;             // shown instead of doing anything
};

struct KeywordMenuState {
  bool helpMode = false;   // the next choice asks for help (a right button)
  bool setChosen = false;  // the built-in picked last was set (true) or get
  std::vector<std::string> popup;
};

// The window's menus use it on the GUI thread only.
extern KeywordMenuState keywordMenuState;

// The choice of command `id` (1000 and above); clears helpMode.
KeywordAction keywordChoice(int id, const EditedLine& line);
// Carries an action out: help, keys to the editor, the read-out switch.
// The popups are the window's to show.
void performKeywordAction(const KeywordAction& action);

// Where a popup of `menu` pixels goes, centred in a client of `client`.
int centredPopup(int clientStart, int clientExtent, int menuExtent);

}  // namespace kurvo
