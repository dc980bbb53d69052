// What the keyword menus and a double click in the plot type, as the editor
// reads it: the text goes in at the cursor in either typing mode, and the
// user's mode is the one in force afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "editor/state.h"
#include "graphics/option_names.h"
#include "plotwindow/keyword_menus.h"
#include "script/runner.h"
#include "support/editor_harness.h"
#include "view_fixture.h"

namespace kurvo {
namespace {

using test::EditorHarness;
using test::RecordingEditor;

int builtinId(const std::string& name) {
  for (int i = 0; i < 72; ++i)
    if (name == builtinName(i)) return GROUP_BUILTIN * 1000 + i;
  ADD_FAILURE() << name;
  return 0;
}

int optionId(const std::string& word) {
  for (int i = 0; i < OPTION_COUNT; ++i)
    if (optionWord(i) == word) return GROUP_OPTION * 1000 + i;
  ADD_FAILURE() << word;
  return 0;
}

int valueId(const std::string& word) {
  const std::vector<std::string>& popup = keywordMenuState.popup;
  for (size_t k = 0; k < popup.size(); ++k)
    if (popup[k] == word) return GROUP_VALUE * 1000 + int(k);
  ADD_FAILURE() << word;
  return 0;
}

// A menu choice as the plot window makes it: on the line being edited, and
// what it sends handed to the editor in the order the editor reads it.
void choose(EditorHarness& h, int id) {
  auto recorder = std::make_shared<RecordingEditor>();
  windows::installEditor(recorder);
  performKeywordAction(keywordChoice(id, {h.lines().back(), h.column()}));
  windows::installEditor(nullptr);
  for (const test::RecordedSequence& sent : recorder->sequences)
    h.keys(keysToText(KeySequence{sent.queued, sent.pushed}.readOrder()));
}

// The double click's keys (&@, then &P for the pair the window gives).
void doubleClick(EditorHarness& h, const std::string& pair) {
  h.setCoordinateText([pair](const std::string&, int) { return pair; });
  h.keys("&@&P");
}

struct TypingCase {
  const char* what;
  bool insertMode;
  std::string expected;  // the new line, then "x" typed at the cursor
};

void PrintTo(const TypingCase& c, std::ostream* out) { *out << c.what; }

class MenuTyping : public testing::TestWithParam<TypingCase> {
 protected:
  void SetUp() override {
    keywordMenuState = {};
    h.startWith("");
    if (GetParam().insertMode) h.keys("^T");
    ASSERT_EQ(GetParam().insertMode, editorState.insertMode);
  }
  void TearDown() override { keywordMenuState = {}; }
  // The typing mode is the user's again: "x" inserts or replaces by it.
  void typeX() {
    h.keys("_x");
    EXPECT_EQ(GetParam().insertMode, editorState.insertMode);
  }
  EditorHarness h;
};

TEST_P(MenuTyping, ABuiltInsTemplateThenADoubleClickFormACall) {
  choose(h, builtinId("moveto"));
  doubleClick(h, "3.78,-9.09");
  typeX();
  EXPECT_EQ(h.lines().back(), "moveto(3.78,-9.09" + GetParam().expected);
}

TEST_P(MenuTyping, SetThenAnOptionThenItsValueFormACall) {
  choose(h, builtinId("set"));
  choose(h, optionId("LINESTYLE"));
  choose(h, valueId("DASHED"));
  typeX();
  EXPECT_EQ(h.lines().back(), "set(LINESTYLE,DASHED" + GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(BothModes, MenuTyping,
                         testing::Values(TypingCase{"replace", false, "x;"},
                                         TypingCase{"insert", true, "x);"}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace kurvo
