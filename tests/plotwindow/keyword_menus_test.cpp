// The keyword menus: their entries and columns, and what each choice types
// into the editor, read in the order the editor reads it.
#include "plotwindow/keyword_menus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "graphics/option_names.h"
#include "graphics/window_state.h"
#include "plot/helpfile.h"
#include "script/runner.h"
#include "support/script_runner.h"
#include "text/config.h"
#include "text/linelist.h"
#include "view_fixture.h"

namespace kurvo {
namespace {

using test::ViewTest;

// The name's place in the builtin table, which the tests add to 1000 to get the menu id. An
// unknown name fails the test but does not stop it, so the 0 only keeps the caller going.
int builtinIndex(const std::string& name) {
  for (int i = 0; i < 72; ++i)
    if (name == builtinName(i)) return i;
  ADD_FAILURE() << name;
  return 0;
}

// The list is taken by reference so that N comes from its type and the search cannot run past the
// end. Case counts: the constants are looked up in lower case though they are typed in upper case.
template <size_t N>
int indexOf(const char* const (&list)[N], const std::string& word) {
  for (size_t i = 0; i < N; ++i)
    if (word == list[i]) return int(i);
  ADD_FAILURE() << word;
  return 0;
}

class KeywordMenuTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // Menu state and settings are global and outlast a test. Without this reset, a chosen set or a
    // configured moveto template would change what later tests see typed.
    keywordMenuState = {};
    readSettings(nullptr, builtinNames());
  }
  // The keys of a choice, in the order the editor reads them.
  std::string typed(int id, const std::string& line = "", int cursor = 0) {
    // The action stays in the fixture, so a test can also look at its popup, refusal or help topic
    // after the keys are returned. The cursor is an offset into the line: 6 in "x = 1;" is its
    // end.
    action = keywordChoice(id, {line, cursor});
    performKeywordAction(action);
    return keysToText(action.keys.readOrder());
  }
  static BuiltinNames builtinNames() {
    BuiltinNames names;
    for (int i = 0; i < 72; ++i) names.emplace_back(builtinName(i));
    return names;
  }
  KeywordAction action;
};

TEST(KeywordMenusTest, FiveMenusWithTheirColumnsAndIds) {
  std::vector<KeywordMenu> menus = keywordMenus();
  ASSERT_EQ(5u, menus.size());
  struct Expected {
    const char* title;
    int submenu, columns, count, firstId;
    const char* first;
  };
  // The first two menus share one id range: 1000 to 1029, then 1030 to 1071, together the 72
  // builtins. A null first word skips that check in the loop.
  const Expected expected[] = {
      {"Draw", 500, 2, 42, 1030, nullptr}, {"Slib", 501, 3, 30, 1000, nullptr},
      {"Cnst", 504, 3, 68, 2000, "ARROW"}, {"SetO", 503, 2, 33, 4000, "AXESCLIP"},
      {"KeyW", 502, 1, 16, 3000, "break"},
  };
  for (size_t m = 0; m < menus.size(); ++m) {
    const KeywordMenu& menu = menus[m];
    const Expected& e = expected[m];
    EXPECT_EQ(e.title, menu.title);
    EXPECT_EQ(e.submenu, menu.submenuId);
    EXPECT_EQ(e.columns, menu.columns);
    ASSERT_EQ(size_t(e.count), menu.entries.size()) << e.title;
    if (e.first) {
      EXPECT_EQ(e.first, menu.entries[0].text);
    }
    // Rows are rounded up: 68 entries in 3 columns make 23 rows, so new columns begin at entries
    // 23 and 46. Entry 0 carries no column mark.
    int rows = (e.count + e.columns - 1) / e.columns;
    for (int i = 0; i < e.count; ++i) {
      EXPECT_EQ(e.firstId + i, menu.entries[i].id);
      EXPECT_EQ(i > 0 && i % rows == 0, menu.entries[i].newColumn) << e.title << " " << i;
    }
  }
  EXPECT_EQ(builtinName(30), menus[0].entries[0].text);
  EXPECT_EQ("YVALS", menus[2].entries[67].text);
}

TEST(KeywordMenusTest, ValueListsAreUpperCaseWithoutTheirFirstWord) {
  EXPECT_EQ((std::vector<std::string>{"SOLID", "DASHED", "DOTTED", "DOTDASH"}),
            valueWords("LINESTYLE"));
  EXPECT_EQ((std::vector<std::string>{"TOP", "BOTTOM", "LEFT", "RIGHT", "XAXES", "YAXES"}),
            valueWords("tickmarks"));
  EXPECT_TRUE(valueWords("XMULT").empty());
  EXPECT_TRUE(valueWords("moveto").empty());
  EXPECT_EQ(100, centredPopup(50, 300, 200));
}

TEST_F(KeywordMenuTest, ABuiltinWithoutTemplateOpensALineWithItsCall) {
  int moveto = 1000 + builtinIndex("moveto");
  // An underscore marks a character typed as itself, and #4 moves one place left. The last two go
  // back over the semicolon and the closing parenthesis, leaving the cursor between the
  // parentheses for the arguments.
  EXPECT_EQ("^M_m_o_v_e_t_o_(_)_;&@#4#4", typed(moveto, "x = 1;", 6));
  // Behind a closing brace the new line opens three places further left.
  EXPECT_EQ("^M#4#4#4_m_o_v_e_t_o_(_)_;&@#4#4", typed(moveto, "  }", 3));
  EXPECT_TRUE(action.popup.empty());
  EXPECT_FALSE(action.popUpOptions);
}

