// The keyword menus as a user picks from them: the words typed into the
// editor's line, the options and value popups that follow set and get, and
// a right press on an entry showing its help instead.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <QTest>

#include "plot/helpfile.h"
#include "plot_window_fixture.h"

namespace kurvo::test {
namespace {

class KeywordMenusTest : public PlotWindowTest {
 protected:
  void SetUp() override {
    // The base SetUp makes editor_, which start and keys use.
    PlotWindowTest::SetUp();
    start("main()\n{\n  \n}\n");
    editor_->keys("#2#2");  // line 3, after its indent
    editor_->keys("#0");    // insert mode
  }
  std::string line() { return editor_->lines()[size_t(editor_->lineNumber() - 1)]; }
  // Chooses as the keyboard does: the entry is made active and Return is sent to the popup. A
  // failed ASSERT leaves only this helper, and the calling test goes on.
  void pickValue(const std::string& word) {
    QMenu* popup = window_->findChild<QMenu*>("ValuePopup");
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->isVisible());
    QAction* value = nullptr;
    for (QAction* a : popup->actions())
      if (a->text() == QString::fromStdString(word)) value = a;
    ASSERT_NE(value, nullptr) << word;
    popup->setActiveAction(value);
    QTest::keyClick(popup, Qt::Key_Return);
    settle();
  }
  // Waits on the editor's snapshots rather than reading the text once, since the typed keys may
  // not have been taken in yet.
  void typedBy(const std::string& text) {
    EXPECT_TRUE(editor_->awaitEvent([&](const EditorSnapshot& s) {
      return s.workingCopy.find(text) != std::string::npos;
    })) << editor_->dump();
  }
};

TEST_F(KeywordMenusTest, TheMenuBarReadsKeywordsThenTheWindowsOwn) {
  QStringList titles;
  // The ampersand marks a mnemonic in Qt's titles and is removed before comparing. The list
  // comparison checks the order too.
  for (QAction* a : window_->menuBar()->actions()) titles << a->text().remove('&');
  EXPECT_EQ(titles, (QStringList{"Draw", "Slib", "Cnst", "SetO", "KeyW", "Misc", "Zoom", "Help"}));
}

TEST_F(KeywordMenusTest, MovetoOpensALineWithTheCursorInItsParentheses) {
  pick("Draw", "moveto");
  typedBy("moveto();");
  EXPECT_EQ(line(), "  moveto();");
  // Two blanks, six letters and the opening parenthesis make nine characters before the cursor.
  EXPECT_EQ(editor_->column(), 9);
}

TEST_F(KeywordMenusTest, SetThenAnOptionThenAValueFromThePopup) {
  pick("Draw", "set");
  EXPECT_TRUE(menu("SetO")->isVisible());  // popped up in the client
  pick("SetO", "LINESTYLE");
  pickValue("DASHED");
  typedBy("LINESTYLE,DASHED");
}

TEST_F(KeywordMenusTest, SetThenANumericOptionTypesItsValue) {
  pick("Draw", "set");
  pick("SetO", "XMULT");
  typedBy("XMULT,1");
}

TEST_F(KeywordMenusTest, GetThenAnOptionAndAConstantAfterAParenthesis) {
  pick("Draw", "get");
  pick("SetO", "FONT");
  typedBy("FONT");
  // After set a comma and a value follow the option, as in the two tests above; after get the
  // option stands without a comma.
  EXPECT_EQ(line().find("FONT,"), std::string::npos);
  editor_->keys("_(");
  pick("Cnst", "BLUE");
  typedBy("(BLUE");
}

TEST_F(KeywordMenusTest, ARightPressShowsTheHelpInsteadOfTyping) {
  Message problem;
  ASSERT_EQ(0, languageHelp().open(KURVO_RUNTIME_DIR "/", kHelpTopicLimit, problem)) << problem;
  std::vector<std::string> shown;
  editor_->setHelpText([&](const std::vector<std::string>& lines) { shown = lines; });
  // Kept to show that the right press left the line as it was.
  std::string before = line();
  pick("Draw", "fitline", Qt::RightButton);
  // Lets the worker finish its jobs before shown, which the callback fills by reference, is read.
  window_->worker().waitIdle();
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown[0].find("fitline"), std::string::npos);
  EXPECT_EQ(line(), before);
}

}  // namespace
}  // namespace kurvo::test
