/*
 * Builds key sequences for the editor and hands each over in one call. Pushed codes form a stack,
 * so text goes in backwards and wrappers are laid around a sequence from its last code to its
 * first; the queued code is read ahead of the stack. Whatever must be read later has to be pushed
 * earlier.
 */
#include "plotwindow/key_sequence.h"

#include "platform/window_services.h"

namespace kurvo {

void KeySequence::pushReadInOrder(const KeyCodes& codes) {
  pushed.insert(pushed.end(), codes.rbegin(), codes.rend());
}

void KeySequence::pushText(const std::string& text) {
  for (auto c = text.rbegin(); c != text.rend(); ++c) pushed.push_back(charKey(*c));
}

KeySequence KeySequence::insert(const std::string& text) {
  KeySequence keys;
  if (text.empty()) return keys;
  keys.pushText(text.substr(1));
  keys.queued = charKey(text[0]);
  return keys;
}

KeyCodes KeySequence::readOrder() const {
  KeyCodes codes;
  if (queued != KEY_NONE) codes.push_back(queued);
  codes.insert(codes.end(), pushed.rbegin(), pushed.rend());
  return codes;
}

void sendToEditor(const KeySequence& keys) {
  if (!keys.empty()) windows::editor()->putSequence(keys.queued, keys.pushed);
}

namespace {

// The sequence read between `first` and `last`.
KeySequence enclosed(const KeySequence& keys, EditorKey first, EditorKey last) {
  // For the text "ab" the queue has a and the stack b. The result stacks last, b, a and queues
  // first, so the reading is first, a, b, last. The old queued code must go on top of the stack
  // because its slot is taken by first.
  KeySequence around;
  around.pushed.push_back(last);
  around.pushed.insert(around.pushed.end(), keys.pushed.begin(), keys.pushed.end());
  if (keys.queued != KEY_NONE) around.pushed.push_back(keys.queued);
  around.queued = first;
  return around;
}

}  // namespace

KeySequence withKeyMapOff(const KeySequence& keys) {
  return enclosed(keys, KEY_MAP_OFF, KEY_MAP_ON);
}

KeySequence typedInserting(const KeySequence& keys) {
  if (keys.empty()) return keys;
  return enclosed(keys, KEY_INSERT_HOLD, KEY_INSERT_RELEASE);
}

KeySequence goToLineKeys(int32_t line) {
  KeySequence keys;
  keys.pushed.push_back(KEY_RETURN);
  keys.pushText(std::to_string(line));
  keys.queued = eventKey('C');
  return keys;
}

}  // namespace kurvo
