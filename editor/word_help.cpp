/*
 * Finds the word under a text column, looks it up in the help, and shows the topic's lines before
 * freeing them.
 */
#include "editor/word_help.h"

#include <algorithm>
#include <cstring>

#include "plot/helpfile.h"

namespace kurvo {

namespace {

bool isWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$';
}

bool isSteppedOver(char c) { return (c >= '0' && c <= '9') || c == '(' || c == ')'; }

}  // namespace

std::string wordAt(const char* text, int column) {
  if (!text || column < 0) return "";
  const size_t length = std::strlen(text);
  // A column past the end lands on the terminator, which gives no word. In "sin(30)", column 5
  // steps back to the "n" and yields "sin".
  size_t p = std::min(static_cast<size_t>(column), length);
  while (p > 0 && isSteppedOver(text[p])) --p;
  if (!isWordCharacter(text[p])) return "";
  size_t start = p, end = p;
  while (start > 0 && isWordCharacter(text[start - 1])) --start;
  while (isWordCharacter(text[end])) ++end;
  return std::string(text + start, end - start);
}

int helpOnWord(const char* text, int column, Message& message) {
  const std::string word = wordAt(text, column);
  if (word.empty()) {
    setMessage(message, "put cursor under word");
    return -1;
  }
  // The lookup's own message is dropped, so the caller's stays untouched when the word is no
  // topic.
  Message lookupMessage;
  int index = lookupHelp(word.c_str(), lookupMessage);
  if (index < 0) return -1;
  LineRecord* lines = readHelpTopic(index, message);
  if (!lines) return -1;
  showHelpText(lines);
  freeLines(lines);
  setMessage(message, word);
  return 0;
}

}  // namespace kurvo
