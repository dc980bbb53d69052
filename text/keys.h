// Editor key codes: the 16-bit codes everything the editor does is triggered
// by, their two-character notation, their names, and the key map that turns
// typed sequences into commands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/linelist.h"

namespace kurvo {

// A code is two bytes; its notation is the two characters whose values are
// the high and the low byte.
using EditorKey = uint16_t;
using KeyCodes = std::vector<EditorKey>;

constexpr EditorKey keyCode(char high, char low) {
  return static_cast<EditorKey>(static_cast<uint8_t>(high) << 8 | static_cast<uint8_t>(low));
}
constexpr char keyClass(EditorKey code) { return static_cast<char>(code >> 8); }
constexpr uint8_t keyLow(EditorKey code) { return static_cast<uint8_t>(code & 0xFF); }

// The codes the editor knows by name.
enum : EditorKey {
  KEY_NONE = 0,
  KEY_DELETE = keyCode('#', '.'),
  KEY_INSERT = keyCode('#', '0'),
  KEY_END = keyCode('#', '1'),
  KEY_DOWN = keyCode('#', '2'),
  KEY_PAGE_DOWN = keyCode('#', '3'),
  KEY_LEFT = keyCode('#', '4'),
  KEY_CENTRE = keyCode('#', '5'),
  KEY_RIGHT = keyCode('#', '6'),
  KEY_HOME = keyCode('#', '7'),
  KEY_UP = keyCode('#', '8'),
  KEY_PAGE_UP = keyCode('#', '9'),
  KEY_CTRL_DELETE = keyCode('#', 'N'),
  KEY_CTRL_INSERT = keyCode('#', 'P'),
  KEY_CTRL_END = keyCode('#', 'Q'),
  KEY_CTRL_DOWN = keyCode('#', 'R'),
  KEY_CTRL_PAGE_DOWN = keyCode('#', 'S'),
  KEY_CTRL_LEFT = keyCode('#', 'T'),
  KEY_CTRL_CENTRE = keyCode('#', 'U'),
  KEY_CTRL_RIGHT = keyCode('#', 'V'),
  KEY_CTRL_HOME = keyCode('#', 'W'),
  KEY_CTRL_UP = keyCode('#', 'X'),
  KEY_CTRL_PAGE_UP = keyCode('#', 'Y'),
  KEY_ALT_INSERT = keyCode('#', 'p'),
  KEY_ALT_END = keyCode('#', 'q'),
  KEY_ALT_DOWN = keyCode('#', 'r'),
  KEY_ALT_PAGE_DOWN = keyCode('#', 's'),
  KEY_ALT_LEFT = keyCode('#', 't'),
  KEY_ALT_CENTRE = keyCode('#', 'u'),
  KEY_ALT_RIGHT = keyCode('#', 'v'),
  KEY_ALT_HOME = keyCode('#', 'w'),
  KEY_ALT_UP = keyCode('#', 'x'),
  KEY_ALT_PAGE_UP = keyCode('#', 'y'),
  KEY_CTRL_BACK = keyCode('^', '?'),
  KEY_SHIFT_TAB = keyCode('^', '!'),
  KEY_RETURN = keyCode('^', 'M'),
  KEY_BACKSPACE = keyCode('^', 'H'),
  KEY_TAB = keyCode('^', 'I'),
  KEY_ESC = keyCode('^', '['),
  KEY_MAP_ON = keyCode('^', '\\'),
  KEY_MAP_OFF = keyCode('^', ']'),
  // Around a text the windows type: its characters insert whatever the
  // typing mode, which stays the user's.
  KEY_INSERT_HOLD = keyCode('&', 'T'),
  KEY_INSERT_RELEASE = keyCode('&', 'U'),
  KEY_TYPE_BLANK = keyCode('^', '`'),
  KEY_FIRST_FUNCTION = keyCode('$', '1'),
  KEY_LAST_FUNCTION = keyCode('$', '`'),
  KEY_BLANK = keyCode('_', ' '),
};

constexpr EditorKey ctrlKey(char letter) { return keyCode('^', letter); }
constexpr EditorKey altKey(char letter) { return keyCode('%', letter); }
constexpr EditorKey eventKey(char letter) { return keyCode('&', letter); }
constexpr EditorKey charKey(char c) { return keyCode('_', c); }

// The 48 function-key codes $1 .. $` (F1-F12, Shift, Ctrl, Alt); their
// index 0..47 is the macro slot.
inline constexpr int kFunctionKeyCount = 48;
constexpr bool isFunctionKey(EditorKey code) {
  return code >= KEY_FIRST_FUNCTION && code <= KEY_LAST_FUNCTION;
}
constexpr int functionKeyIndex(EditorKey code) { return code - KEY_FIRST_FUNCTION; }

// Codes typed on the keyboard (characters, control, keypad, function and Alt
// keys), as against internal events and relative moves.
bool isKeyboardKey(EditorKey code);
// The relative moves that carry a count in their low byte: l r u d L R U D.
bool isRelativeMove(EditorKey code);

// Each pair of characters c1 c2 gives c1 * 256 + c2; a zero code ends the
// list, and so does the end of the text (an odd last character gives a code
// whose low byte is 0).
KeyCodes textToKeys(std::string_view text);
std::string keysToText(const KeyCodes& codes);

// The names of the codes ("Return", "CtrlW", "F1" ...), each followed by one
// blank; codes without a name are skipped.
std::string keyNames(const KeyCodes& codes);

// --- The key map ("editkey.map") ---------------------------------------------

struct KeyMapEntry {
  KeyCodes sequence;
  EditorKey result;
};
using KeyMap = std::vector<KeyMapEntry>;

inline constexpr const char* kKeyMapFileName = "editkey.map";

// Every line of a buffer between its markers with a result token and a
// sequence token becomes an entry; lines without two tokens are skipped.
KeyMap parseKeyMap(LineRecord* buffer);
// Reads "editkey.map" of `directory` into `map`: 0, openFile's result when it
// cannot be opened, 253 when it cannot be read.  A failure leaves `map` empty.
int readKeyMap(KeyMap& map, Message& message, const std::string& directory);

// The codes with every code that is the result of an entry replaced by that
// entry's key sequence.
KeyCodes mapToKeys(const KeyMap& map, const KeyCodes& codes);

}  // namespace kurvo
