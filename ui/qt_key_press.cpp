/*
 * Turns a Qt key event into a KeyPress: a virtual key for the named keys, the modifier flags, and
 * a character where there is one. The key is looked up first, because without Ctrl or Alt only a
 * press that found no virtual key takes its character from the event's text.
 */
#include "ui/qt_key_press.h"

#include <QKeyEvent>

namespace kurvo {

namespace {

VirtualKey virtualKey(int key) {
  switch (key) {
    case Qt::Key_Backspace:
      return VirtualKey::BACKSPACE;
    case Qt::Key_Tab:
      return VirtualKey::TAB;
    case Qt::Key_Backtab:
      return VirtualKey::BACKTAB;
    case Qt::Key_Return:
      return VirtualKey::NEWLINE;
    case Qt::Key_Enter:
      return VirtualKey::ENTER;
    case Qt::Key_Escape:
      return VirtualKey::ESC;
    case Qt::Key_Space:
      return VirtualKey::SPACE;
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
    case Qt::Key_Pause:
      return VirtualKey::BREAK;
    case Qt::Key_Alt:
      return VirtualKey::ALT;
    default:
      break;
  }
  // Counts on F1 to F12 being consecutive in VirtualKey as they are in Qt: F5 is Key_F1 + 4 and
  // becomes F1 + 4.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
    return static_cast<VirtualKey>(int(VirtualKey::F1) + (key - Qt::Key_F1));
  return VirtualKey::NONE;
}

}  // namespace

KeyPress keyPressOf(const QKeyEvent& event) {
  KeyPress press;
  press.key = virtualKey(event.key());
  Qt::KeyboardModifiers m = event.modifiers();
  press.ctrl = m & Qt::ControlModifier;
  press.alt = m & Qt::AltModifier;
  press.shift = m & Qt::ShiftModifier;
  press.keypad = m & Qt::KeypadModifier;
  press.release = event.type() == QEvent::KeyRelease;
  // What the key types without Ctrl and Alt; with Ctrl or Alt the letter.
  int key = event.key();
  // The letter comes from the key code, since with Ctrl held the text may be a control character.
  // It is lower case even with Shift: Ctrl+Shift+C gives 'c' with shift set.
  if ((press.ctrl || press.alt) && key >= Qt::Key_A && key <= Qt::Key_Z) {
    press.character = static_cast<unsigned char>('a' + (key - Qt::Key_A));
  } else if (!press.ctrl && !press.alt && press.key == VirtualKey::NONE) {
    QByteArray text = event.text().toLatin1();
    // Text that is empty, longer than one character or a control code below 32 is not taken.
    if (text.size() == 1 && static_cast<unsigned char>(text[0]) >= 32)
      press.character = static_cast<unsigned char>(text[0]);
  }
  return press;
}

}  // namespace kurvo
