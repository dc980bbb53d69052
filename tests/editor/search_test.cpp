// Find Next, the replace loop and the folded view of lines holding the
// search string.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/requests.h"
#include "editor/state.h"
#include "platform/window_services.h"
#include "support/editor_harness.h"

namespace {

using kurvo::test::EditorHarness;
using Lines = std::vector<std::string>;
using Messages = std::vector<std::string>;

// The count travels as one raw byte after the letter, not as digits: right(2) is "r" followed by
// the character of value 2, and right(10) ends in a newline character. So n has to fit in a char.
std::string right(int n) { return std::string("r") + static_cast<char>(n); }
std::string down(int n) { return std::string("d") + static_cast<char>(n); }

// Fills only the search part of the request. A FIND leaves the replacement at its empty default;
// REPLACE is the kind that passes one.
kurvo::EditorRequest searchRequest(kurvo::RequestKind kind, const std::string& text, int options,
                                   const std::string& replacement = "") {
  kurvo::EditorRequest r;
  r.kind = kind;
  r.search.searchString = text;
  r.search.replaceString = replacement;
  r.search.searchOptions = options;
  return r;
}

void find(EditorHarness& h, const std::string& text, int options) {
  h.request(searchRequest(kurvo::RequestKind::FIND, text, options));
}

TEST(FindNext, OptionsAndDirections) {
  using namespace kurvo;
  struct Case {
    const char* name;
    const char* text;
    std::string moves;
    const char* search;
    int options;
    int line;  // 0: not found
    int column;
  };
  // The pairs of cases mark limits. A blank in the search string matches a line break together
  // with the blanks around it, but not two blanks within a line. An empty regex match at the
  // cursor still moves on by one column, from 0 to 1, so that repeated searches make progress.
  const Case cases[] = {
      {"forward, next line", "abc\nxx abc", "", "abc", 0, 2, 3},
      {"forward, same line", "a abc abc", right(2), "abc", 0, 1, 6},
      {"up, last before the cursor", "xxxabxxxab xx", right(10), "ab", SEARCH_UP, 1, 8},
      {"up, previous line", "ab ab\nx", down(1), "ab", SEARCH_UP, 1, 3},
      {"ignore case", "x\nsay Hello", "", "HELLO", SEARCH_IGNORE_CASE, 2, 4},
      {"case kept", "x\nsay Hello", "", "HELLO", 0, 0, 0},
      {"regular expression", "x\nfoo123", "", "[0-9]+", SEARCH_REGEX, 2, 3},
      {"regex match at the cursor is passed", "ab ab", "", "ab", SEARCH_REGEX, 1, 3},
      {"empty regex match moves on", "abc", "", "x*", SEARCH_REGEX, 1, 1},
      {"regex ignoring case", "x\nFOO", "", "fo+", SEARCH_REGEX | SEARCH_IGNORE_CASE, 2, 0},
      {"words across a line break", "x\naa first   \n   second b", "", "first second", 0, 2, 3},
      {"two blanks are not one", "x\nfirst  second", "", "first second", 0, 0, 0},
      {"words within a line", "x\nfirst second", "", "first second", 0, 2, 0},
      {"no wrap without loop", "abc\nx", down(1), "abc", 0, 0, 0},
      {"loop wraps in one buffer", "abc\nx", down(1), "abc", SEARCH_LOOP, 1, 0},
      {"marked block: unmarked lines never match", "abc\nabc", "", "abc", SEARCH_BLOCK, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.startWith(c.text);
    h.keys(c.moves);
    find(h, c.search, c.options);
    // A search that fails is judged by its message alone; the expected column in such a case has
    // no meaning and is not compared.
    if (c.line == 0) {
      EXPECT_EQ(h.takeMessages(), (Messages{std::string(c.search) + " not found"}));
      continue;
    }
    EXPECT_EQ(h.lineNumber(), c.line);
    EXPECT_EQ(h.column(), c.column);
  }
}

// An unclosed group is a pattern that cannot be compiled, and it is reported with its own message
// instead of "not found".
TEST(FindNext, RegexErrorAndEmptySearch) {
  EditorHarness h;
  h.startWith("a(b");
  find(h, "(", kurvo::SEARCH_REGEX);
  EXPECT_EQ(h.takeMessages(), (Messages{"reg exp error"}));
  find(h, "", 0);  // nothing set: nothing happens
  EXPECT_EQ(h.column(), 0);
}

TEST(FindNext, RectangleColumnsOnly) {
  EditorHarness h;
  h.startWith("x\nabcab abc ab\nab");
  kurvo::FileRecord* file = h.current();
  kurvo::LineRecord* line = kurvo::findLine(file->lines, 2);
  line->mark = kurvo::MARK_RECT;
  file->rectLeft = 4;
  file->rectRight = 8;
  find(h, "ab", kurvo::SEARCH_BLOCK);  // the one at 0 and at 11 lie outside 4..8
  EXPECT_EQ(h.lineNumber(), 2);
  EXPECT_EQ(h.column(), 6);
  find(h, "ab", kurvo::SEARCH_BLOCK);
  EXPECT_EQ(h.takeMessages(), (Messages{"ab not found"}));
  // A regular expression: not left of the rectangle; its right edge is not
  // looked at.
  h.keys("#W");
  // "a." also fits at 0 and 3, both of which start left of column 4, so the first hit is 6. The
  // next search accepts column 10, beyond rectRight, where the plain search gave up.
  find(h, "a.", kurvo::SEARCH_BLOCK | kurvo::SEARCH_REGEX);
  EXPECT_EQ(h.lineNumber(), 2);
  EXPECT_EQ(h.column(), 6);
  find(h, "a.", kurvo::SEARCH_BLOCK | kurvo::SEARCH_REGEX);
  EXPECT_EQ(h.column(), 10);
  line->mark = kurvo::MARK_NONE;
}

// The same search is made without and with the loop option: without it the search ends in two.txt,
// with it the search goes on into one.txt. The last search shows that a string found nowhere still
// ends after one round.
TEST(FindNext, LoopContinuesInTheNextBufferAndStops) {
  EditorHarness h;
  h.write("one.txt", "target\nx\n");
  h.write("two.txt", "y\nz\n");
  h.start({{"two.txt", ""}, {"one.txt", ""}});
  ASSERT_EQ(h.current()->name, h.buffer("two.txt")->name);
  find(h, "target", 0);
  EXPECT_EQ(h.takeMessages(), (Messages{"target not found"}));
  find(h, "target", kurvo::SEARCH_LOOP);
  EXPECT_EQ(std::string(h.current()->name), std::string(h.buffer("one.txt")->name));
  EXPECT_EQ(h.lineNumber(), 1);
  find(h, "nowhere", kurvo::SEARCH_LOOP);  // every line once, then the message
  EXPECT_EQ(h.takeMessages(), (Messages{"nowhere not found"}));
}

// A match outside the visible columns scrolls the view so that it shows the
// match under the cursor, at least ten columns inside either edge; a run's
// read-only "Output" buffer scrolls as any other.
TEST(FindNext, AMatchOutsideTheViewIsScrolledIntoIt) {
  // "START " takes columns 0 to 5 and the x's 6 to 105, so NEEDLE begins at 107 and the first y at
  // 114. "x N" begins on the last x, at 105. The window is 40 columns wide, so none of these but
  // START is visible without scrolling.
  const std::string far = "START " + std::string(100, 'x') + " NEEDLE " + std::string(50, 'y');
  struct Search {
    const char* text;
    int options;
  };
  struct Case {
    const char* name;
    std::vector<Search> searches;  // the last one is looked at
    int column;
  };
  const Case cases[] = {
      {"beyond the right edge", {{"NEEDLE", 0}}, 107},
      {"further right", {{"NEEDLE", 0}, {"yyy", 0}}, 114},
      {"left of the view, upwards", {{"yyy", 0}, {"x N", kurvo::SEARCH_UP}}, 105},
      {"back at the start", {{"NEEDLE", 0}, {"START", kurvo::SEARCH_UP}}, 0},
  };
  // Turns the cursor's screen column into a column within the text area, counted from 0. Adding
  // hScroll to it must give the column in the line, and the screen row must show the match from
  // the cursor on.
  auto showsMatch = [](EditorHarness& h, const std::string& text) {
    const kurvo::EditorSnapshot& e = *kurvo::editorSnapshot();
    int inside = e.cursorColumn - kurvo::editorState.textLeft;
    // An unscrolled view has nothing further left to show, so a match such as START at column 0
    // cannot keep ten columns from the left edge.
    if (e.hScroll > 0) {
      EXPECT_GE(inside, 10);
    }
    EXPECT_LE(inside, kurvo::editorState.textColumns - 10);
    EXPECT_EQ(e.hScroll + inside, h.column());
    // Screen columns count from 1.
    EXPECT_EQ(h.screenRow(e.cursorRow).substr(e.cursorColumn - 1, text.size()), text);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h(40, 10);
    h.startWith("first\n" + far);
    // Each search goes on from the cursor and the scroll position the one before left behind. That
    // is how a case gets a view already scrolled to the right before it searches back to the left.
    for (const Search& search : c.searches) find(h, search.text, search.options);
    EXPECT_EQ(h.lineNumber(), 2);
    EXPECT_EQ(h.column(), c.column);
    showsMatch(h, c.searches.back().text);
  }
  EditorHarness h(40, 10);
  // A printed line holds at most 79 characters.
  const std::string printed = "START " + std::string(60, 'x') + " NEEDLE";
  h.write("t.kvs", "main()\n{\n  printf(\"%s\", \"" + printed + "\");\n}\n");
  h.start({{"t.kvs", ""}});
  h.keys("^G&@^N#W");  // "Output", from its first line
  h.takeMessages();
  ASSERT_EQ(std::string(h.current()->name), "Output");
  find(h, "NEEDLE", 0);
  // 6 characters of "START ", 60 x's and a blank come before NEEDLE, which puts it at 67, well
  // outside a 40 column window.
  EXPECT_EQ(h.column(), 67);
  showsMatch(h, "NEEDLE");
}

// The answers must be in place before the request is made, because the request runs the whole
// loop, questions included, before it returns.
void replace(EditorHarness& h, const std::string& text, const std::string& with, int options,
             std::vector<int> answers) {
  h.replaceAnswers(std::move(answers));
  h.request(searchRequest(kurvo::RequestKind::REPLACE, text, options, with));
}

// Each REPLACE_YES makes an undo step of its own, while REPLACE_GO replaces all that is left in a
// single step. That is why yes, no, yes needs two undos, and no, go only one.
TEST(ReplaceLoop, AnswersAndUndoSteps) {
  using namespace kurvo;
  struct Case {
    const char* name;
    const char* text;
    const char* search;
    const char* with;
    int options;
    std::vector<int> answers;
    Lines after;
    int undos;  // Ctrl+U presses that restore the text
  };
  // Replaced text is not searched again: with "a" to "aa" and the loop option, each line gets one
  // replacement and the loop ends where it began. REPLACE_UNDO_LAST takes the last replacement
  // back and asks about the same place again, so the NO after it applies to the first "a" and the
  // YES to the second.
  const Case cases[] = {
      {"yes, no, yes",
       "a x a\na",
       "a",
       "bb",
       0,
       {REPLACE_YES, REPLACE_NO, REPLACE_YES},
       {"bb x a", "bb"},
       2},
      {"go after no", "a a\na", "a", "b", 0, {REPLACE_NO, REPLACE_GO}, {"a b", "b"}, 1},
      {"quit", "a a", "a", "b", 0, {REPLACE_YES, REPLACE_QUIT}, {"b a"}, 1},
      {"replacement holding the text, with loop",
       "a\na",
       "a",
       "aa",
       SEARCH_LOOP,
       {REPLACE_GO},
       {"aa", "aa"},
       1},
      {"yes with loop ends at the start",
       "a\na",
       "a",
       "aa",
       SEARCH_LOOP,
       {REPLACE_YES, REPLACE_YES},
       {"aa", "aa"},
       2},
      {"regex", "k12 k3", "[0-9]+", "#", SEARCH_REGEX, {REPLACE_GO}, {"k# k#"}, 1},
      {"empty regex matches insert", "abc", "x*", "-", SEARCH_REGEX, {REPLACE_GO}, {"-a-b-c"}, 1},
      {"words across a line break",
       "say first\n  second now",
       "first second",
       "one two",
       0,
       {REPLACE_YES},
       {"say one", "  two now"},
       1},
      {"undo last, then yes",
       "a a",
       "a",
       "b",
       0,
       {REPLACE_YES, REPLACE_UNDO_LAST, REPLACE_NO, REPLACE_YES},
       {"a b"},
       1},
      {"undo last with nothing replaced asks again",
       "a a",
       "a",
       "b",
       0,
       {REPLACE_UNDO_LAST, REPLACE_YES, REPLACE_NO},
       {"b a"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.startWith(c.text);
    replace(h, c.search, c.with, c.options, c.answers);
    EXPECT_EQ(h.lines(), c.after);
    EXPECT_EQ(h.lineNumber(), 1);  // the cursor stays where the loop began
    EXPECT_EQ(h.column(), 0);
    for (int i = 0; i < c.undos; ++i) h.keys("^U");
    EXPECT_EQ(h.text(), std::string(c.text));
  }
}

// No answers are given, since without a match there is no place to ask about.
TEST(ReplaceLoop, NothingFound) {
  EditorHarness h;
  h.startWith("abc");
  replace(h, "zz", "y", 0, {});
  EXPECT_EQ(h.takeMessages(), (Messages{"zz not found"}));
  EXPECT_EQ(h.lines(), (Lines{"abc"}));
}

// Both spellings are replaced, and the lowered string is what remains in the shared search state
// after the loop.
TEST(ReplaceLoop, IgnoreCaseLowersTheSearchString) {
  EditorHarness h;
  h.startWith("Abc abc");
  replace(h, "ABC", "x", kurvo::SEARCH_IGNORE_CASE, {kurvo::REPLACE_GO});
  EXPECT_EQ(h.lines(), (Lines{"x x"}));
  EXPECT_EQ(kurvo::searchState.searchString, "abc");
}

// Lines of a read-only buffer or a folded view (copies of the lines) are not
// replaced: the loop stops with "read only" and the text stays.
TEST(ReplaceLoop, RefusesReadOnlyAndFoldedLines) {
  struct Case {
    const char* name;
    const char* option;
    std::string keys;  // before the loop
  };
  const Case cases[] = {
      {"read only", "-r", ""},
      {"folded view", "", "^V"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.write("t.txt", "one\ntwo one\n");
    h.start({{"t.txt", c.option}});
    h.keys(c.keys);
    replace(h, "one", "1", 0, {kurvo::REPLACE_GO});
    EXPECT_EQ(h.takeMessages(), (Messages{"read only"}));
    // The fold key works as a toggle, so repeating the case's keys brings the full text back
    // before the undo. For the read-only case they are empty and only the undo is sent. Messages
    // from these keys are dropped, as the text is what counts here.
    h.keys(c.keys + "^U");  // unfolded again; nothing to undo
    h.takeMessages();
    EXPECT_EQ(h.lines(), (Lines{"one", "two one"}));
  }
}

// With "loop" the replace loop passes the buffers it cannot change (read
// only, a run's Output and ErrList) and comes round to the first lines of
// the buffer it started in.
TEST(ReplaceLoop, LoopPassesBuffersThatCannotChange) {
  // An empty buffer name means that no second file is opened; the setup keys then run the script,
  // and that run supplies the other buffers.
  struct Case {
    const char* name;
    const char* other;  // the ring's other buffer and its options
    const char* options;
    const char* setup;  // keys before the loop
  };
  const Case cases[] = {
      {"read-only buffer", "ro.txt", "-r", ""},
      {"a run's Output and ErrList", "", "", "^G&@"},
  };
  const char* script = "main()\n{\n  printf(\"spring\\n\");\n  spring = 1;\n}\n// spring\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.write("t.kvs", script);
    h.write("ro.txt", "spring\n");
    std::vector<kurvo::FileArgument> files{{"t.kvs", ""}};
    if (*c.other) files.push_back({c.other, c.options});
    h.start(files);
    h.keys(c.setup);
    h.takeMessages();
    // The run may leave another buffer current, and the loop has to start in the script.
    h.request({kurvo::RequestKind::GO_TO_BUFFER, {}, "t.kvs"});
    // With the script alone in the ring there would be no buffer to pass, and the checks below
    // would hold without showing anything.
    ASSERT_GE(h.bufferNames().size(), 2u);
    h.keys("#W#Y#2#2#2#2#2");  // from line 6
    replace(h, "spring", "SPR", kurvo::SEARCH_LOOP, {kurvo::REPLACE_YES, kurvo::REPLACE_GO});
    // An empty list means that the buffers which cannot change were passed silently, without the
    // "read only" that stops a loop started in one.
    EXPECT_EQ(h.takeMessages(), Messages{});
    EXPECT_EQ(h.text(), "main()\n{\n  printf(\"SPR\\n\");\n  SPR = 1;\n}\n// SPR");
    for (const std::string& name : h.bufferNames()) {
      if (name == "t.kvs") continue;
      SCOPED_TRACE(name);
      std::string other;
      for (const std::string& line : EditorHarness::linesOf(h.buffer(name))) other += line;
      EXPECT_EQ(other.find("SPR"), std::string::npos);
    }
    EXPECT_EQ(h.lineNumber(), 6);  // the cursor stays where the loop began
  }
}

TEST(FoldedView, LinesWithTheSearchString) {
  EditorHarness h;
  h.startWith("one\ntwo\nfour one\nthree");
  find(h, "one", 0);
  h.keys("%W");
  EXPECT_EQ(h.lines(), (Lines{"one", "four one"}));
  h.keys("%W");
  EXPECT_EQ(h.lines(), (Lines{"one", "two", "four one", "three"}));
}

}  // namespace
