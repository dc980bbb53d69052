// The editor frame's keyboard translation: a key as the window system
// reports it, turned into the editor's key code.  Ctrl is tested first, then
// Alt, then a typed character, then the key itself.
#pragma once

#include "text/keys.h"

namespace kurvo {

// The keys that arrive without a character of their own (virtual keys).
enum class VirtualKey {
  NONE,
  BACKSPACE,
  TAB,
  BACKTAB,
  NEWLINE,
  ESC,
  SPACE,
  PAGE_UP,
  PAGE_DOWN,
  END,
  HOME,
  LEFT,
  UP,
  RIGHT,
  DOWN,
  INSERT,
  DELETE,
  ENTER,  // on the keypad
  BREAK,
  ALT,  // the Alt key pressed alone
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};

// A key press without the window system's types.  `character` is what the
// key types without Ctrl and Alt (0: none); with Ctrl the letter itself.
struct KeyPress {
  VirtualKey key = VirtualKey::NONE;
  unsigned char character = 0;
  bool ctrl = false, alt = false, shift = false, keypad = false;
  bool release = false;
};

enum class KeyOutcome {
  CODE,      // put the code into the key queue
  STOP,      // Break: the stop request, never a queued key
  CONSUMED,  // a Ctrl, Alt, Shift or plain key without a translation
  IGNORED,   // a release, or neither a character nor a key: left to the system
};

struct KeyTranslation {
  KeyOutcome outcome = KeyOutcome::IGNORED;
  EditorKey code = KEY_NONE;
  bool operator==(const KeyTranslation&) const = default;
};

KeyTranslation translateKey(const KeyPress& press);

}  // namespace kurvo
