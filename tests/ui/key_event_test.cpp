// Qt key events and input-method text as the editor's key codes: what the
// window system delivers, through the frame's translation.
#include "ui/key_event.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "frame/menus.h"

namespace kurvo {
namespace {

// The code a key event gives, KEY_NONE when it gives none; "stop" cases
// give the stop outcome.
KeyTranslation translated(int key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
  // The event is built by hand and never sent, so only the translation under test sees it.
  QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
  TypedKeys typed = keyPressesOf(event);
  // No press and several presses both end in the default translation, so front() is only reached
  // with exactly one element.
  if (typed.presses.size() != 1) return {};
  return translateKey(typed.presses.front());
}

TEST(KeyEventTest, KeysGiveTheirEditorCodes) {
  // `text` is what arrives along with the key: Ctrl+a comes with character 1, while the expected
  // code is built from the letter.
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    EditorKey code;
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  // Function keys run on from '1' in blocks of twelve, one block per modifier: F12 is '1' + 11 =
  // '<', Shift+F1 is '1' + 12 = '=', Ctrl+F1 is '1' + 24 = 'I' and Alt+F1 is '1' + 36 = 'U'. The
  // last two rows expect the text to win over the modifiers.
  const Case cases[] = {
      {"a", Qt::Key_A, none, "a", charKey('a')},
      {"Shift+a", Qt::Key_A, Qt::ShiftModifier, "A", charKey('A')},
      {"e acute", Qt::Key_Eacute, none, QString(QChar(0xE9)), charKey(char(0xE9))},
      {"Ctrl+a", Qt::Key_A, Qt::ControlModifier, QString(QChar(1)), ctrlKey('A')},
      {"Ctrl+Shift+a", Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(1)),
       ctrlKey('A')},
      {"Alt+x", Qt::Key_X, Qt::AltModifier, "x", keyCode('%', 'X')},
      {"Return", Qt::Key_Return, none, "\r", KEY_RETURN},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", KEY_RETURN},
      {"Backspace", Qt::Key_Backspace, none, "\b", KEY_BACKSPACE},
      {"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier, {}, KEY_CTRL_BACK},
      {"Esc", Qt::Key_Escape, none, "\x1b", KEY_ESC},
      {"Tab", Qt::Key_Tab, none, "\t", KEY_TAB},
      {"Backtab", Qt::Key_Backtab, Qt::ShiftModifier, {}, KEY_SHIFT_TAB},
      {"Space", Qt::Key_Space, none, " ", KEY_BLANK},
      {"Delete", Qt::Key_Delete, none, "\x7f", KEY_DELETE},
      {"Home", Qt::Key_Home, none, {}, KEY_HOME},
      {"Ctrl+Left", Qt::Key_Left, Qt::ControlModifier, {}, KEY_CTRL_LEFT},
      {"Alt+Down", Qt::Key_Down, Qt::AltModifier, {}, KEY_ALT_DOWN},
      {"keypad 7 with NumLock", Qt::Key_7, Qt::KeypadModifier, "7", charKey('7')},
      {"keypad Home", Qt::Key_Home, Qt::KeypadModifier, {}, KEY_HOME},
      {"F1", Qt::Key_F1, none, {}, KEY_FIRST_FUNCTION},
      {"F12", Qt::Key_F12, none, {}, keyCode('$', '<')},
      {"Shift+F1", Qt::Key_F1, Qt::ShiftModifier, {}, keyCode('$', '=')},
      {"Ctrl+F1", Qt::Key_F1, Qt::ControlModifier, {}, keyCode('$', 'I')},
      {"Alt+F1", Qt::Key_F1, Qt::AltModifier, {}, keyCode('$', 'U')},
      {"AltGr+q on X (group switch)", Qt::Key_At, Qt::GroupSwitchModifier, "@", charKey('@')},
      {"AltGr reported as Ctrl+Alt", Qt::Key_BraceLeft, Qt::ControlModifier | Qt::AltModifier, "{",
       charKey('{')},
  };
  for (const Case& c : cases) {
    KeyTranslation t = translated(c.key, c.modifiers, c.text);
    // EXPECT lets the loop go on after a mismatch, so one run reports each failing row by its
    // label.
    EXPECT_EQ(KeyOutcome::CODE, t.outcome) << c.what;
    EXPECT_EQ(c.code, t.code) << c.what << ": " << std::hex << t.code;
  }
}

TEST(KeyEventTest, BreakIsTheStopRequestAndModifierKeysGiveNothing) {
  EXPECT_EQ(KeyOutcome::STOP, translated(Qt::Key_Pause, Qt::NoModifier).outcome);
  EXPECT_EQ(KeyOutcome::STOP, translated(Qt::Key_Cancel, Qt::ControlModifier).outcome);
  // These look at the press list itself, because translated() gives the same default for no press
  // and for several.
  for (int key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Meta, Qt::Key_CapsLock}) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    EXPECT_TRUE(keyPressesOf(event).presses.empty()) << key;
  }
  // Key and text are those of an ordinary typed "a", so the event type alone must account for the
  // empty list.
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
  EXPECT_TRUE(keyPressesOf(release).presses.empty());
}

// Alt pressed alone has to stay in the press list, unlike Shift, Ctrl and Meta, because the
// accelerator table gives it a command.
TEST(KeyEventTest, AltAloneAndAltHAreTheFramesAccelerators) {
  QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  TypedKeys typed = keyPressesOf(alt);
  // ASSERT ends the test here, before presses[0] could index an empty vector.
  ASSERT_EQ(1u, typed.presses.size());
  EXPECT_EQ(322, acceleratorCommand(AcceleratorTable::EDITOR_FRAME, typed.presses[0]));
  QKeyEvent altH(QEvent::KeyPress, Qt::Key_H, Qt::AltModifier, "h");
  typed = keyPressesOf(altH);
  ASSERT_EQ(1u, typed.presses.size());
  EXPECT_EQ(ITEM_PRINT, acceleratorCommand(AcceleratorTable::EDITOR_FRAME, typed.presses[0]));
}

TEST(KeyEventTest, TextBeyondLatin1IsRefusedAndTheRestTyped) {
  // Six bytes decode to three characters; the euro is U+20AC, above 0xFF, while e acute is U+00E9
  // and fits in one byte.
  TypedKeys typed = typedText(QString::fromUtf8("a\xE2\x82\xAC\xC3\xA9"));  // a, euro, e acute
  EXPECT_TRUE(typed.refused);
  // The refused character leaves no gap: the one after it becomes the second press.
  ASSERT_EQ(2u, typed.presses.size());
  EXPECT_EQ(charKey('a'), translateKey(typed.presses[0]).code);
  EXPECT_EQ(charKey(char(0xE9)), translateKey(typed.presses[1]).code);
  // With Key_unknown the text is all there is to go by.
  QKeyEvent euro(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                 QString::fromUtf8("\xE2\x82\xAC"));
  typed = keyPressesOf(euro);
  EXPECT_TRUE(typed.refused);
  EXPECT_TRUE(typed.presses.empty());
}

}  // namespace
}  // namespace kurvo
