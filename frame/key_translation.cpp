/*
 * Turns one key press into an outcome and a key code, with no state kept between presses.
 * translateKey sorts out releases, empty presses and Break, then hands the press to a single
 * handler, chosen by the first test that fits. The handlers share the movement table and the
 * function-key numbering, which supply the low byte or offset for each modifier. A press that
 * reaches a handler ends as CODE or CONSUMED, never as IGNORED.
 */
#include "frame/key_translation.h"

#include <cctype>

namespace kurvo {

namespace {

// The ten movement keys in one order, with their low bytes: plain, with
// Ctrl, with Alt.
struct MovementKey {
  VirtualKey key;
  char plain, ctrl, alt;
};
constexpr MovementKey kMovementKeys[] = {
    {VirtualKey::PAGE_UP, '9', 'Y', 'y'}, {VirtualKey::PAGE_DOWN, '3', 'S', 's'},
    {VirtualKey::END, '1', 'Q', 'q'},     {VirtualKey::HOME, '7', 'W', 'w'},
    {VirtualKey::LEFT, '4', 'T', 't'},    {VirtualKey::UP, '8', 'X', 'x'},
    {VirtualKey::RIGHT, '6', 'V', 'v'},   {VirtualKey::DOWN, '2', 'R', 'r'},
    {VirtualKey::INSERT, '0', 'P', 'p'},  {VirtualKey::DELETE, '.', 'N', 'n'},
};

const MovementKey* movementKey(VirtualKey key) {
  for (const MovementKey& m : kMovementKeys)
    if (m.key == key) return &m;
  return nullptr;
}

// 0 for F1 .. 11 for F12, -1 for other keys.
int functionIndex(VirtualKey key) {
  if (key < VirtualKey::F1 || key > VirtualKey::F12) return -1;
  // Needs F1 to F12 to stay consecutive in VirtualKey.
  return int(key) - int(VirtualKey::F1);
}

// The function-key codes: F1 $1, Shift+F1 $=, Ctrl+F1 $I, Alt+F1 $U, each
// twelve in a row.
enum FunctionBank : int { BANK_PLAIN = 0, BANK_SHIFT = 12, BANK_CTRL = 24, BANK_ALT = 36 };
// The bank is an offset from F1's code: Alt+F12 is 36 + 11 = 47 places after it.
EditorKey functionKey(int index, FunctionBank bank) {
  return EditorKey(int(KEY_FIRST_FUNCTION) + int(bank) + index);
}

KeyTranslation code(EditorKey c) { return {KeyOutcome::CODE, c}; }
constexpr KeyTranslation kConsumed{KeyOutcome::CONSUMED, KEY_NONE};

KeyTranslation withCtrl(const KeyPress& p) {
  if (p.key == VirtualKey::BACKSPACE) return code(KEY_CTRL_BACK);
  if (const MovementKey* m = movementKey(p.key)) return code(keyCode('#', m->ctrl));
  if (int f = functionIndex(p.key); f >= 0) return code(functionKey(f, BANK_CTRL));
  // Tested before the general rule, which would turn 0x7F into 0x5E7F.
  if (p.character == 0x7F) return code(KEY_CTRL_BACK);
  // 0x5E is '^' and letters are folded to capitals, so Ctrl+q and Ctrl+Q both give 0x5E51.
  if (p.character) return code(EditorKey(0x5E00 + std::toupper(p.character)));
  return kConsumed;
}

KeyTranslation withAlt(const KeyPress& p) {
  if (const MovementKey* m = movementKey(p.key)) return code(keyCode('#', m->alt));
  if (int f = functionIndex(p.key); f >= 0) return code(functionKey(f, BANK_ALT));
  if (p.character) return code(EditorKey(0x2500 + std::toupper(p.character)));
  return kConsumed;
}

KeyTranslation typedCharacter(unsigned char c) {
  if (c == 0x7F) return code(KEY_CTRL_BACK);
  // Control characters become '^' codes: 0x01 gives 0x5E41, '^' with 'A'.
  if (c < 0x20) return code(EditorKey(0x5E40 + c));
  return code(charKey(char(c)));
}

KeyTranslation shiftedKey(const KeyPress& p) {
  if (p.key == VirtualKey::TAB || p.key == VirtualKey::BACKTAB) return code(KEY_SHIFT_TAB);
  if (int f = functionIndex(p.key); f >= 0) return code(functionKey(f, BANK_SHIFT));
  // Shift with a movement key ends here, without a code.
  return kConsumed;
}

KeyTranslation plainKey(const KeyPress& p) {
  switch (p.key) {
    case VirtualKey::BACKSPACE:
      return code(KEY_BACKSPACE);
    case VirtualKey::TAB:
      return code(KEY_TAB);
    case VirtualKey::BACKTAB:
      return code(KEY_SHIFT_TAB);
    case VirtualKey::NEWLINE:
      return code(ctrlKey('J'));
    case VirtualKey::ESC:
      return code(KEY_ESC);
    case VirtualKey::SPACE:
      return code(KEY_BLANK);
    case VirtualKey::ENTER:
      return code(KEY_RETURN);
    default:
      break;
  }
  if (const MovementKey* m = movementKey(p.key)) return code(keyCode('#', m->plain));
  if (int f = functionIndex(p.key); f >= 0) return code(functionKey(f, BANK_PLAIN));
  return kConsumed;
}

}  // namespace

KeyTranslation translateKey(const KeyPress& p) {
  if (p.release || (p.key == VirtualKey::NONE && p.character == 0)) return {};
  // Comes before the Ctrl test, because withCtrl would merely consume Ctrl+Break.
  if (p.key == VirtualKey::BREAK) return {KeyOutcome::STOP, KEY_NONE};
  if (p.ctrl) return withCtrl(p);
  if (p.alt) return withAlt(p);
  // A character wins over the virtual key: TAB reaches plainKey only when its character is 0.
  // Capitals are settled here too, before Shift is looked at.
  if (p.character) return typedCharacter(p.character);
  if (p.shift) return shiftedKey(p);
  return plainKey(p);
}

}  // namespace kurvo
