/*
 * Offers menus of built-ins, constants, options and C keywords and turns a chosen entry into keys
 * for the editor. keywordMenus numbers the entries, keywordChoice decodes the number and lets one
 * function per group build a KeywordAction, and performKeywordAction carries it out.
 * keywordMenuState links successive choices: help mode, whether set or get came last, and the
 * value words on offer. Key sequences are built back to front, since the last code pushed is read
 * first.
 */
#include "plotwindow/keyword_menus.h"

#include <iterator>
#include <mutex>

#include "graphics/option_names.h"
#include "graphics/options.h"
#include "graphics/window_state.h"
#include "platform/window_services.h"
#include "plotwindow/plot_commands.h"
#include "script/runner.h"
#include "text/config.h"

namespace kurvo {

KeywordMenuState keywordMenuState;

namespace {

constexpr int kBuiltinCount = 72;
constexpr int kLibraryBuiltins = 30;  // rows 0-29 are the C library's

// Changes ASCII letters only, whatever the locale, so that comparisons of words give the same
// result everywhere.
std::string upperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

std::string firstWord(const std::string& list) { return list.substr(0, list.find(' ')); }

// Words must be separated by single blanks: two in a row would yield an empty word. A list of one
// word gives an empty result, which callers take as having no values to offer.
std::vector<std::string> wordsAfterFirst(const std::string& list) {
  std::vector<std::string> words;
  size_t at = list.find(' ');
  while (at != std::string::npos) {
    size_t next = list.find(' ', at + 1);
    words.push_back(list.substr(at + 1, next == std::string::npos ? next : next - at - 1));
    at = next;
  }
  return words;
}

// The user's template for each C keyword lives in the macro of its key.
struct KeywordKey {
  const char* word;
  EditorKey key;
};
constexpr KeywordKey kKeywordKeys[] = {
    {"main", keyCode('$', 'I')},    {"if", keyCode('$', 'J')},       {"else", keyCode('$', 'K')},
    {"for", keyCode('$', 'L')},     {"while", keyCode('$', 'M')},    {"do", keyCode('$', 'N')},
    {"break", keyCode('$', 'O')},   {"continue", keyCode('$', 'P')}, {"return", keyCode('$', 'Q')},
    {"char", keyCode('$', 'R')},    {"int", keyCode('$', 'S')},      {"float", keyCode('$', 'T')},
    {"double", keyCode('$', 'U')},  {"switch", keyCode('$', 'V')},   {"case", keyCode('$', 'W')},
    {"default", keyCode('$', 'X')},
};

EditorKey keywordKey(const std::string& word) {
  for (const KeywordKey& k : kKeywordKeys)
    if (word == k.word) return k.key;
  return KEY_NONE;
}

// Entries in list order; every `rows` entries a new column begins.
KeywordMenu menuOf(const char* title, int submenuId, int columns, int firstId,
                   const std::vector<std::string>& words) {
  KeywordMenu menu{title, submenuId, columns, {}};
  int k = int(words.size());
  // Rounded up, so that the words fit in the given columns: 30 words in 3 columns make 10 rows,
  // with breaks at entries 10 and 20. An empty list gives 0 rows, but the loop that divides by it
  // does not run then.
  int rows = (k + columns - 1) / columns;
  for (int i = 0; i < k; ++i)
    menu.entries.push_back({words[i], firstId + i, i > 0 && i % rows == 0});
  return menu;
}

std::vector<std::string> builtinWords(int from, int to) {
  std::vector<std::string> words;
  for (int i = from; i < to; ++i) words.emplace_back(builtinName(i));
  return words;
}

template <size_t N>
std::vector<std::string> upperWords(const char* const (&list)[N]) {
  std::vector<std::string> words;
  for (const char* w : list) words.push_back(upperCase(w));
  return words;
}

bool lineHasBrace(const EditedLine& line) { return line.text.find('}') != std::string::npos; }

char leftOfCursor(const EditedLine& line) {
  // The size check covers a cursor beyond the end of the text; there, and at the line's start, the
  // answer is a blank.
  int i = line.cursorIndex;
  return i > 0 && size_t(i) <= line.text.size() ? line.text[i - 1] : ' ';
}

// A new line holding the name, its parentheses and a semicolon, the cursor
// between the parentheses; behind a "}" three steps further left first.
KeySequence callTemplate(const std::string& name, const EditedLine& line) {
  // Read order for a name f: Return, the three steps left if the line has a brace, f();, &@, then
  // two steps left from behind the semicolon to between the parentheses. The brace may stand
  // anywhere in the line.
  KeySequence keys;
  KeyCodes typed;
  for (char c : name + "();") typed.push_back(charKey(c));
  typed.insert(typed.end(), {eventKey('@'), KEY_LEFT, KEY_LEFT});
  keys.pushReadInOrder(typed);
  if (lineHasBrace(line)) keys.pushReadInOrder({KEY_LEFT, KEY_LEFT, KEY_LEFT});
  keys.queued = KEY_RETURN;
  return keys;
}

KeywordAction builtinChoice(int index, const EditedLine& line, bool help) {
  KeywordAction action;
  std::string name = builtinName(index);
  if (help) {
    action.helpTopic = name;
    return action;
  }
  KeyCodes sequence = builtinSequence(index);
  // An empty sequence or a single blank means that the built-in has no keys of its own, and the
  // general call template serves instead.
  if (sequence.empty() || (sequence.size() == 1 && sequence[0] == KEY_BLANK)) {
    action.keys = callTemplate(name, line);
  } else {
    action.keys.pushReadInOrder(sequence);
    action.keys.queued = eventKey('@');
  }
  // Choosing a built-in switches the relative read-out off unless its name is in
  // kRelativeBuiltins. Without this, the mode of an earlier choice would linger.
  action.relativeReadout = 0;
  if (name == "set" || name == "get") {
    // Remembered for optionChoice: after set an option needs a value behind it, after get its name
    // is enough.
    keywordMenuState.setChosen = name == "set";
    action.popUpOptions = true;
    return action;
  }
  action.popup = valueWords(name);
  for (const char* relative : kRelativeBuiltins)
    if (name == relative) action.relativeReadout = 1;
  return action;
}

KeywordAction constantChoice(int index, const EditedLine& line) {
  KeywordAction action;
  std::string word = constantWord(index);
  char left = leftOfCursor(line);
  // Directly behind an opening parenthesis or a comma the constant starts an argument. Behind
  // anything else a comma is queued first, to part it from the argument before.
  if (left == '(' || left == ',') {
    action.keys = KeySequence::insert(word);
  } else {
    action.keys.pushText(word);
    action.keys.queued = charKey(',');
  }
  return action;
}

KeywordAction keywordChoiceOf(int index, const EditedLine& line, bool help) {
  KeywordAction action;
  std::string word = kCKeywords[index];
  if (help) {
    action.helpTopic = word;
    return action;
  }
  // The macro key is pushed first and so read last, once Return and any steps left have placed the
  // cursor.
  action.keys.pushed.push_back(keywordKey(word));
  if (lineHasBrace(line)) action.keys.pushReadInOrder({KEY_LEFT, KEY_LEFT, KEY_LEFT});
  action.keys.queued = KEY_RETURN;
  return action;
}

KeywordAction optionChoice(int index) {
  KeywordAction action;
  std::string word = optionWord(index);
  if (!keywordMenuState.setChosen) {
    action.keys = KeySequence::insert(word);
    return action;
  }
  // An option with a list of values gets only its name and a comma typed, and the value comes from
  // the popup. Without a list, the text of the current value is typed behind the comma.
  action.popup = valueWords(word);
  KeySequence typed = KeySequence::insert(word);
  if (action.popup.empty()) {
    // The option's value is the graphics state's, which a run may be changing.
    std::unique_lock<std::recursive_mutex> engine(engineLock, std::try_to_lock);
    // The attempt does not wait, so a menu choice cannot hang on a long run; it is refused with a
    // message and types nothing.
    if (!engine.owns_lock()) {
      action.refused = "script is running";
      return action;
    }
    action.keys.pushText(optionText(index));
  }
  // The value is already on the stack, so the comma and then the word go on top: option WORD with
  // value 2 reads as WORD,2.
  action.keys.pushText(",");
  action.keys.pushed.insert(action.keys.pushed.end(), typed.pushed.begin(), typed.pushed.end());
  action.keys.queued = typed.queued;
  return action;
}

KeywordAction valueChoice(int index) {
  KeywordAction action;
  std::vector<std::string>& popup = keywordMenuState.popup;
  if (index >= 0 && size_t(index) < popup.size()) action.keys = KeySequence::insert(popup[index]);
  // Cleared even for an index out of range, so the words serve one choice only. The keys are made
  // beforehand because popup refers to the shared list itself.
  popup.clear();
  return action;
}

}  // namespace

std::string constantWord(int index) { return upperCase(kKeywordList[index]); }
std::string optionWord(int index) { return upperCase(kOptionNames[index]); }

// The case of the argument matters: an upper-case word can match an option list, while a
// built-in's name must match its list exactly. The values come back in upper case either way.
std::vector<std::string> valueWords(const std::string& first) {
  // Option names come in upper case, built-in names as written.
  for (const char* list : kValueLists)
    if (upperCase(firstWord(list)) == first) return wordsAfterFirst(upperCase(list));
  for (const char* list : kBuiltinArgumentLists)
    if (firstWord(list) == first) return wordsAfterFirst(upperCase(list));
  return {};
}

std::vector<KeywordMenu> keywordMenus() {
  // The first ids start at multiples of 1000, which keywordChoice divides by. Draw and Slib share
  // the range from 1000, Draw starting at 1030, so that id % 1000 is the built-in's index in both.
  return {
      menuOf("Draw", 500, 2, 1000 + kLibraryBuiltins,
             builtinWords(kLibraryBuiltins, kBuiltinCount)),
      menuOf("Slib", 501, 3, 1000, builtinWords(0, kLibraryBuiltins)),
      menuOf("Cnst", 504, 3, 2000, upperWords(kKeywordList)),
      menuOf("SetO", kSetOSubmenu, 2, 4000, upperWords(kOptionNames)),
      menuOf("KeyW", 502, 1, 3000,
             std::vector<std::string>(std::begin(kCKeywords), std::end(kCKeywords))),
  };
}

KeywordAction keywordChoice(int id, const EditedLine& line) {
  bool help = keywordMenuState.helpMode;
  // Any choice ends help mode, including constants, options and values, which have no help and act
  // as usual. Clearing it later would miss the early returns below.
  keywordMenuState.helpMode = false;
  int index = id % 1000;
  switch (id / 1000) {
    case GROUP_BUILTIN:
      if (index < kBuiltinCount) return builtinChoice(index, line, help);
      break;
    case GROUP_CONSTANT:
      if (index < int(std::size(kKeywordList))) return constantChoice(index, line);
      break;
    case GROUP_C_KEYWORD:
      if (index < int(std::size(kCKeywords))) return keywordChoiceOf(index, line, help);
      break;
    case GROUP_OPTION:
      if (index < OPTION_COUNT) return optionChoice(index);
      break;
    case GROUP_VALUE:
      return valueChoice(index);
  }
  return {};
}

void performKeywordAction(const KeywordAction& action) {
  // A refusal comes first, then help; either one ends the action without keys or a change of the
  // read-out.
  if (!action.refused.empty()) {
    windows::message(action.refused);
    return;
  }
  if (!action.helpTopic.empty()) {
    // A word without a topic shows nothing from these menus.
    showHelpTopic(action.helpTopic, false);
    return;
  }
  // An action without value words leaves the earlier list in place.
  if (!action.popup.empty()) keywordMenuState.popup = action.popup;
  sendToEditor(typedInserting(action.keys));
  if (action.relativeReadout >= 0) {
    windowState.relativeReadout = action.relativeReadout == 1;
    publishReadout();
  }
}

// A menu of 200 in a client of 800 starting at 100 begins at 100 + 600 / 2 = 400. A menu larger
// than the client begins before the client's start.
int centredPopup(int clientStart, int clientExtent, int menuExtent) {
  return clientStart + (clientExtent - menuExtent) / 2;
}

}  // namespace kurvo
