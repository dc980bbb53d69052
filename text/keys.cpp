// Key notation, key names and the key map.
#include "text/keys.h"

#include <cstdio>

#include "text/files.h"

namespace kurvo {

namespace {

// Names of the keypad and cursor keys by their low byte.
struct KeypadName {
  char low;
  const char* name;
};

// The centre keys with Ctrl and Alt ('U' and 'u') have no entry, so keyName gives them an empty
// name.
constexpr KeypadName kKeypadNames[] = {
    {'.', "Delete"},   {'0', "Insert"},    {'1', "End"},          {'2', "Down"},
    {'3', "PageDown"}, {'4', "left"},      {'5', "KeypadCenter"}, {'6', "Right"},
    {'7', "Home"},     {'8', "Up"},        {'9', "PageUp"},       {'N', "CtrlDel"},
    {'P', "CtrlIns"},  {'Q', "CtrlEnd"},   {'R', "CtrlDown"},     {'S', "CtrlPgdn"},
    {'T', "CtrlLeft"}, {'V', "CtrlRight"}, {'W', "CtrlHome"},     {'X', "CtrlUp"},
    {'Y', "CtrlPgup"}, {'n', "AltDel"},    {'p', "AltIns"},       {'q', "AltEnd"},
    {'r', "AltDown"},  {'s', "AltPgDn"},   {'t', "AltLeft"},      {'v', "AltRight"},
    {'w', "AltHome"},  {'x', "AltUp"},     {'y', "AltPgUp"},
};

std::string controlName(uint8_t low) {
  switch (low) {
    case '?':
      return "CtrlBack";
    case 'M':
      return "Return";
    case 'H':
      return "Backspace";
    case 'I':
      return "Tab";
    case '[':
      return "Esc";
    case '!':
      return "ShiftTab";
    default:
      break;
  }
  // The switch must come first, since 'M', 'H', 'I' and '[' also lie in this range and would come
  // out as "CtrlM" and so on. The '`' of KEY_TYPE_BLANK lies just past '_' and gets no name.
  if (low >= 'A' && low <= '_') return std::string("Ctrl") + static_cast<char>(low);
  return "";
}

// Needs a low byte from '1' to '`', which keyName ensures with isFunctionKey; anything else would
// index outside `groups`. Example: '=' is 12 past '1', so group 1 and number 0 + 1 give "ShiftF1";
// '`' is 47 past it and gives "AltF12".
std::string functionName(uint8_t low) {
  static const char* const groups[] = {"F", "ShiftF", "CtrlF", "AltF"};
  int index = low - '1';
  return groups[index / 12] + std::to_string(index % 12 + 1);
}

std::string keyName(EditorKey code) {
  uint8_t low = keyLow(code);
  switch (keyClass(code)) {
    case '_':
      if (low >= ' ' && low <= '~') return std::string(1, static_cast<char>(low));
      return "";
    case '^':
      return controlName(low);
    case '%':
      if (low >= '0' && low <= 'Z') return std::string("Alt") + static_cast<char>(low);
      return "";
    case '$':
      if (isFunctionKey(code)) return functionName(low);
      return "";
    case '#':
      for (const KeypadName& k : kKeypadNames)
        if (k.low == static_cast<char>(low)) return k.name;
      return "";
    default:
      return "";
  }
}

// Only the space separates tokens; a tab would count as part of one.
bool isBlank(char c) { return c == ' '; }

// The token starting at `p` (after blanks), advancing `p` past it.
std::string_view nextToken(const char*& p) {
  while (isBlank(*p)) ++p;
  const char* start = p;
  while (*p && !isBlank(*p)) ++p;
  // The view points into the caller's text and lives no longer than it. At the end of the text it
  // is empty and `p` stays on the NUL.
  return std::string_view(start, static_cast<size_t>(p - start));
}

}  // namespace

bool isKeyboardKey(EditorKey code) {
  switch (keyClass(code)) {
    case '_':
    case '^':
    case '#':
    case '$':
    case '%':
      return true;
    default:
      return false;
  }
}

bool isRelativeMove(EditorKey code) {
  switch (keyClass(code)) {
    case 'l':
    case 'r':
    case 'u':
    case 'd':
    case 'L':
    case 'R':
    case 'U':
    case 'D':
      return true;
    default:
      return false;
  }
}

KeyCodes textToKeys(std::string_view text) {
  KeyCodes codes;
  codes.reserve(text.size() / 2 + 1);
  for (size_t i = 0; i < text.size(); i += 2) {
    // "^MA" gives the code for "^M" and then one with high byte 'A' and low byte 0. That is not
    // KEY_NONE, so it is kept.
    char low = i + 1 < text.size() ? text[i + 1] : '\0';
    EditorKey code = keyCode(text[i], low);
    if (code == KEY_NONE) break;
    codes.push_back(code);
  }
  return codes;
}

std::string keysToText(const KeyCodes& codes) {
  std::string text;
  text.reserve(2 * codes.size());
  for (EditorKey code : codes) {
    // Ends at a zero code as textToKeys does. A code with only its low byte 0 still adds two
    // characters, the second a NUL.
    if (code == KEY_NONE) break;
    text += keyClass(code);
    text += static_cast<char>(keyLow(code));
  }
  return text;
}

std::string keyNames(const KeyCodes& codes) {
  std::string names;
  for (EditorKey code : codes) {
    std::string name = keyName(code);
    // A zero code has no name either, so here it is skipped and does not end the list.
    if (name.empty()) continue;
    names += name;
    names += ' ';
  }
  return names;
}

KeyMap parseKeyMap(LineRecord* buffer) {
  KeyMap map;
  // Starts after the top marker and stops at the record without a successor, the end marker, so
  // neither is parsed. A null buffer gives an empty map.
  for (LineRecord* line = buffer ? buffer->next : nullptr; line && line->next; line = line->next) {
    const char* p = line->text;
    // The result stands first on the line: "^W #7#1" maps the typed sequence #7, #1 to the command
    // ^W. Text after the second token is ignored.
    std::string_view result = nextToken(p);
    std::string_view sequence = nextToken(p);
    if (result.empty() || sequence.empty()) continue;
    KeyCodes resultCodes = textToKeys(result);
    KeyCodes sequenceCodes = textToKeys(sequence);
    if (resultCodes.empty() || sequenceCodes.empty()) continue;
    // Only the first code of the result token counts; further pairs in it are dropped.
    map.push_back({std::move(sequenceCodes), resultCodes.front()});
  }
  return map;
}

int readKeyMap(KeyMap& map, Message& message, const std::string& directory) {
  map.clear();
  std::string path = directory + kKeyMapFileName;
  uint8_t flags = OPEN_READ_ONLY;
  if (int opened = openFile(path.c_str(), flags, true, message)) return opened;
  LineRecord* lines = readLines(message, fileStream, flags);
  // Comes before the test of `lines`, so that the shared stream goes back to the temporary file
  // whether or not the read succeeded.
  parkStream();
  if (!lines) return 253;
  // `lines` is a plain pointer that nothing frees by itself, so running out of memory is caught
  // here to release the list; the caller gets 254, not an exception.
  try {
    map = parseKeyMap(lines);
  } catch (const std::bad_alloc&) {
    freeLines(lines);
    map.clear();
    setMessage(message, "out of memory");
    return 254;
  }
  freeLines(lines);
  return 0;
}

KeyCodes mapToKeys(const KeyMap& map, const KeyCodes& codes) {
  KeyCodes mapped;
  for (EditorKey code : codes) {
    const KeyMapEntry* entry = nullptr;
    for (const KeyMapEntry& e : map) {
      // The first entry with this result wins when several sequences lead to the same command.
      if (e.result == code) {
        entry = &e;
        break;
      }
    }
    // The sequence is put in as it stands and not looked up again, so entries that refer to each
    // other cannot loop. With ^W mapped from #7, the codes ^W, _a become #7, _a.
    if (entry)
      mapped.insert(mapped.end(), entry->sequence.begin(), entry->sequence.end());
    else
      mapped.push_back(code);
  }
  return mapped;
}

}  // namespace kurvo
