// The editor frame's input without a window: the keyboard translation, the
// accelerators, mouse clicks, the scroll bars and snapping to whole cells.
#include <gtest/gtest.h>

#include "frame/key_translation.h"
#include "frame/menus.h"
#include "frame/pointer_and_scrolling.h"

namespace kurvo {
namespace {

using V = VirtualKey;

// Fills in the virtual key and leaves the character at its default; typed() does the reverse. Both
// ways can lead to one code: key(V::BACKSPACE) and typed(8) each give "^H".
KeyPress key(V k, bool ctrl = false, bool alt = false, bool shift = false) {
  KeyPress p;
  p.key = k;
  p.ctrl = ctrl, p.alt = alt, p.shift = shift;
  return p;
}
KeyPress typed(unsigned char c, bool ctrl = false, bool alt = false) {
  KeyPress p;
  p.character = c;
  p.ctrl = ctrl, p.alt = alt;
  return p;
}

// Any outcome other than CODE gives an empty text, so a press that was stopped or swallowed cannot
// match an expected code.
std::string codeText(const KeyTranslation& t) {
  if (t.outcome != KeyOutcome::CODE) return "";
  return keysToText({t.code});
}

struct KeyCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  std::string name;
  KeyPress press;
  std::string code;
};

class KeyTranslationTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTranslationTest, GivesTheEditorsCode) {
  KeyTranslation t = translateKey(GetParam().press);
  EXPECT_EQ(KeyOutcome::CODE, t.outcome);
  EXPECT_EQ(GetParam().code, codeText(t));
}

// Every row of the keyboard table.
std::vector<KeyCase> keyboardTable() {
  // The first sign of a code's text tells its group: "_" a plain character, "^" a control code,
  // "%" Alt with a character. A control code shows the character 64 places further on, so return,
  // 13, reads "^M" and Esc, 27, reads "^[". Letters with Ctrl or Alt come out as capitals.
  std::vector<KeyCase> cases = {
      {"ctrl_backspace", key(V::BACKSPACE, true), "^?"},
      {"ctrl_a", typed('a', true), "^A"},
      {"ctrl_shifted_z", typed('Z', true), "^Z"},
      {"ctrl_del_character", typed(0x7F, true), "^?"},
      {"alt_x", typed('x', false, true), "%X"},
      {"alt_digit", typed('3', false, true), "%3"},
      {"letter_a", typed('a'), "_a"},
      {"capital_a", typed('A'), "_A"},
      {"blank", typed(' '), "_ "},
      {"return_character", typed('\r'), "^M"},
      {"backspace_character", typed(8), "^H"},
      {"tab_character", typed('\t'), "^I"},
      {"esc_character", typed(27), "^["},
      {"del_character", typed(0x7F), "^?"},
      {"shift_tab", key(V::TAB, false, false, true), "^!"},
      {"shift_backtab", key(V::BACKTAB, false, false, true), "^!"},
      {"backspace", key(V::BACKSPACE), "^H"},
      {"tab", key(V::TAB), "^I"},
      {"backtab", key(V::BACKTAB), "^!"},
      {"newline", key(V::NEWLINE), "^J"},
      {"esc", key(V::ESC), "^["},
      {"space", key(V::SPACE), "_ "},
      {"keypad_enter", key(V::ENTER), "^M"},
  };
  // Holds the character after "#" for the key alone, with Ctrl and with Alt. The plain ones follow
  // the numeric keypad, such as 7 for Home, and Alt gives the small letter of the Ctrl one.
  struct Movement {
    const char* name;
    V key;
    char plain, ctrl, alt;
  };
  const Movement movement[] = {
      {"page_up", V::PAGE_UP, '9', 'Y', 'y'}, {"page_down", V::PAGE_DOWN, '3', 'S', 's'},
      {"end", V::END, '1', 'Q', 'q'},         {"home", V::HOME, '7', 'W', 'w'},
      {"left", V::LEFT, '4', 'T', 't'},       {"up", V::UP, '8', 'X', 'x'},
      {"right", V::RIGHT, '6', 'V', 'v'},     {"down", V::DOWN, '2', 'R', 'r'},
      {"insert", V::INSERT, '0', 'P', 'p'},   {"delete", V::DELETE, '.', 'N', 'n'},
  };
  for (const Movement& m : movement) {
    cases.push_back({m.name, key(m.key), std::string("#") + m.plain});
    cases.push_back({std::string("ctrl_") + m.name, key(m.key, true), std::string("#") + m.ctrl});
    cases.push_back(
        {std::string("alt_") + m.name, key(m.key, false, true), std::string("#") + m.alt});
  }
  for (int f = 0; f < 12; ++f) {
    // Counting up from F1 needs the enumerators F1 to F12 to follow one another without a gap.
    V k = V(int(V::F1) + f);
    std::string n = "f" + std::to_string(f + 1);
    // The four groups of twelve characters join up without a gap: "1" to "<" plain, "=" to "H"
    // with Shift, "I" to "T" with Ctrl and "U" to "`" with Alt. F10 alone is thus "$:", as ":"
    // comes nine places after "1".
    cases.push_back({n, key(k), std::string("$") + char('1' + f)});
    cases.push_back({"shift_" + n, key(k, false, false, true), std::string("$") + char('=' + f)});
    cases.push_back({"ctrl_" + n, key(k, true), std::string("$") + char('I' + f)});
    cases.push_back({"alt_" + n, key(k, false, true), std::string("$") + char('U' + f)});
  }
  return cases;
}

