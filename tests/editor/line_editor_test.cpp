// The line editor and the line-level commands, driven by keys: text and
// cursor after each table row's keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "editor/requests.h"
#include "editor/state.h"
#include "support/editor_harness.h"
#include "text/settings.h"

namespace {

using kurvo::Settings;
using kurvo::test::EditorHarness;
using kurvo::test::typed;

struct KeyCase {
  const char* name;
  std::string text;  // the buffer, lines separated by "\n"
  std::string keys;
  std::vector<std::string> lines;  // expected
  int line;                        // cursor's line number
  int column;                      // cursor's text column
};

// A relative cursor move right by n (the code's low byte is the count).
std::string right(int n) { return std::string("r") + static_cast<char>(n); }

void runCases(const std::vector<KeyCase>& cases,
              const std::function<void(Settings&)>& setUp = nullptr, int columns = 80) {
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h(columns, 10);
    if (setUp) h.writeProgramFile("kurvo.cfg", "");
    h.startWith(c.text);
    if (setUp) kurvo::updateSettings(setUp);
    h.keys(c.keys);
    EXPECT_EQ(h.lines(), c.lines);
    EXPECT_EQ(h.lineNumber(), c.line);
    EXPECT_EQ(h.column(), c.column);
  }
}

TEST(LineEditor, TypingAndCharacterEdits) {
  runCases({
      {"replace mode overwrites", "abc", typed("XY"), {"XYc"}, 1, 2},
      {"insert mode inserts", "abc", "#0" + typed("XY"), {"XYabc"}, 1, 2},
      {"typing past the end fills the gap", "ab", right(4) + typed("x"), {"ab  x"}, 1, 5},
      {"Delete", "abc", "#.", {"bc"}, 1, 0},
      {"Ctrl+D at the end changes nothing", "abc", right(3) + "^D", {"abc"}, 1, 3},
      {"Backspace", "abc", right(1) + "^H", {"bc"}, 1, 0},
      {"Backspace at the left edge", "abc", "^H", {"abc"}, 1, 0},
      {"Ctrl+E", "abcdef", right(2) + "^E", {"ab"}, 1, 2},
      {"Ctrl+C changes case", "aBc", "^C" + right(1) + "^C", {"Abc"}, 1, 1},
      {"Ctrl+S swaps", "abc", "^S", {"bac"}, 1, 0},
      {"Ctrl+S on the last character", "abc", right(2) + "^S", {"abc"}, 1, 2},
      {"Ctrl+Z deletes a word and its separator", "foo bar", "^Z", {"bar"}, 1, 0},
      {"Ctrl+Delete takes one punctuation", "+= y", "#N", {"= y"}, 1, 0},
      {"Ctrl+Z from separators takes the next word too", "a   b c", right(1) + "^Z", {"ac"}, 1, 1},
      {"a control letter",
       "ab",
       "#0%X_A",
       {"\x01"
        "ab"},
       1,
       1},
      {"a decimal code", "ab", "#0&O_6_5_x", {"Aab"}, 1, 1},
      {"code 0 is refused", "ab", "#0%X_0_x", {"ab"}, 1, 0},
      {"a code above 255 is refused", "ab", "#0%X_3_0_0", {"ab"}, 1, 0},
      {"Ctrl+` types a blank", "ab", "#0^`", {" ab"}, 1, 1},
      {"Alt+I is no command: it types I", "ab", "%I", {"Ib"}, 1, 1},
      {"a function key's default macro types a blank", "abc", "$1", {" bc"}, 1, 1},
      {"Alt+G repeats the last key", "", typed("x") + "%G", {"xx"}, 1, 2},
      {"Alt+K takes the next key as a character", "", "%K^G", {"G"}, 1, 1},
  });
}

TEST(LineEditor, TabsAndMoves) {
  runCases({
      {"Tab to the next stop", "", "#0^I_x", {"        x"}, 1, 9},
      {"Tab from a stop", "", right(8) + "#0^I_x", {"                x"}, 1, 17},
      {"Shift+Tab back to the stop", "abcdefghijkl", right(10) + "^!", {"abcdefghkl"}, 1, 8},
      {"End after the last non-blank", "abc   ", "#1", {"abc   "}, 1, 3},
      {"Home", "abc", right(2) + "#7", {"abc"}, 1, 0},
      {"Ctrl+Right to the next word", "foo bar", "#V", {"foo bar"}, 1, 4},
      {"Ctrl+Right stops at the end", "foo bar", "#V#V#V", {"foo bar"}, 1, 7},
      {"Ctrl+Left", "foo bar", "#1#T", {"foo bar"}, 1, 4},
      {"Ctrl+Left twice", "foo bar", "#1#T#T", {"foo bar"}, 1, 0},
      {"Down and Up", "a\nb\nc", "#2#2#8", {"a", "b", "c"}, 2, 0},
      {"Down stops at the end marker", "a", "#2#2#2", {"a"}, 2, 0},
      {"Ctrl+End and Ctrl+Home", "a\nb\nc", "#Q", {"a", "b", "c"}, 3, 0},
      {"Alt+3 Alt+5 Down moves 35 lines", std::string(49, '\n'), "%3%5#2",
       std::vector<std::string>(50, ""), 36, 0},
      {"D scrolls by lines", "a\nb\nc\nd", std::string("D\x03"), {"a", "b", "c", "d"}, 4, 0},
      {"u and d move the cursor rows",
       "a\nb\nc\nd",
       std::string("d\x02u\x01"),
       {"a", "b", "c", "d"},
       2,
       0},
  });
}

