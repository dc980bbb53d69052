/*
 * Menu commands and typed text become a code list that starts with the map-on code, and each list
 * goes to the key queue in a single call behind the map-off code.
 */
#include "editor/editor_link.h"

#include "text/key_input.h"

namespace kurvo {

KeyCodes menuCommandCodes(EditorKey code) { return {KEY_MAP_ON, code}; }

KeyCodes insertTextCodes(const std::string& text) {
  KeyCodes codes{KEY_MAP_ON};
  // Pushed codes are read last first, so the text goes in backwards: "ab" gives map-on, b, a.
  for (auto c = text.rbegin(); c != text.rend(); ++c) codes.push_back(charKey(*c));
  return codes;
}

void KeyInputEditorLink::putSequence(uint16_t queued, const std::vector<uint16_t>& pushed) {
  kurvo::putSequence(queued, pushed);
}

void KeyInputEditorLink::postMenuCommand(uint16_t code) {
  kurvo::putSequence(KEY_MAP_OFF, menuCommandCodes(code));
}

void KeyInputEditorLink::insertText(const std::string& text) {
  if (!text.empty()) kurvo::putSequence(KEY_MAP_OFF, insertTextCodes(text));
}

}  // namespace kurvo
