#include "ui/key_event.h"

#include <QKeyEvent>

namespace kurvo {

namespace {

// The keys that have a virtual key of their own.
VirtualKey virtualKeyOf(int key) {
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
    return VirtualKey(int(VirtualKey::F1) + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Backspace:
      return VirtualKey::BACKSPACE;
    case Qt::Key_Tab:
      return VirtualKey::TAB;
    case Qt::Key_Backtab:
      return VirtualKey::BACKTAB;
    case Qt::Key_Escape:
      return VirtualKey::ESC;
    case Qt::Key_PageUp:
      return VirtualKey::PAGE_UP;
    case Qt::Key_PageDown:
      return VirtualKey::PAGE_DOWN;
    case Qt::Key_End:
      return VirtualKey::END;
    case Qt::Key_Home:
      return VirtualKey::HOME;
    case Qt::Key_Left:
      return VirtualKey::LEFT;
    case Qt::Key_Up:
      return VirtualKey::UP;
    case Qt::Key_Right:
      return VirtualKey::RIGHT;
    case Qt::Key_Down:
      return VirtualKey::DOWN;
    case Qt::Key_Insert:
      return VirtualKey::INSERT;
    case Qt::Key_Delete:
      return VirtualKey::DELETE;
    case Qt::Key_Enter:
      return VirtualKey::ENTER;
    case Qt::Key_Pause:
    case Qt::Key_Cancel:  // Ctrl+Pause arrives as Break
      return VirtualKey::BREAK;
    case Qt::Key_Alt:
      return VirtualKey::ALT;
    default:
      return VirtualKey::NONE;
  }
}

// The character a control key types without modifiers.
unsigned char controlCharacterOf(int key) {
  switch (key) {
    case Qt::Key_Backspace:
      return 0x08;
    case Qt::Key_Tab:
      return '\t';
    case Qt::Key_Escape:
      return 0x1B;
    default:
      return 0;
  }
}

// With Ctrl or Alt the key's own character: the letter, digit or sign on it.
unsigned char keyCharacter(int key) {
  if (key < 0x20 || key > 0xFF) return 0;
  if (key >= 'A' && key <= 'Z') return static_cast<unsigned char>(key - 'A' + 'a');
  return static_cast<unsigned char>(key);
}

bool typesPrintable(const QString& text) {
  return !text.isEmpty() && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F;
}

}  // namespace

TypedKeys typedText(const QString& text) {
  TypedKeys typed;
  for (QChar c : text) {
    if (c.unicode() > 0xFF) {
      typed.refused = true;
      continue;
    }
    KeyPress press;
    press.character = static_cast<unsigned char>(c.unicode());
    typed.presses.push_back(press);
  }
  return typed;
}

TypedKeys keyPressesOf(const QKeyEvent& event) {
  if (event.type() != QEvent::KeyPress) return {};
  const Qt::KeyboardModifiers m = event.modifiers();
  const int key = event.key();
  KeyPress press;
  press.ctrl = m & Qt::ControlModifier;
  press.alt = m & Qt::AltModifier;
  press.shift = m & Qt::ShiftModifier;
  press.keypad = m & Qt::KeypadModifier;
  press.key = virtualKeyOf(key);
  if (key == Qt::Key_Alt) press.alt = false;  // Alt pressed alone
  const QString text = event.text();
  // AltGr: the character it types (X reports it as a group switch, other
  // systems as Ctrl with Alt).
  bool altGr = (m & Qt::GroupSwitchModifier) || (press.ctrl && press.alt);
  if (press.key == VirtualKey::NONE && typesPrintable(text) &&
      (altGr || (!press.ctrl && !press.alt))) {
    TypedKeys typed = typedText(text);
    for (KeyPress& p : typed.presses) p.keypad = press.keypad;
    return typed;
  }
  bool plain = !press.ctrl && !press.alt;
  if (key == Qt::Key_Return) {
    // Return types a carriage return; with Ctrl or Alt it has no command.
    if (plain) press.character = '\r';
  } else if (press.key != VirtualKey::NONE) {
    if (plain && !press.shift) press.character = controlCharacterOf(key);
  } else if (!plain) {
    press.character = keyCharacter(key);
  }
  if (press.key == VirtualKey::NONE && press.character == 0) return {};
  return {{press}, false};
}

}  // namespace kurvo