TEST(LineEditor, LinesAndTheirCommands) {
  runCases({
      {"Return keeps the indentation", "  abc", "#1^M", {"  abc", ""}, 2, 2},
      {"Return then typing fills the indentation", "  abc", "#1^M_x", {"  abc", "  x"}, 2, 3},
      {"Return on the last line", "a", "^M", {"a", ""}, 2, 0},
      {"Return on the end marker does nothing", "a", "#2^M", {"a"}, 2, 0},
      {"Ctrl+K splits at the cursor", "hello world", right(6) + "^K", {"hello ", "world"}, 1, 6},
      {"Ctrl+K with indentation", "  ab cd", right(5) + "^K", {"  ab ", "  cd"}, 1, 5},
      {"Alt+S is Ctrl+K", "hello world", right(6) + "%S", {"hello ", "world"}, 1, 6},
      {"Ctrl+J joins with one blank", "abc  \n   def", "^J", {"abc def"}, 1, 0},
      {"Alt+J is Ctrl+J", "abc\ndef", "%J", {"abc def"}, 1, 0},
      {"Ctrl+J on the last line does nothing", "abc\ndef", "#2^J", {"abc", "def"}, 2, 0},
      {"Ctrl+X deletes the line", "a\nb\nc", "#2^X", {"a", "c"}, 2, 0},
      {"Ctrl+Back on the end marker does nothing", "a", "#2^?", {"a"}, 2, 0},
      {"Ctrl+Back on the top marker does nothing", "a", "#8^?", {"a"}, 0, 0},
  });
}

TEST(LineEditor, BracketMatching) {
  runCases({
      {"parenthesis forward", "f(a, (b)) x", right(1) + "^B", {"f(a, (b)) x"}, 1, 8},
      {"parenthesis backward", "f(a, (b)) x", right(8) + "^B", {"f(a, (b)) x"}, 1, 1},
      {"across lines", "{\n  x;\n}", "^B", {"{", "  x;", "}"}, 3, 0},
      {"quotes are skipped", "(\")\")", "^B", {"(\")\")"}, 1, 4},
      {"a comment forward", "/* a */ b", "^B", {"/* a */ b"}, 1, 5},
      {"a comment backward", "/* a */ b", right(5) + "^B", {"/* a */ b"}, 1, 0},
      {"no partner: nothing moves", "(a", "^B", {"(a"}, 1, 0},
  });
}

TEST(LineEditor, AutoWrapMovesTheWordToANewLine) {
  auto wrap = [](Settings& s) {
    s.auto_wrap = 1;
    s.right_margin = 10;
  };
  runCases(
      {
          {"the word moves down", "", "#0" + typed("hello world"), {"hello", "world"}, 2, 5},
          {"a word at the start stays", "", "#0" + typed("abcdefghijkl"), {"abcdefghijkl"}, 1, 12},
      },
      wrap);
}

TEST(LineEditor, PageDownNearTheEndShowsTheEndMarkerAtTheBottom) {
  EditorHarness h(80, 10);  // text rows 1 to 9, pages of 8 lines
  std::string text;
  for (int i = 1; i <= 20; ++i) text += std::to_string(i) + (i < 20 ? "\n" : "");
  h.startWith(text);
  h.keys("#3");
  EXPECT_EQ(h.lineNumber(), 9);
  EXPECT_EQ(h.row(), 1);
  h.keys("#3");
  EXPECT_EQ(h.lineNumber(), 17);
  EXPECT_EQ(h.row(), 5);
  EXPECT_EQ(h.screenRow(5).substr(0, 3), "17 ");
  EXPECT_EQ(h.screenRow(9).substr(0, 22), "=====End of File======");
  h.keys("#9#9#9");
  EXPECT_EQ(h.lineNumber(), 0);
  EXPECT_EQ(h.row(), 1);
}

TEST(LineEditor, ScrollingAtTheEdges) {
  EditorHarness h(20, 5);
  h.startWith("");
  h.keys("#0" + typed("abcdefghijklmnopqrstuvwxyz"));
  EXPECT_EQ(h.text(), "abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(h.column(), 26);
  EXPECT_GT(h.current()->hScroll, 0);
  EXPECT_EQ(h.screenRow(1).substr(0, 3),
            std::string("abcdefghijklmnopqrstuvwxyz").substr(h.current()->hScroll, 3));
  h.keys("#7");  // Home scrolls back
  EXPECT_EQ(h.current()->hScroll, 0);
  EXPECT_EQ(h.column(), 0);
  h.keys("#1");  // End scrolls again
  EXPECT_EQ(h.column(), 26);
  h.keys("&J");
  EXPECT_EQ(h.current()->hScroll, 0);
}

}  // namespace

