// Marking, copying, moving and deleting regions, overlay and reflow.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "editor/display.h"
#include "editor/requests.h"
#include "editor/screen.h"
#include "editor/state.h"
#include "support/editor_harness.h"
#include "text/settings.h"

namespace {

using kurvo::test::EditorHarness;
using Lines = std::vector<std::string>;
using Messages = std::vector<std::string>;

// No key is sent for a count of 0 or less, so at(0, 0) comes down to Home alone. The count travels
// in a single char, which means n must stay within 1 to 255.
std::string right(int n) { return n > 0 ? std::string("r") + static_cast<char>(n) : ""; }
std::string down(int n) { return n > 0 ? std::string("d") + static_cast<char>(n) : ""; }
std::string up(int n) { return n > 0 ? std::string("u") + static_cast<char>(n) : ""; }
// To column `c` of the line `n` lines down.
std::string at(int n, int c) { return down(n) + "#7" + right(c); }

// The line numbers carrying `mark`.
std::vector<int> marked(const EditorHarness& h, uint8_t mark) {
  // The numbers come in buffer order, and the walk includes the top and end markers, so a mark
  // wrongly set on one of them would show up in the result as well.
  std::vector<int> numbers;
  for (kurvo::LineRecord* l = h.current()->lines; l; l = l->next)
    if (l->mark == mark) numbers.push_back(l->number);
  return numbers;
}

// The change is handed over inside a request instead of being applied here. A lambda that captures
// by reference, as in the reflow cases, needs its captured object to live until the request has
// been carried out.
void setSettings(EditorHarness& h, std::function<void(kurvo::Settings&)> change) {
  kurvo::EditorRequest r;
  r.kind = kurvo::RequestKind::APPLY_SETTINGS;
  r.change = std::move(change);
  h.request(r);
}

TEST(Marking, LineRegionFollowsTheThirdPress) {
  EditorHarness h;
  h.startWith("1\n2\n3\n4\n5");
  h.keys(down(4) + "%L" + up(3) + "%L");
  EXPECT_EQ(marked(h, kurvo::MARK_LINES), (std::vector<int>{2, 3, 4, 5}));
  h.keys(down(1) + "%L");
  EXPECT_EQ(marked(h, kurvo::MARK_LINES), (std::vector<int>{3, 4, 5}));
  h.keys("%U");
  EXPECT_TRUE(marked(h, kurvo::MARK_LINES).empty());
}

TEST(Marking, RectangleCorners) {
  struct Case {
    int third;
    int left;
    int right;
  };
  // The rectangle spans columns 4 to 10 before the third press, which moves the nearer edge: 5 is
  // one column from the left edge and five from the right, so the left one moves. Column 7 is
  // three away from both, and there the right edge moves. Columns 2 and 12 lie outside and widen
  // the rectangle.
  const Case cases[] = {{8, 4, 8}, {7, 4, 7}, {5, 5, 10}, {2, 2, 10}, {12, 4, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.third);
    EditorHarness h;
    h.startWith("0123456789abcdef\n0123456789abcdef");
    h.keys(at(0, 10) + "%B" + at(1, 4) + "%B");
    EXPECT_EQ(h.current()->rectLeft, 4);
    EXPECT_EQ(h.current()->rectRight, 10);
    h.keys(up(1) + at(0, c.third) + "%B");
    EXPECT_EQ(h.current()->rectLeft, c.left);
    EXPECT_EQ(h.current()->rectRight, c.right);
    EXPECT_EQ(marked(h, kurvo::MARK_RECT), (std::vector<int>{1, 2}));
  }
}

TEST(Marking, Refusals) {
  struct Case {
    const char* name;
    std::string keys;
    const char* message;
  };
  const Case cases[] = {
      {"rectangle while lines are marked", "%L%B", "already marked"},
      {"lines while a rectangle is marked", "%B%L", "already marked"},
      {"the top marker", "#8%L", "file limits cannot be marked"},
      {"the end marker", down(3) + "%B", "file limits cannot be marked"},
      {"a folded view", "#2#2^V%L", "expand before marking"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.startWith("a\n  b\nc");
    h.keys(c.keys);
    EXPECT_EQ(h.takeMessages(), (Messages{c.message}));
  }
}

// Keys on "a".."e" (lines 1..5), the text after, and after one Undo.
TEST(Regions, CopyMoveDeleteAndUndo) {
  struct Case {
    const char* name;
    std::string keys;
    Lines after;
    const char* message;
  };
  const Case cases[] = {
      {"copy lines",
       "%L" + down(1) + "%L" + down(2) + "%C",
       {"a", "b", "c", "d", "a", "b", "e"},
       ""},
      {"copy onto its own line",
       "%L" + down(2) + "%L" + up(1) + "%C",
       {"a", "b", "c", "d", "e"},
       "regions overlap"},
      {"copy on the end marker",
       "%L" + down(5) + "%C",
       {"a", "b", "c", "d", "e"},
       "cannot position past end"},
      {"move lines down", "%L" + down(1) + "%L" + down(2) + "%M", {"c", "d", "a", "b", "e"}, ""},
      {"move lines up",
       down(3) + "%L" + down(1) + "%L" + up(4) + "%M",
       {"a", "d", "e", "b", "c"},
       ""},
      {"move onto itself", "%L" + down(1) + "%L%M", {"a", "b", "c", "d", "e"}, "regions overlap"},
      {"delete lines", down(1) + "%L" + down(1) + "%L%D", {"a", "d", "e"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.startWith("a\nb\nc\nd\ne");
    h.keys(c.keys);
    EXPECT_EQ(h.lines(), c.after);
    EXPECT_EQ(h.takeMessages(), *c.message ? Messages{c.message} : Messages{});
    // A refused command has changed nothing, so there is no step to take back and Undo is sent
    // only after a success. Either way the next check expects the original five lines.
    if (!*c.message) h.keys("%U^U");
    EXPECT_EQ(h.lines(), (Lines{"a", "b", "c", "d", "e"}));
  }
}

TEST(Regions, Rectangles) {
  struct Case {
    const char* name;
    const char* text;
    std::string keys;
    Lines after;
  };
  // Copy inserts at the cursor's column and pushes the rest of the line right, while overlay
  // writes over what is there: "ab" at column 3 turns "xxxxxx" into "xxxabx". Lines that end
  // before the target column are padded with blanks, so "z" becomes "z  bc". Where the rectangle
  // reaches past the last line, new lines are added, as for the third row "ef" in the first case.
  const Case cases[] = {
      {"copy a three-line rectangle to the second-last line",
       "ab\ncd\nef\n\nx\ny",
       "%B" + at(2, 1) + "%B" + at(2, 0) + "%C",
       {"ab", "cd", "ef", "", "abx", "cdy", "ef"}},
      {"copy into short lines pads them",
       "abc\nabc\nz",
       "#7" + right(1) + "%B" + at(1, 2) + "%B" + at(1, 3) + "%C",
       {"abc", "abc", "z  bc", "   bc"}},
      {"delete",
       "abcdef\nabcdef\nxy",
       "#7" + right(1) + "%B" + at(1, 2) + "%B%D",
       {"adef", "adef", "xy"}},
      {"overlay",
       "ab\ncd\nxxxxxx\nyy",
       "%B" + at(1, 1) + "%B" + at(1, 3) + "%O",
       {"ab", "cd", "xxxabx", "yy cd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.startWith(c.text);
    h.keys(c.keys);
    EXPECT_EQ(h.lines(), c.after);
    h.keys("%U^U");
    EXPECT_EQ(h.text(), std::string(c.text));
  }
}

// A rectangle copied or moved where it would cover some of its own cells
// is refused, also when the cursor lies outside it.
TEST(Regions, RectangleTargetsOverItsOwnCellsAreRefused) {
  const char* text = "abcdef\nabcdef\nabcdef\nabcdef";
  struct Case {
    const char* name;
    std::string keys;  // from the rectangle over "bc" of lines 2 and 3
  };
  const Case cases[] = {
      {"move from the line above", up(2) + "#7" + right(2) + "%M"},
      {"copy from the line above", up(2) + "#7" + right(2) + "%C"},
      {"move to the left on its last line", "#7%M"},
      {"move to its right edge on its first line", up(1) + "#7" + right(2) + "%M"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.startWith(text);
    h.keys(at(1, 1) + "%B" + at(1, 2) + "%B" + c.keys);
    EXPECT_EQ(h.takeMessages(), (Messages{"regions overlap"}));
    EXPECT_EQ(h.text(), std::string(text));
    h.keys("#v");  // the rectangle is still where it was
    EXPECT_EQ(h.lines(), (Lines{"abcdef", "a bcdef", "a bcdef", "abcdef"}));
  }
}

TEST(Regions, OverlayMovesTheRectangle) {
  EditorHarness h;
  h.startWith("ab\ncd\nxxxxxx\nyy");
  h.keys("%B" + at(1, 1) + "%B" + at(1, 3) + "%O");
  EXPECT_EQ(marked(h, kurvo::MARK_RECT), (std::vector<int>{3, 4}));
  EXPECT_EQ(h.current()->rectLeft, 3);
  EXPECT_EQ(h.current()->rectRight, 4);
}

// Marking is still allowed in a read-only buffer, so the two messages come from the delete and the
// copy alone.
TEST(Regions, ReadOnlyBufferRefuses) {
  EditorHarness h;
  h.write("t.txt", "a\nb\n");
  h.start({{"t.txt", "-r"}});
  h.keys("%L%D" + down(1) + "%C");
  EXPECT_EQ(h.takeMessages(), (Messages{"read only", "read only"}));
  EXPECT_EQ(h.lines(), (Lines{"a", "b"}));
}

// The copy of "    a" loses its four blanks, but "b" has none to give and must keep its letter.
TEST(Regions, CopyIndentRemovesOnlyBlanks) {
  EditorHarness h;
  h.startWith("    a\nb\nx");
  setSettings(h, [](kurvo::Settings& s) { s.copy_indent = 1; });
  h.keys("%L" + down(1) + "%L" + down(1) + "%C");
  EXPECT_EQ(h.lines(), (Lines{"    a", "b", "x", "a", "b"}));
}

TEST(Reflow, MarginsAndJustification) {
  struct Case {
    const char* name;
    int justify;
    int indent;
    Lines after;
  };
  // Four words with their blanks make exactly 20 columns, so "eeee" starts the next line.
  // Justifying widens the first gap by one blank, which brings "dddd" to end at column 20, and it
  // leaves the paragraph's last line alone. With an indent of 2 the fourth word would end at 21,
  // so it moves down. The empty line ends the paragraph and "next" stays untouched.
  const Case cases[] = {
      {"plain", 0, 0, {"aaaa bbbb cccc dddd ", "eeee ffff ", "", "next"}},
      {"justified", 1, 0, {"aaaa  bbbb cccc dddd ", "eeee ffff ", "", "next"}},
      {"indented", 0, 2, {"  aaaa bbbb cccc ", "dddd eeee ffff ", "", "next"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.startWith("aaaa bbbb cccc\ndddd eeee ffff\n\nnext");
    setSettings(h, [&c](kurvo::Settings& s) {
      s.right_margin = 20;
      s.left_margin = 0;
      s.indent = static_cast<int16_t>(c.indent);
      s.right_justify = static_cast<int16_t>(c.justify);
    });
    h.keys("%R");
    EXPECT_EQ(h.lines(), c.after);
    // The whole reflow is a single undo step, although it rewrites several lines.
    h.keys("^U");
    EXPECT_EQ(h.lines(), (Lines{"aaaa bbbb cccc", "dddd eeee ffff", "", "next"}));
  }
}

// "abcdefgh" has 8 characters and cannot fit a margin of 5. The text must come through both
// refusals unchanged, with no partly reflowed line.
TEST(Reflow, Failures) {
  EditorHarness h;
  h.startWith("abcdefgh ij\nx");
  setSettings(h, [](kurvo::Settings& s) { s.right_margin = 5; });
  h.keys("%R");
  EXPECT_EQ(h.takeMessages(), (Messages{"cannot reflow - line too long without spaces"}));
  h.keys("#8%R");
  EXPECT_EQ(h.takeMessages(), (Messages{"cannot reflow file limits"}));
  EXPECT_EQ(h.lines(), (Lines{"abcdefgh ij", "x"}));
}

}  // namespace

namespace {

// A rectangle over columns 1..2 of lines 2..3 of `text`, then `keys`.
struct RectCase {
  const char* name;
  const char* text;
  std::string keys;
  Lines after;
};

void runRectCases(const RectCase* begin, const RectCase* end) {
  for (const RectCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->name);
    EditorHarness h;
    h.startWith(c->text);
    h.keys(at(1, 1) + "%B" + at(1, 2) + "%B" + c->keys);
    EXPECT_EQ(h.lines(), c->after);
    h.keys("%U^U");  // one step undoes the whole series
    EXPECT_EQ(h.text(), std::string(c->text));
  }
}

TEST(Rectangles, Fill) {
  // The key after %F chooses the fill. Counting starts from the number inside the rectangle on its
  // first line: "7c" is read as 7, and the results are padded with blanks to the width of two. A
  // line too short for the rectangle is lengthened, so "ab" becomes "axx". The expected strings
  // with \x1b are split because a following "d" would be read as another hex digit.
  const RectCase cases[] = {
      {"a character", "abcd\nabcd\nab\nabcd", "%F_x", {"abcd", "axxd", "axx", "abcd"}},
      {"numbers up from the first line's",
       "x\na7cd\nabcd\nab",
       "%F#8",
       {"x", "a7 d", "a8 d", "ab"}},
      {"numbers down", "x\na12d\nabcd\nab", "%F#2", {"x", "a12d", "a11d", "ab"}},
      {"case", "x\naBcd\naBcd\nab", "%F^C", {"x", "abCd", "abCd", "ab"}},
      {"a control character by letter",
       "x\nabcd\nabcd\ny",
       "%F%X_g",
       {"x", "a\a\ad", "a\a\ad", "y"}},
      {"a control character by code",
       "x\nabcd\nabcd\ny",
       "%F&O_0_2_7",
       {"x",
        "a\x1b\x1b"
        "d",
        "a\x1b\x1b"
        "d",
        "y"}},
  };
  runRectCases(std::begin(cases), std::end(cases));
}

// Numbers beyond the 64-bit range are read as its end, and the count stays
// there instead of wrapping round.
TEST(Rectangles, FillCountsWithinTheRangeOfNumbers) {
  struct BigCase {
    const char* name;
    const char* first;
    std::string key;
    Lines after;
  };
  // Both limits fill the 20 columns of the rectangle: the largest has 19 digits and needs a blank,
  // the smallest has a sign and 19 digits.
  const std::string max = "9223372036854775807 ";
  const std::string min = "-9223372036854775808";
  // In the last case the first line has 21 characters, one more than the rectangle covers. Its
  // final 9 lies outside and survives, hence min + "9", and the 19 nines that are read still lie
  // below the smallest number.
  const BigCase cases[] = {
      {"up to the largest", "9223372036854775806", "#8", {"9223372036854775806 ", max, max}},
      {"up from 20 digits", "99999999999999999999", "#8", {max, max, max}},
      {"down from 20 digits below 0", "-99999999999999999999", "#2", {min + "9", min, min}},
  };
  for (const BigCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    std::string line(20, '.');
    h.startWith(std::string(c.first) + "\n" + line + "\n" + line);
    h.keys("%B" + down(2) + "#7" + right(19) + "%B%F" + c.key);
    EXPECT_EQ(h.lines(), c.after);
  }
}

TEST(Rectangles, ACancelledControlCharacterFillsNothing) {
  EditorHarness h;
  h.startWith("x\nabcd\nabcd\ny");
  h.keys(at(1, 1) + "%B" + at(1, 2) + "%B%F%X#8^U");
  EXPECT_EQ(h.lines(), (Lines{"x", "abcd", "abcd", "y"}));
  // The message answers the ^U: the cancelled fill recorded no undo step.
  EXPECT_EQ(h.takeMessages(), (Messages{"no undo items left"}));
}

TEST(Rectangles, FillInAMacroKeepsItsKey) {
  EditorHarness h;
  h.startWith("ab\ncd\nef\ngh");
  h.keys(at(0, 1) + "%B" + at(1, 1) + "%B%T%F_*%T$2");
  h.keys("%U" + at(1, 1) + "%B" + at(1, 1) + "%B$2");
  EXPECT_EQ(h.lines(), (Lines{"a*", "c*", "e*", "g*"}));
}

TEST(Rectangles, MovesAndShifts) {
  const RectCase cases[] = {
      {"right", "x\nabcd\nabcd\ny", "#v#v", {"x", "a  bcd", "a  bcd", "y"}},
      {"left", "x\nabcd\nabcd\ny", "#t", {"x", "bcd", "bcd", "y"}},
      {"left at column 0 shifts", "x\nabcd\nabcd\ny", "#t#t", {"x", "cd", "cd", "y"}},
      {"shift left", "x\nabcd\nabcd\ny", "^^", {"x", "acd", "acd", "y"}},
      {"shift right", "x\nabcd\nabcd\ny", "^_", {"x", "a bcd", "a bcd", "y"}},
      {"down", "x\nabcd\nefgh\nijkl", "#r", {"x", "a  d", "ebch", "ifgl"}},
      {"down and up", "x\nabcd\nefgh\nijkl", "#r#x", {"x", "abcd", "efgh", "i  l"}},
      {"up", "wxyz\nabcd\nefgh\nijkl", "#x", {"wbcz", "afgd", "e  h", "ijkl"}},
      {"move to another place",
       "x\nabcd\nabcd\nyyyy\nzz",
       at(1, 3) + "%M",
       {"x", "ad", "ad", "yyybcy", "zz bc"}},
  };
  runRectCases(std::begin(cases), std::end(cases));
}

TEST(Rectangles, MoveUpStopsAtTheTopMarker) {
  EditorHarness h;
  h.startWith("abcd\nabcd");
  h.keys("#7" + right(1) + "%B" + at(1, 2) + "%B#x");
  EXPECT_EQ(h.lines(), (Lines{"abcd", "abcd"}));
}

}  // namespace

namespace {

// The target column 5 is counted before the move. Taking out "bc" shifts the rest left by two, so
// the rectangle ends up at columns 3 to 4.
TEST(Rectangles, MoveWithinItsOwnLines) {
  EditorHarness h;
  h.startWith("abcdef\nabcdef");
  h.keys("#7" + right(1) + "%B" + at(1, 2) + "%B" + up(1) + "#7" + right(5) + "%M");
  EXPECT_EQ(h.lines(), (Lines{"adebcf", "adebcf"}));
  EXPECT_EQ(h.current()->rectLeft, 3);
  EXPECT_EQ(h.current()->rectRight, 4);
  h.keys("%U^U");
  EXPECT_EQ(h.lines(), (Lines{"abcdef", "abcdef"}));
}

TEST(Regions, MoveBetweenBuffersIsAStepInEach) {
  EditorHarness h;
  h.write("one.txt", "a\nb\n");
  h.write("two.txt", "x\n");
  h.start({{"one.txt", ""}, {"two.txt", ""}});
  h.keys("%L");
  h.request({kurvo::RequestKind::GO_TO_BUFFER, {}, "two.txt"});
  h.keys("%M");
  EXPECT_EQ(h.lines(), (Lines{"x", "a"}));
  EXPECT_EQ(EditorHarness::linesOf(h.buffer("one.txt")), (Lines{"b"}));
  // Undo works on the current buffer only. It takes "a" out of two.txt without returning it to
  // one.txt, so at this point the line stands in neither.
  h.keys("%U^U");
  EXPECT_EQ(h.lines(), (Lines{"x"}));
  EXPECT_EQ(EditorHarness::linesOf(h.buffer("one.txt")), (Lines{"b"}));
}

}  // namespace

namespace {

// Every line of a marked line region is drawn inverse, also the line the
// cursor stands on and an empty line, and no other line is.
TEST(Marking, TheWholeLineRegionIsHighlighted) {
  struct Case {
    const char* name;
    std::string keys;
    std::vector<int> rows;  // the marked rows
  };
  const Case cases[] = {
      {"empty first line, down", "#2#2%L#2%L", {3, 4}},
      {"plain lines, down", down(3) + "%L#2%L", {4, 5}},
      {"empty last line, up", down(3) + "%L#8%L", {3, 4}},
      {"three lines from an empty one", down(2) + "%L#2#2%L", {3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h(20, 8);
    h.startWith("a\nb\n\nd\ne\nf");
    // Every key in these cases is two characters long, the relative moves included, so stepping by
    // 2 never splits one. A key of another length would break this loop.
    for (size_t i = 0; i < c.keys.size(); i += 2) h.keys(c.keys.substr(i, 2));  // one by one
    const uint8_t plain = kurvo::ordinaryAttribute();
    const uint8_t inverse = kurvo::inverseAttribute(plain);
    for (int row = 1; row <= 6; ++row) {
      bool inRegion = std::find(c.rows.begin(), c.rows.end(), row) != c.rows.end();
      for (int column : {1, 10})
        EXPECT_EQ(kurvo::screen().cellAt(column, row).attribute, inRegion ? inverse : plain)
            << "row " << row << " column " << column;
    }
  }
}

}  // namespace