// The lambda names each test after its case; without it GoogleTest would number them.
INSTANTIATE_TEST_SUITE_P(EveryRow, KeyTranslationTest, testing::ValuesIn(keyboardTable()),
                         [](const auto& info) { return info.param.name; });

TEST(KeyTranslationEdgesTest, BreakIsTheStopRequestAndNeverAKey) {
  // Ctrl makes no difference to Break. The code stays KEY_NONE, so there is nothing to queue.
  for (bool ctrl : {false, true}) {
    KeyTranslation t = translateKey(key(V::BREAK, ctrl));
    EXPECT_EQ(KeyOutcome::STOP, t.outcome);
    EXPECT_EQ(KEY_NONE, t.code);
  }
}

TEST(KeyTranslationEdgesTest, KeysWithoutATranslationAreConsumedReleasesLeftAlone) {
  // Shift with an arrow has no row in the table above, and the same goes for Ctrl with Esc and Alt
  // with the space key. Such presses are swallowed without a code.
  EXPECT_EQ(KeyOutcome::CONSUMED, translateKey(key(V::LEFT, false, false, true)).outcome);
  EXPECT_EQ(KeyOutcome::CONSUMED, translateKey(key(V::ESC, true)).outcome);
  EXPECT_EQ(KeyOutcome::CONSUMED, translateKey(key(V::SPACE, false, true)).outcome);
  EXPECT_EQ(KeyOutcome::CONSUMED, translateKey(key(V::ALT)).outcome);
  KeyPress release = typed('a');
  release.release = true;
  EXPECT_EQ(KeyOutcome::IGNORED, translateKey(release).outcome);
  // A press with neither a key nor a character is treated like a release.
  EXPECT_EQ(KeyOutcome::IGNORED, translateKey(KeyPress{}).outcome);
}