// The line numbers of a buffer run on from 0 at the top marker to its end
// marker, and endNumber follows.
void expectConsecutiveNumbers(const kurvo::FileRecord* file) {
  int32_t expected = 0;
  const kurvo::LineRecord* last = nullptr;
  for (const kurvo::LineRecord* l = file->lines; l; l = l->next, ++expected) {
    ASSERT_EQ(l->number, expected) << l->text;
    last = l;
  }
  EXPECT_EQ(file->endNumber, std::max(last->number, 3));
}

// A multiplied Delete Line or Return is carried out in one pass: the lines,
// their numbers, the place marks, the window and the undo steps are those
// of the commands one by one.
TEST(LineEditor, MultipliedLineCommandsInOnePass) {
  struct Case {
    const char* name;
    std::string text;
    std::string keys;  // from line 2, where a place mark stands on line 6
    std::vector<std::string> lines;
    int line;
    std::string marked;  // the place mark's line afterwards
    std::string undone;  // after one Undo
  };
  const std::string text = "a\nb\nc\nd\ne\nf\ng";
  const Case cases[] = {
      {"three deletions", text, "%3^X", {"a", "e", "f", "g"}, 2, "f", text},
      {"Ctrl+Back alike", text, "%3^?", {"a", "e", "f", "g"}, 2, "f", text},
      {"deletions up to the end marker", text, "%2%0^X", {"a"}, 2, "", text},
      // Each new line is a step of its own.
      {"three new lines",
       text,
       "#1%3^M",
       {"a", "b", "", "", "", "c", "d", "e", "f", "g"},
       5,
       "f",
       "a\nb\n\n\nc\nd\ne\nf\ng"},
      // Taught (one deletion), then replayed twice: one by one.
      {"a macro's deletions",
       text,
       "%T^X%T$1%2$1",
       {"a", "e", "f", "g"},
       2,
       "f",
       "a\nc\nd\ne\nf\ng"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h(80, 10);
    h.startWith(c.text);
    h.keys("#2#2#2#2#2^A#8#8#8#8");
    ASSERT_EQ(h.lineNumber(), 2);
    h.keys(c.keys);
    EXPECT_EQ(h.lines(), c.lines);
    EXPECT_EQ(h.lineNumber(), c.line);
    EXPECT_EQ(kurvo::editorState.repeatCount, 0);
    expectConsecutiveNumbers(h.current());
    std::string status = "Line " + std::to_string(c.line);
    EXPECT_NE(h.statusLine().find(status), std::string::npos) << h.statusLine();
    // The window shows the lines around the cursor's row.
    for (int i = 0; i < static_cast<int>(c.lines.size()); ++i) {
      int row = h.row() - c.line + 1 + i;
      if (row < 1 || row > 9) continue;
      std::string shown = h.screenRow(row);
      EXPECT_EQ(shown.substr(0, shown.find_last_not_of(' ') + 1), c.lines[i]) << row;
    }
    if (!c.marked.empty()) {
      h.keys("^L");
      EXPECT_EQ(std::string(kurvo::editorState.currentLine->text), c.marked);
    }
    h.keys("^U");
    EXPECT_EQ(h.text(), c.undone);
    expectConsecutiveNumbers(h.current());
    h.keys("^R");
    EXPECT_EQ(h.lines(), c.lines);
    expectConsecutiveNumbers(h.current());
  }
}

// Past the window's right edge every typed character is a round of the
// command loop of its own, which takes up the line editor's copy of the line
// again.  A command that changes the line in between makes it read the line
// anew: what is typed afterwards goes into the changed line, and the window
// and the snapshot show the line from the scroll position.
TEST(LineEditor, TypingPastTheRightEdgeAfterACommandChangedTheLine) {
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  struct Case {
    const char* name;
    std::string keys;  // after the letters were typed into the first line
    std::vector<std::string> lines;
  } cases[] = {
      {"Undo", "^U" + typed("123"), {std::string(26, ' ') + "123", "tail"}},
      {"Restore Line", "%Q" + typed("123"), {std::string(26, ' ') + "123", "tail"}},
      {"Join", "^J" + typed("123"), {letters + "123 tail"}},
      {"Delete Line", "^X" + typed("123"), {"tail   123"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h(20, 5);
    h.startWith("\ntail");
    h.keys("#0" + typed(letters) + c.keys);
    EXPECT_EQ(h.lines(), c.lines);
    std::string line = kurvo::editorState.currentLine->text;
    std::string shown = line.substr(std::min<size_t>(h.current()->hScroll, line.size()));
    EXPECT_EQ(kurvo::editorSnapshot()->workingCopy, shown);
    std::string start = shown.substr(0, 19);  // what the window's text columns hold
    EXPECT_EQ(h.screenRow(h.row()).substr(0, start.size()), start);
  }
}
