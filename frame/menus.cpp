/*
 * Describes the editor frame's menus and accelerators as constant tables joined by item
 * identifiers, and answers questions about them. A menu or an accelerator yields an identifier,
 * and findMenuCommand turns that into an action and a key code; nothing is carried out here.
 * menuItemEnabled judges an item from the snapshot and the clipboard flag it is given, so its
 * answer is only as fresh as those. withMnemonics works on plain texts, one menu at a time.
 */
#include "frame/menus.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "text/linelist.h"

namespace kurvo {

namespace {

using A = MenuAction;
constexpr EditorKey K(char high, char low) { return keyCode(high, low); }

// The identifier ties a row to the menu lists, the accelerators and the MenuItem names, so
// renumbering one means changing it in all of them. The code is 0 where the action needs none, as
// for the dialogs; Paste carries a code besides its own action. Rows with an empty text appear in
// no menu below, though accelerators use some of them, such as 311 and 322.
constexpr MenuCommand kMenuCommands[] = {
    {258, "Quit", A::EDITOR_COMMAND, K('^', 'Q')},
    {259, "Save", A::EDITOR_COMMAND, K('^', 'W')},
    {260, "Open...", A::OPEN_DIALOG, 0},
    {261, "Config...", A::CONFIG_NOTEBOOK, 0},
    {262, "Undo", A::EDITOR_COMMAND, K('^', 'U')},
    {263, "Redo", A::EDITOR_COMMAND, K('^', 'R')},
    {264, "Next", A::EDITOR_COMMAND, K('^', 'N')},
    {265, "Prev", A::EDITOR_COMMAND, K('^', 'P')},
    {266, "Cmd...", A::COMMAND_DIALOG, 0},
    {267, "Find...", A::FIND_DIALOG, 0},
    {268, "Replace...", A::REPLACE_DIALOG, 0},
    {269, "Help", A::EDITOR_COMMAND, K('&', 'B')},
    {270, "First Column Lines", A::EDITOR_COMMAND, K('^', 'V')},
    {271, "Changed Lines", A::EDITOR_COMMAND, K('%', 'V')},
    {272, "Lines with search string", A::EDITOR_COMMAND, K('%', 'W')},
    {273, "Delete Character", A::EDITOR_COMMAND, K('^', 'D')},
    {274, "Delete Prev Char", A::EDITOR_COMMAND, K('^', 'H')},
    {275, "Delete Word", A::EDITOR_COMMAND, K('^', 'Z')},
    {276, "Delete to Line end", A::EDITOR_COMMAND, K('^', 'E')},
    {277, "Delete Line", A::EDITOR_COMMAND, K('^', '?')},
    {278, "Mark Line(s)", A::EDITOR_COMMAND, K('%', 'L')},
    {279, "Mark Rect Block", A::EDITOR_COMMAND, K('%', 'B')},
    {280, "Unmark", A::EDITOR_COMMAND, K('%', 'U')},
    {281, "Move region", A::EDITOR_COMMAND, K('%', 'M')},
    {282, "Copy region", A::EDITOR_COMMAND, K('%', 'C')},
    {283, "Delete region", A::EDITOR_COMMAND, K('%', 'D')},
    {284, "Find Next", A::EDITOR_COMMAND, K('^', 'F')},
    {285, "Set Placemark", A::EDITOR_COMMAND, K('^', 'A')},
    {286, "Goto Last Place", A::EDITOR_COMMAND, K('^', 'L')},
    {287, "Goto Last Pos", A::EDITOR_COMMAND, K('%', 'P')},
    {288, "Restore Current Line", A::EDITOR_COMMAND, K('%', 'Q')},
    {289, "Insert New Line", A::EDITOR_COMMAND, K('^', 'M')},
    {290, "Toggle Ins/Del", A::EDITOR_COMMAND, K('^', 'T')},
    {291, "Change Char Case", A::EDITOR_COMMAND, K('^', 'C')},
    {292, "Swap two Chars", A::EDITOR_COMMAND, K('^', 'S')},
    {293, "Cut Line at Cursor", A::EDITOR_COMMAND, K('^', 'K')},
    {294, "Join two Lines", A::EDITOR_COMMAND, K('^', 'J')},
    {295, "", A::EDITOR_COMMAND, K('^', 'Y')},
    {296, "", A::EDITOR_COMMAND, K('^', 'O')},
    {297, "Move Rect Left", A::EDITOR_COMMAND, K('#', 't')},
    {298, "Move Rect Right", A::EDITOR_COMMAND, K('#', 'v')},
    {299, "Move Rect Down", A::EDITOR_COMMAND, K('#', 'r')},
    {300, "Move Rect Up", A::EDITOR_COMMAND, K('#', 'x')},
    {301, "Shift Rect Left", A::EDITOR_COMMAND, K('^', '^')},
    {302, "Shift Rect Right", A::EDITOR_COMMAND, K('^', '_')},
    {303, "Teach Macro", A::QUEUE_KEY, K('&', 'M')},
    {304, "Exec Last Macro", A::EDITOR_COMMAND, K('%', 'E')},
    {305, "Zero Cmnd Mult", A::EDITOR_COMMAND, K('%', 'Z')},
    {306, "Match Bracket", A::EDITOR_COMMAND, K('^', 'B')},
    {307, "Alternate Binary Rep", A::EDITOR_COMMAND, K('%', 'A')},
    {308, "Copy to Clipboard", A::COPY_TO_CLIPBOARD, 0},
    {309, "Paste from Clipbrd", A::PASTE, K('&', 'A')},
    {310, "Insert Ctrl Char", A::QUEUE_KEY, K('&', 'O')},
    {311, "", A::EDITOR_COMMAND, K('$', ':')},
    {312, "Overlay Rect", A::EDITOR_COMMAND, K('%', 'O')},
    {313, "Fill Rect with char", A::QUEUE_KEY, K('%', 'F')},
    {314, "Exec", A::EDITOR_COMMAND, K('^', 'G')},
    {316, "Save As...", A::SAVE_AS_DIALOG, 0},
    {317, "Other...", A::OTHER_FILES_DIALOG, 0},
    {318, "Print", A::TO_PLOT_WINDOW, 0},
    {319, "Cmnd Multiplier", A::MULTIPLIER_DIALOG, 0},
    {320, "Goto Line nnn", A::GOTO_LINE_DIALOG, 0},
    {322, "", A::NOTHING, 0},
    {323, "", A::EDITOR_COMMAND, K('$', '1')},
    {324, "", A::EDITOR_COMMAND, K('$', '5')},
    {325, "", A::EDITOR_COMMAND, K('$', '6')},
    {326, "", A::EDITOR_COMMAND, K('$', 'X')},
    {327, "", A::EDITOR_COMMAND, K('$', 'Y')},
    {328, "", A::EDITOR_COMMAND, K('$', 'Z')},
    {329, "", A::EDITOR_COMMAND, K('$', '[')},
    {330, "", A::EDITOR_COMMAND, K('$', '\\')},
    {331, "", A::EDITOR_COMMAND, K('$', ']')},
    {332, "", A::EDITOR_COMMAND, K('$', '^')},
    {333, "EPS file...", A::TO_PLOT_WINDOW, 0},
};

// Items only the menu bar has: the breakpoint toggle (its key Alt+H is
// Print's accelerator) and Ctrl+Break.
constexpr MenuCommand kMenuBarOnly[] = {
    {334, "Toggle Breakpoint", A::EDITOR_COMMAND, K('%', 'H')},
    {335, "Break", A::STOP, 0},
};

// These lists give the display order. Each nonzero identifier needs a row in kMenuCommands or
// kMenuBarOnly, or findMenuCommand returns null for it.
constexpr int kFileMenu[] = {260, 259, 316, 258, 0,   264, 265, 317, 0,
                             314, 335, 334, 0,   318, 333, 0,   266, 261};
constexpr int kEditMenu[] = {262, 263, 288, 0,   273, 274, 275, 276, 277,
                             0,   289, 290, 291, 292, 293, 294, 310};
constexpr int kViewMenu[] = {270, 271, 272, 307};
constexpr int kMarkMenu[] = {278, 279, 280, 0,   281, 282, 283, 0,   297, 298,
                             299, 300, 301, 302, 312, 313, 0,   308, 309};
constexpr int kSearchMenu[] = {267, 268, 284};
constexpr int kGotoMenu[] = {285, 286, 287, 306, 320};
constexpr int kMacroMenu[] = {303, 304, 319, 305};
constexpr int kHelpMenu[] = {269};

// MenuTitle holds only a span, so the lists it views must live as long as the program, as these
// constants do.
constexpr MenuTitle kMenuBar[] = {
    {"File", kFileMenu},     {"Edit", kEditMenu}, {"View", kViewMenu},   {"Mark", kMarkMenu},
    {"Search", kSearchMenu}, {"Goto", kGotoMenu}, {"Macro", kMacroMenu}, {"Help", kHelpMenu},
};

// The Edit menu without Undo, Redo and Restore Current Line, which have rules of their own. These
// twelve share one rule: a writable buffer and a current line that is neither folded nor
// read-only.
constexpr int kEditingItems[] = {273, 274, 275, 276, 277, 289, 290, 291, 292, 293, 294, 310};
// The items that act on a region of either kind, and those of rectangles only.
constexpr int kRegionItems[] = {280, 281, 282, 283, 308};
constexpr int kRectangleItems[] = {297, 298, 299, 300, 301, 302, 312, 313};

template <size_t N>
bool among(const int (&items)[N], int id) {
  return std::find(std::begin(items), std::end(items), id) != std::end(items);
}

// Must admit only identifiers that markItemEnabled knows, since that function treats whatever is
// left over as a rectangle item. Paste stands in the Mark menu but is not one of them.
bool isMarkItem(int id) {
  return id == ITEM_MARK_LINES || id == ITEM_MARK_RECT || among(kRegionItems, id) ||
         among(kRectangleItems, id);
}

// The Mark menu: what a region of each kind allows in a writable buffer.
bool markItemEnabled(int id, const EditorSnapshot& e, bool writable) {
  // Without this test an empty buffer list would count as "no region" and enable both Mark
  // commands.
  if (e.buffers.empty()) return false;
  // Kind 0 is no region, 1 a line region, 2 a rectangle; a buffer that is not writable counts as
  // 0. With kind 1, Mark Line(s) and Move region are enabled while Mark Rect Block and Move Rect
  // Left are not. With kind 2, Mark Line(s) is the one refused.
  int kind = writable ? e.regionKind : 0;
  if (id == ITEM_MARK_LINES) return kind != 2;
  if (id == ITEM_MARK_RECT) return kind != 1;
  if (among(kRegionItems, id)) return kind != 0;
  return kind == 2;  // the rectangle items
}

// A row matches by virtual key, or by character when its key is NONE. The character must be lower
// case, because acceleratorCommand folds the typed one before comparing.
struct Accelerator {
  AcceleratorTable table;
  VirtualKey key;
  unsigned char character;
  bool ctrl, alt, shift;
  int command;
};

// The first matching row wins. The rows for Alt alone have their alt flag false, so they match
// only a press that names the ALT key with that flag clear.
constexpr Accelerator kAccelerators[] = {
    {AcceleratorTable::EDITOR_FRAME, VirtualKey::INSERT, 0, true, false, false, 308},
    {AcceleratorTable::EDITOR_FRAME, VirtualKey::INSERT, 0, false, false, true, 309},
    {AcceleratorTable::EDITOR_FRAME, VirtualKey::F10, 0, false, false, false, 311},
    {AcceleratorTable::EDITOR_FRAME, VirtualKey::F1, 0, false, false, false, 323},
    {AcceleratorTable::EDITOR_FRAME, VirtualKey::ALT, 0, false, false, false, 322},
    {AcceleratorTable::EDITOR_FRAME, VirtualKey::NONE, 'h', false, true, false, 318},
    {AcceleratorTable::PLOT_WINDOW, VirtualKey::F10, 0, false, false, false, 311},
    {AcceleratorTable::PLOT_WINDOW, VirtualKey::NONE, 'h', false, true, false, 318},
    {AcceleratorTable::PLOT_WINDOW, VirtualKey::ALT, 0, false, false, false, 322},
};

}  // namespace

// Leaves out 334 and 335, which only findMenuCommand reaches.
std::span<const MenuCommand> menuCommands() { return kMenuCommands; }

const MenuCommand* findMenuCommand(int id) {
  for (const MenuCommand& c : kMenuCommands)
    if (c.id == id) return &c;
  for (const MenuCommand& c : kMenuBarOnly)
    if (c.id == id) return &c;
  return nullptr;
}

bool menuItemEnabled(int id, const EditorSnapshot& e, bool clipboardHasText) {
  // Any other wait would take a command's first key as its answer and leave
  // the rest, or its request, to the buffer behind what the window shows.
  if (!e.readingCommands) return false;
  // The front entry is taken as the current buffer. The pointer is null when there is none, so
  // each rule below tests it before reading flags.
  const BufferEntry* current = e.buffers.empty() ? nullptr : &e.buffers.front();
  bool readOnly = current && (current->openFlags & OPEN_READ_ONLY);
  // Not simply the opposite of readOnly: with no buffer both are false.
  bool writable = current && !readOnly;
  bool searchSet = !e.searchString.empty();
  if (among(kEditingItems, id)) return writable && !e.lineFolded && !e.lineReadOnly;
  if (id == ITEM_PASTE) return clipboardHasText;
  if (isMarkItem(id)) return markItemEnabled(id, e, writable);
  switch (id) {
    case ITEM_NEXT:
    case ITEM_PREV:
    case ITEM_OTHER:
      return e.buffers.size() > 1;
    case ITEM_SAVE:
    case ITEM_SAVE_AS:
    case ITEM_REPLACE:
      return writable;
    // Tests bufferFlags, unlike the read-only and binary rules, which look at openFlags.
    case ITEM_PRINT:
    case ITEM_EPS:
      return current && (current->bufferFlags & BUFFER_PARSED);
    case ITEM_UNDO:
    case ITEM_CHANGED_LINES:
      return e.undoAvailable;
    case ITEM_REDO:
      return e.redoAvailable;
    case ITEM_RESTORE_LINE:
      return e.restoreAvailable;
    case ITEM_HIDDEN_296:
      return false;
    case ITEM_BINARY_REP:
      return current && (current->openFlags & OPEN_BINARY);
    case ITEM_SEARCH_LINES:
    case ITEM_FIND_NEXT:
      return searchSet;
    case ITEM_GOTO_LAST_PLACE:
      return e.placeMark;
    case ITEM_MATCH_BRACKET:
      return e.bracketUnderCursor;
    case ITEM_EXEC_MACRO:
      return e.macroTaught;
    case ITEM_ZERO_MULTIPLIER:
      return e.repeatCount != 0;
    // Items without a rule, such as Open and Help, are enabled even with no buffer, and so is an
    // unknown identifier. A new item with a condition needs a case above or a place in one of the
    // lists.
    default:
      return true;
  }
}

std::span<const MenuTitle> editorMenuBar() { return kMenuBar; }

// Each text takes the first letter still free, so the order of the items matters: Open, Save, Save
// As, Other become &Open, &Save, S&ave As, O&ther. A text whose letters are all taken gets no
// mnemonic. An empty text stays empty but keeps its place, so results line up with the input. Call
// it once per menu, since the taken letters are forgotten on return.
std::vector<std::string> withMnemonics(const std::vector<std::string>& texts) {
  std::string taken;
  std::vector<std::string> marked;
  for (const std::string& text : texts) {
    std::string out;
    bool placed = false;
    for (char c : text) {
      // Folding makes 'S' and 's' one mnemonic. The cast is needed because tolower and isalpha are
      // undefined for negative char values other than EOF.
      char lower = char(std::tolower(static_cast<unsigned char>(c)));
      if (!placed && std::isalpha(static_cast<unsigned char>(c)) &&
          taken.find(lower) == std::string::npos) {
        out += '&';
        taken += lower;
        placed = true;
      }
      out += c;
      // Doubles only an '&' from the text itself; the marker added above is not read again, so
      // "A&B" becomes "&A&&B".
      if (c == '&') out += '&';
    }
    marked.push_back(out);
  }
  return marked;
}

int acceleratorCommand(AcceleratorTable table, const KeyPress& p) {
  if (p.release) return 0;
  // Folds A to Z only, so Alt with 'H' finds the 'h' row, provided the shift flag is clear.
  unsigned char c =
      p.character >= 'A' && p.character <= 'Z' ? p.character - 'A' + 'a' : p.character;
  for (const Accelerator& a : kAccelerators) {
    // Modifiers must match exactly: Ctrl+Insert gives 308 and Shift+Insert 309, but
    // Ctrl+Shift+Insert gives nothing.
    if (a.table != table || a.ctrl != p.ctrl || a.alt != p.alt || a.shift != p.shift) continue;
    if (a.key != VirtualKey::NONE ? a.key == p.key : a.character == c) return a.command;
  }
  // 0 can mean "no accelerator" because it is no command's identifier.
  return 0;
}

}  // namespace kurvo