TEST(AcceleratorTest, BothTablesComeBeforeTheTranslation) {
  using T = AcceleratorTable;
  // A command of 0 means that the table has no entry for the press. Ctrl+Insert is command 308 in
  // the editor frame, although translateKey() would give it the code "#P"; in the plot window it
  // has no command. Alt+H works with either case of the letter, but not without Alt.
  struct Case {
    T table;
    KeyPress press;
    int command;
  };
  const Case cases[] = {
      {T::EDITOR_FRAME, key(V::INSERT, true), 308},
      {T::EDITOR_FRAME, key(V::INSERT, false, false, true), 309},
      {T::EDITOR_FRAME, key(V::F10), 311},
      {T::EDITOR_FRAME, key(V::F1), 323},
      {T::EDITOR_FRAME, key(V::ALT), 322},
      {T::EDITOR_FRAME, typed('h', false, true), 318},
      {T::EDITOR_FRAME, typed('H', false, true), 318},
      {T::EDITOR_FRAME, key(V::INSERT), 0},
      {T::EDITOR_FRAME, key(V::F2), 0},
      {T::EDITOR_FRAME, typed('h'), 0},
      {T::PLOT_WINDOW, key(V::F10), 311},
      {T::PLOT_WINDOW, typed('h', false, true), 318},
      {T::PLOT_WINDOW, key(V::ALT), 322},
      {T::PLOT_WINDOW, key(V::F1), 0},
      {T::PLOT_WINDOW, key(V::INSERT, true), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.command, acceleratorCommand(c.table, c.press));
}

// --- Mouse and scroll bars --------------------------------------------------------

// 80 columns of 8 pixels, 24 text rows and the status line of 16 pixels.
constexpr CellGeometry kGrid{8, 16, 640, 400};

TEST(ClickTest, MovesTheCursorRowFirstThenColumn) {
  // The cursor is given as column, then row, both counted from 1, while y counts pixels up from
  // the bottom. In the second case x 24 is column 24 / 8 + 1 = 4 and y 364 is row (396 - 364) / 16
  // + 1 = 3. From column 10, row 5 that is 2 up and 6 left. The count follows its direction letter
  // as one byte, and a distance of 0 adds no move.
  struct Case {
    CellPosition cursor;
    int x, y;
    const char* keys;
  };
  const Case cases[] = {
      // Row 1 starts 4 pixels below the top.
      {{1, 1}, 0, 395, "&@&L"},
      {{10, 5}, 3 * 8, 400 - 4 - 16 * 2, "&@u\x02l\x06&L"},
      {{1, 1}, 79 * 8, 400 - 4 - 16 * 23, "&@d\x17r\x4f&L"},
      // The status line opens the command line.
      {{3, 3}, 100, 2, "&C&L"},
  };
  for (const Case& c : cases) {
    KeySequence k = clickKeys(kGrid, c.cursor, c.x, c.y);
    EXPECT_EQ(c.keys, keysToText(k.readOrder())) << c.x << "," << c.y;
  }
}

TEST(ScrollCodeTest, EachActionGivesOneRelativeMove) {
  using A = ScrollAction;
  struct Case {
    bool vertical;
    A action;
    int slider;
    EditorKey code;
  };
  // The current line is 100, the text scrolled by 5 columns; 25 rows, 80 columns.
  const Case cases[] = {
      {true, A::LINE_BACK, 0, relativeMove('U', 1)},
      {true, A::LINE_FORWARD, 0, relativeMove('D', 1)},
      {true, A::PAGE_BACK, 0, relativeMove('U', 23)},
      {true, A::PAGE_FORWARD, 0, relativeMove('D', 23)},
      {true, A::SLIDER_POSITION, 400, relativeMove('D', 300 % 256)},
      {true, A::SLIDER_TRACK, 40, relativeMove('U', 60)},
      {true, A::SLIDER_POSITION, 100, KEY_NONE},
      {true, A::OTHER, 0, KEY_NONE},
      {false, A::LINE_BACK, 0, relativeMove('L', 1)},
      {false, A::PAGE_FORWARD, 0, relativeMove('R', 40)},
      {false, A::PAGE_BACK, 0, relativeMove('L', 40)},
      {false, A::SLIDER_POSITION, 16, relativeMove('R', 10)},
      {false, A::SLIDER_POSITION, 6, KEY_NONE},
  };
  for (const Case& c : cases) {
    EditorKey code = c.vertical ? verticalScrollCode(kGrid, c.action, c.slider, 100)
                                : horizontalScrollCode(kGrid, c.action, c.slider, 5);
    EXPECT_EQ(keysToText({c.code}), keysToText({code})) << int(c.action) << " " << c.slider;
  }
  // Dragging 300 lines moves by 44.
  EXPECT_EQ(44, keyLow(verticalScrollCode(kGrid, A::SLIDER_POSITION, 400, 100)));
}

TEST(SnapFrameTest, FillsUpMoreThanHalfACellAndCutsOffLess) {
  // The resize is the change to make to the frame, not its new size, and each direction is worked
  // out alone. A height of 409 is 9 over 25 rows of 16, more than half, so 7 are added; 408 is 8
  // over, so 8 are taken off.
  struct Case {
    int width, height;
    FrameResize resize;
  };
  const Case cases[] = {
      {643, 400, {-3, 0}},   // 3 pixels over 8-pixel cells: narrowed by 3
      {645, 400, {3, 0}},    // 5 over: widened to the next cell
      {644, 408, {-4, -8}},  // exactly half: cut off
      {640, 409, {0, 7}},   {640, 400, {0, 0}},
  };
  for (const Case& c : cases) {
    CellGeometry g{8, 16, c.width, c.height};
    EXPECT_EQ(c.resize, snapFrameToCells(g)) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace kurvo