TEST_F(KeywordMenuTest, AConfiguredTemplateIsTypedAsStored) {
  LineRecord* lines = test::linesFromText("moveto _m_v_(\n");
  readSettings(lines, builtinNames());
  // The lines are freed before the choice is made, so the template typed below has to come from
  // what the settings kept.
  freeLines(lines);
  EXPECT_EQ("&@_m_v_(", typed(1000 + builtinIndex("moveto")));
}

TEST_F(KeywordMenuTest, SetThenAnOptionWithValuesThenAValue) {
  typed(1000 + builtinIndex("set"));
  EXPECT_TRUE(action.popUpOptions);
  EXPECT_TRUE(keywordMenuState.setChosen);
  EXPECT_EQ("_L_I_N_E_S_T_Y_L_E_,", typed(4000 + OPT_LINESTYLE));
  ASSERT_EQ(4u, action.popup.size());
  // Value ids are 5000 plus the place in the popup the previous choice left, so 1 is DASHED. The
  // order matters: set, then the option, then the value.
  EXPECT_EQ("_D_A_S_H_E_D", typed(5000 + 1));
  EXPECT_TRUE(keywordMenuState.popup.empty());
}

TEST_F(KeywordMenuTest, SetThenANumericOptionTypesItsCurrentValue) {
  typed(1000 + builtinIndex("set"));
  EXPECT_EQ("_X_M_U_L_T_,_1", typed(4000 + OPT_XMULT));
  EXPECT_TRUE(action.popup.empty());
}

TEST_F(KeywordMenuTest, TheValueOfANumericOptionIsRefusedWhileAScriptRuns) {
  typed(1000 + builtinIndex("set"));
  // Counted after set has typed its own keys, so an equal count later shows that the refused
  // choice sent nothing, not even the option's name.
  size_t before = editor_->sequences.size();
  whileScriptRuns([&] { typed(4000 + OPT_XMULT); });
  EXPECT_EQ("script is running", action.refused);
  EXPECT_EQ(before, editor_->sequences.size());
  EXPECT_EQ(std::vector<std::string>{"script is running"}, messages);
}

TEST_F(KeywordMenuTest, GetThenAnOptionTypesItsNameAlone) {
  typed(1000 + builtinIndex("get"));
  EXPECT_FALSE(keywordMenuState.setChosen);
  EXPECT_EQ("_F_O_N_T", typed(4000 + OPT_FONT));
  EXPECT_TRUE(action.popup.empty());
}

TEST_F(KeywordMenuTest, AConstantGetsACommaUnlessOneOrAParenthesisIsLeft) {
  int blue = 2000 + indexOf(kKeywordList, "blue");
  // The character left of the cursor decides: offset 15 is just behind the comma. An empty line
  // has no such character, so the comma is typed.
  EXPECT_EQ("_B_L_U_E", typed(blue, "set(LINECOLOUR,", 15));
  EXPECT_EQ("_B_L_U_E", typed(blue, "f(", 2));
  EXPECT_EQ("_,_B_L_U_E", typed(blue, "f(a", 3));
  EXPECT_EQ("_,_B_L_U_E", typed(blue, "", 0));
}

TEST_F(KeywordMenuTest, RelativeBuiltinsSwitchTheReadoutToDifferences) {
  typed(1000 + builtinIndex("rlineto"));
  EXPECT_TRUE(windowState.relativeReadout);
  // The published snapshot has to carry the flag too, not just the window state.
  EXPECT_TRUE(readoutSnapshot().relativeReadout);
  typed(1000 + builtinIndex("lineto"));
  EXPECT_FALSE(windowState.relativeReadout);
}

TEST_F(KeywordMenuTest, TickmarksOffersItsSides) {
  typed(1000 + builtinIndex("tickmarks"));
  EXPECT_EQ((std::vector<std::string>{"TOP", "BOTTOM", "LEFT", "RIGHT", "XAXES", "YAXES"}),
            keywordMenuState.popup);
  EXPECT_EQ("_X_A_X_E_S", typed(5000 + 4));
}

// The while case has its cursor at 0, before the brace, and still moves three places left, so the
// brace need not be behind the cursor.
TEST_F(KeywordMenuTest, CKeywordsRunTheMacroOfTheirKey) {
  struct Case {
    const char* word;
    const char* line;
    const char* typed;
  };
  const Case cases[] = {
      {"main", "", "^M$I"},
      {"if", "", "^M$J"},
      {"continue", "", "^M$P"},
      {"default", "", "^M$X"},
      {"while", "} else", "^M#4#4#4$M"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.typed, typed(3000 + indexOf(kCKeywords, c.word), c.line, 0)) << c.word;
}

TEST_F(KeywordMenuTest, HelpModeShowsTheTopicInsteadOfTyping) {
  Message problem;
  // The help file must be open before the choice, since the topic's lines are looked up in it and
  // handed to the window's callback.
  ASSERT_EQ(0, languageHelp().open(KURVO_RUNTIME_DIR "/", kHelpTopicLimit, problem)) << problem;
  std::vector<std::string> shown;
  windows_->onHelpText = [&](const std::vector<std::string>& lines) { shown = lines; };
  size_t before = editor_->sequences.size();
  keywordMenuState.helpMode = true;
  typed(1000 + builtinIndex("fitline"));
  EXPECT_EQ("fitline", action.helpTopic);
  EXPECT_FALSE(keywordMenuState.helpMode);  // cleared by every choice
  EXPECT_EQ(before, editor_->sequences.size());
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(std::string::npos, shown[0].find("fitline")) << shown[0];
  // An option name ignores help mode.
  keywordMenuState.helpMode = true;
  EXPECT_EQ("_F_O_N_T", typed(4000 + OPT_FONT));
}

}  // namespace
}  // namespace kurvo
