// The editor's help on the word under a cell: the word rule and the topic
// shown in the Help Text dialog.
#include "editor/word_help.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plot/helpfile.h"
#include "support/run_program.h"
#include "support/test_windows.h"

namespace {

using kurvo::kEndMarker;
using kurvo::kTopMarker;
using kurvo::Message;
using kurvo::test::TempDir;

TEST(WordHelp, WordRule) {
  struct Case {
    const char* text;
    int column;
    const char* word;
  };
  const Case cases[] = {
      {"    moveto(1, 2);", 6, "moveto"},    // inside the word
      {"    moveto(1, 2);", 4, "moveto"},    // its first letter
      {"    moveto(1, 2);", 10, "moveto"},   // the parenthesis after it
      {"    moveto(12, 2);", 12, "moveto"},  // a digit of the argument, then "("
      {"x1 = y_2$;", 1, "x1"},
      {"x1 = y_2$;", 6, "y_2$"},
      {"x1 = y_2$;", 3, ""},  // a blank
      {"a = 12;", 5, ""},     // digits after a blank
      {"f()", 2, "f"},
      {"abc", 3, ""},  // past the end
      {"", 0, ""},
      {"abc", -1, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kurvo::wordAt(c.text, c.column), c.word) << c.text << " " << c.column;
  EXPECT_EQ(kurvo::wordAt(nullptr, 0), "");
}

// The program's help opened on a fixture, with what the windows show captured.
class WordHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write(kurvo::kHelpFileName, "<moveto>\nmoveto(x, y)\n");
    Message message;
    ASSERT_EQ(kurvo::languageHelp().open(dir.path() + "/", 200, message), 0);
    kurvo::test::TestWindows windows;
    windows.onHelpText = [this](const std::vector<std::string>& lines) {
      shownTexts.push_back(lines);
    };
    windows.onMessage = [this](const std::string& text) { errors.push_back(text); };
    kurvo::windows::install(std::make_shared<kurvo::test::TestWindows>(windows));
  }
  void TearDown() override { kurvo::windows::install(nullptr); }

  TempDir dir;
  std::vector<std::vector<std::string>> shownTexts;
  std::vector<std::string> errors;
};

TEST_F(WordHelpTest, HelpOnWordShowsTheTopic) {
  Message message;
  EXPECT_EQ(kurvo::helpOnWord("  moveto(3, 4);", 9, message), 0);
  EXPECT_EQ(message, "moveto");
  ASSERT_EQ(shownTexts.size(), 1u);
  EXPECT_EQ(shownTexts[0], (std::vector<std::string>{"moveto(x, y)"}));  // no marker lines

  message = "before";
  EXPECT_EQ(kurvo::helpOnWord("lineto(3, 4);", 2, message), -1);
  EXPECT_EQ(message, "before");  // the lookup's message is not passed on
  EXPECT_EQ(kurvo::helpOnWord("  ;", 1, message), -1);
  EXPECT_EQ(message, "put cursor under word");
  EXPECT_EQ(shownTexts.size(), 1u);
  EXPECT_TRUE(errors.empty());
}

}  // namespace
