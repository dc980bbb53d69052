// Undo, redo and undelete through the editor's keys.
#include "editor/undo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/requests.h"
#include "script/runner.h"
#include "support/editor_harness.h"
#include "support/run_program.h"
#include "text/settings.h"

namespace {

using kurvo::Settings;
using kurvo::test::EditorHarness;
using kurvo::test::typed;
using Lines = std::vector<std::string>;

std::string right(int n) { return std::string("r") + static_cast<char>(n); }

struct UndoCase {
  const char* name;
  std::string text;
  std::string edit;  // keys of the command
  Lines edited;      // after it
  Lines undone;      // after one Ctrl+U
};

// Each command is one undo step, and Redo brings it back.
TEST(Undo, EachCommandIsOneStepAndRedoesAgain) {
  const UndoCase cases[] = {
      {"typing on one line", "abc", typed("xyz"), {"xyz"}, {"abc"}},
      {"split", "hello world", right(6) + "^K", {"hello ", "world"}, {"hello world"}},
      {"join", "abc\ndef", "^J", {"abc def"}, {"abc", "def"}},
      {"new line", "abc", "#1^M", {"abc", ""}, {"abc"}},
      {"delete line", "a\nb\nc", "#2^X", {"a", "c"}, {"a", "b", "c"}},
      {"multiplied delete", "a\nb\nc\nd\ne", "#2%3^X", {"a", "e"}, {"a", "b", "c", "d", "e"}},
      {"restore line", "abc", typed("x") + "#2#8%Q", {"abc"}, {"xbc"}},
  };
  for (const UndoCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.startWith(c.text);
    h.keys(c.edit);
    EXPECT_EQ(h.lines(), c.edited);
    h.keys("#8#2^U");
    EXPECT_EQ(h.lines(), c.undone);
    h.keys("^R");
    EXPECT_EQ(h.lines(), c.edited);
  }
}

std::string down(int n) { return std::string("d") + static_cast<char>(n); }
// To column `c` of the line `n` lines down.
std::string at(int n, int c) { return down(n) + "#7" + (c > 0 ? right(c) : ""); }

// The commands beyond single lines: regions, rectangles, replace, paste and
// merge.  Each is undone, then redone to what it made, and undone again.
TEST(Undo, RegionReplacePasteAndMergeRedoAgain) {
  using Action = std::function<void(EditorHarness&)>;
  auto keys = [](std::string k) { return [k](EditorHarness& h) { h.keys(k); }; };
  auto request = [](kurvo::EditorRequest r) { return [r](EditorHarness& h) { h.request(r); }; };
  kurvo::EditorRequest replace{kurvo::RequestKind::REPLACE};
  replace.search.searchString = "b";
  replace.search.replaceString = "XY";
  struct Case {
    const char* name;
    Action edit;
    Lines edited;
    int undos = 1;  // Ctrl+U presses that give the text back
  };
  const std::string rect = "#7" + right(1) + "%B" + at(1, 2) + "%B";  // "bc" of lines 1 and 2
  const Case cases[] = {
      {"line region moved",
       keys("%L" + down(1) + "%L" + down(2) + "%M"),
       {"ccc", "dddd", "abcd", "bcde", "eee"}},
      {"line region copied",
       keys("%L" + down(1) + "%L" + down(2) + "%C"),
       {"abcd", "bcde", "ccc", "dddd", "abcd", "bcde", "eee"}},
      {"line region deleted", keys(down(1) + "%L" + down(1) + "%L%D"), {"abcd", "dddd", "eee"}},
      {"rectangle copied",
       keys(rect + at(2, 0) + "%C"),
       {"abcd", "bcde", "ccc", "bcdddd", "cdeee"}},
      {"rectangle deleted", keys(rect + "%D"), {"ad", "be", "ccc", "dddd", "eee"}},
      {"rectangle moved", keys(rect + at(2, 0) + "%M"), {"ad", "be", "ccc", "bcdddd", "cdeee"}},
      {"rectangle moved right twice",
       keys(rect + "#v#v"),
       {"a  bcd", "b  cde", "ccc", "dddd", "eee"}},
      {"rectangle moved down", keys(rect + "#r"), {"a  d", "bbce", "ccd", "dddd", "eee"}},
      {"rectangle shifted left", keys(rect + "^^"), {"acd", "bde", "ccc", "dddd", "eee"}},
      {"replace",
       [&](EditorHarness& h) {
         h.replaceAnswers({kurvo::REPLACE_GO});
         h.request(replace);
       },
       {"aXYcd", "XYcde", "ccc", "dddd", "eee"}},
      {"paste",
       request({kurvo::RequestKind::PASTE_TEXT, {}, "p1\r\np2"}),
       {"abcd", "p1", "p2", "bcde", "ccc", "dddd", "eee"}},
      {"merge",
       request({kurvo::RequestKind::COMMAND_LINE, {}, "m m.txt"}),
       {"abcd", "m1", "m2", "bcde", "ccc", "dddd", "eee"}},
  };
  const Lines original{"abcd", "bcde", "ccc", "dddd", "eee"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.write("m.txt", "m1\nm2\n");
    h.startWith("abcd\nbcde\nccc\ndddd\neee");
    c.edit(h);
    EXPECT_EQ(h.lines(), c.edited);
    if (h.lines() != c.edited) continue;
    h.keys("%U");
    for (int i = 0; i < c.undos; ++i) h.keys("^U");
    EXPECT_EQ(h.lines(), original);
    for (int i = 0; i < c.undos; ++i) h.keys("^R");
    EXPECT_EQ(h.lines(), c.edited);
    EXPECT_EQ(h.current()->changed != 0, true);
    for (int i = 0; i < c.undos; ++i) h.keys("^U");
    EXPECT_EQ(h.lines(), original);
  }
}

TEST(Undo, EditsOfOneLineInARowAreOneRecord) {
  EditorHarness h;
  h.startWith("abc\ndef");
  // A line's edit is recorded when the cursor leaves the line.
  h.keys(typed("x") + "#2#8" + typed("y") + "#2");
  EXPECT_EQ(h.current()->undoCount, 1);
  h.keys(typed("z") + "#8" + typed("w") + "#2");
  EXPECT_EQ(h.current()->undoCount, 3);
  h.keys("^U^U^U");
  EXPECT_EQ(h.lines(), (Lines{"abc", "def"}));
  h.keys("^U");
  EXPECT_EQ(h.takeMessages(), (std::vector<std::string>{"no undo items left"}));
}

TEST(Undo, UndeleteRestoresTheLinesInTheirOrder) {
  EditorHarness h;
  h.startWith("a\nb\nc\nd\ne");
  h.keys("#2%3^X");
  EXPECT_EQ(h.lines(), (Lines{"a", "e"}));
  h.keys("#8%Y");
  EXPECT_EQ(h.lines(), (Lines{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(h.lineNumber(), 1);  // the cursor stays
  h.keys("^U");                  // the undelete is one step too
  EXPECT_EQ(h.lines(), (Lines{"a", "e"}));
}

TEST(Undo, UndeleteWithoutDeletionSaysSo) {
  EditorHarness h;
  h.startWith("a");
  h.keys("%Y");
  EXPECT_EQ(h.takeMessages(), (std::vector<std::string>{"no delete items found"}));
}

TEST(Undo, ANewChangeEmptiesTheRedoList) {
  EditorHarness h;
  h.startWith("a\nb");
  h.keys("^X^U");  // line "a" back; a redo would delete it again
  h.keys("#2" + typed("x") + "#8");
  EXPECT_EQ(h.current()->redoCount, 0);
  h.keys("^R");
  EXPECT_EQ(h.takeMessages(), (std::vector<std::string>{"no redo items left"}));
  EXPECT_EQ(h.lines(), (Lines{"a", "x"}));
}

TEST(Undo, ChangedTellsWhetherTheBufferDiffersFromTheFile) {
  EditorHarness h;
  h.startWith("abc");
  h.keys(typed("x") + "#2");
  EXPECT_EQ(h.current()->changed, 1);
  h.keys("^U");
  EXPECT_EQ(h.current()->changed, 0);
  h.keys("^R^W");  // saved with the change
  EXPECT_EQ(h.current()->changed, 0);
  h.keys("^U");  // now it differs from the file again
  EXPECT_EQ(h.current()->changed, 1);
  h.keys("^R");
  EXPECT_EQ(h.current()->changed, 0);
  h.keys("^U");
  h.answer("Quit without saving?", false);
  h.keys("^Q");  // asked, and refused
  EXPECT_FALSE(h.finished());
  EXPECT_EQ(kurvo::test::readFile(h.dir().file("t.txt")), "xbc\n");
}

TEST(Undo, TrimmedHistoryKeepsTheBufferChanged) {
  EditorHarness h;
  h.startWith("a\nb\nc");
  kurvo::updateSettings([](Settings& s) { s.undo_limit = 2; });
  h.keys(typed("x") + "#2" + typed("y") + "#2" + typed("z") + "#8");
  EXPECT_EQ(h.current()->undoCount, 2);
  EXPECT_EQ(h.current()->changed, 2);
  h.keys("^U^U");
  EXPECT_EQ(h.lines(), (Lines{"x", "b", "c"}));
  EXPECT_NE(h.current()->changed, 0);
}

TEST(Undo, NoRecordsWhenTheLimitIsBelowOne) {
  EditorHarness h;
  h.startWith("a\nb");
  h.keys(typed("x") + "#2^X");
  EXPECT_EQ(h.current()->undoCount, 2);
  kurvo::updateSettings([](Settings& s) { s.undo_limit = 0; });
  kurvo::runnerState.resetLevel = 0;
  h.keys("#8^M");
  // Both lists are freed, and the runner is told to parse everything again.
  EXPECT_EQ(h.current()->undoCount, 0);
  EXPECT_EQ(h.current()->undoNewest, nullptr);
  EXPECT_EQ(kurvo::runnerState.resetLevel, 2);
  h.keys("^U");
  EXPECT_EQ(h.takeMessages(), (std::vector<std::string>{"no undo items left"}));
  EXPECT_EQ(h.current()->changed, 1);
}

// At the window's right edge a typed character ends a round of the command
// loop (the window scrolls); the rounds' edits of one line are one step, and
// Undo gives back the line's exact text.  A trailing blank typed at the end
// of a long line leaves the line as it was and nothing to undo.
TEST(Undo, EditsOfALongLineAcrossRounds) {
  const std::string longLine = std::string(300, 'a') + "  ";
  struct Case {
    const char* name;
    std::string keys;
    std::string edited;  // the line afterwards
    int undoCount;
  } cases[] = {
      {"typing at the edge", "#0" + right(78) + typed("xyz") + "#4" + typed("w"),
       std::string(78, 'a') + "xywz" + std::string(222, 'a') + "  ", 1},
      {"overwriting across the edge", right(78) + typed("xyz") + "#4" + typed("w"),
       std::string(78, 'a') + "xywaa" + std::string(217, 'a') + "  ", 1},
      {"a trailing blank at the end", "#0#1^`", longLine, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h(80, 10);
    h.startWith(longLine + "\nb");
    h.keys(c.keys + "#2");
    EXPECT_EQ(h.lines(), (Lines{c.edited, "b"}));
    EXPECT_EQ(h.current()->undoCount, c.undoCount);
    if (c.undoCount == 0) continue;
    h.keys("^U");
    EXPECT_EQ(h.lines(), (Lines{longLine, "b"}));
    EXPECT_EQ(h.current()->lines->next->changes, 0);
    h.keys("^R");
    EXPECT_EQ(h.lines(), (Lines{c.edited, "b"}));
  }
}

// A round that changed only blanks at the end of the line changed nothing:
// the line keeps its text, the buffer stays unchanged with nothing to undo,
// and a save writes the bytes the file held.
TEST(Undo, TrailingBlanksAloneAreNoChange) {
  struct Case {
    const char* name;
    std::string file;
    std::string keys;
    Lines lines;
  } cases[] = {
      {"blanks typed far past an empty file's line", "", right(111) + typed(" "), {" "}},
      {"blanks typed at the end of a line", "abc\n", "#1" + typed("  "), {"abc"}},
      {"trailing blanks deleted", "abc   \n", "#1#.#.#.", {"abc   "}},
      {"blanks after a line read with a tab", "a\tb\n", "#1" + typed(" "), {"a        b"}},
      {"a character typed and deleted", "abc\n", "#1" + typed("x") + "^H", {"abc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.write("t.txt", c.file);
    h.start({{"t.txt", ""}});
    h.keys(c.keys + "#2");
    EXPECT_EQ(h.lines(), c.lines);
    EXPECT_EQ(h.current()->undoCount, 0);
    EXPECT_EQ(h.current()->changed, 0);
    h.keys("^W");
    EXPECT_EQ(kurvo::test::readFile(h.dir().file("t.txt")), c.file);
  }
}

// A round whose edits cancel out changed nothing, wherever in the line they
// were; one edit left in place, or a blank that moved text, is a change.
TEST(Undo, ARoundChangesItsLineWhenItsEditsDoNotCancelOut) {
  struct Case {
    const char* name;
    std::string text;
    std::string keys;  // from the line's start, typing inserting
    std::string line;
    bool change;
  } cases[] = {
      {"case turned twice mid-line", "abc", right(1) + "^C^C", "abc", false},
      {"two characters swapped twice", "abcd", right(1) + "^S^S", "abcd", false},
      {"a letter typed and deleted mid-line", "abc def", right(3) + typed("x") + "^H", "abc def",
       false},
      {"blanks typed past the end and deleted", "ab", right(6) + typed("x") + "^H", "ab", false},
      {"one edit kept, a later one undone", "abc", "^C" + right(2) + "^C^C", "Abc", true},
      {"an edit undone after one kept further on", "abc", right(2) + "^C#7^C^C", "abC", true},
      {"a blank typed before the last word", "a b", right(1) + typed(" "), "a  b", true},
      {"a letter typed among trailing blanks", "abc   ", right(4) + typed("x"), "abc x  ", true},
      {"the last letter deleted", "abc", right(2) + "#.", "ab", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.startWith(c.text);
    h.keys("#0#7" + c.keys + "#2");
    EXPECT_EQ(h.lines(), Lines{c.line});
    EXPECT_EQ(h.current()->undoCount, c.change ? 1 : 0);
    EXPECT_EQ(h.current()->changed != 0, c.change);
  }
}

}  // namespace

namespace {

// The record kinds the region commands make, undone and redone directly.
class UndoRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    kurvo::Message m;
    kurvo::LineRecord* cursor = nullptr;
    for (const char* t : {kurvo::kTopMarker, "aaa", "bbb", "ccc", kurvo::kEndMarker})
      kurvo::insertLine(cursor, lines_, t, m, true);
    lines_->number = 0;
    kurvo::renumberFrom(lines_, nullptr);
    file_.lines = lines_;
    file_.next = file_.prev = &file_;
  }
  void TearDown() override {
    kurvo::freeUndoLists(&file_);
    kurvo::freeLines(lines_);
  }
  kurvo::LineRecord* line(int n) { return kurvo::findLine(lines_, n); }
  Lines texts() {
    Lines t;
    for (kurvo::LineRecord* l = lines_->next; l->next; l = l->next) t.push_back(l->text);
    return t;
  }
  void setText(kurvo::LineRecord* l, const char* text) {
    kurvo::freeText(l->text);
    l->text = kurvo::allocText(text);
  }

  kurvo::FileRecord file_{};
  kurvo::LineRecord* lines_ = nullptr;
  kurvo::Message message_;
};

TEST_F(UndoRecords, BlockChangedExchangesEveryLine) {
  kurvo::LineRecord* copies = kurvo::copyLines(message_, line(1), line(2));
  setText(line(1), "AAA");
  setText(line(2), "BBB");
  ASSERT_GE(kurvo::recordUndo(line(1), line(2), copies, kurvo::lastLine(copies), &file_,
                              kurvo::BLOCK_CHANGED, 0, message_),
            0);
  kurvo::LineRecord* cursor = line(3);
  EXPECT_EQ(kurvo::undoStep(cursor, &file_, nullptr, message_, false), 0);
  EXPECT_EQ(texts(), (Lines{"aaa", "bbb", "ccc"}));
  EXPECT_EQ(cursor, line(1));
  EXPECT_EQ(kurvo::undoStep(cursor, &file_, nullptr, message_, true), 0);
  EXPECT_EQ(texts(), (Lines{"AAA", "BBB", "ccc"}));
}

TEST_F(UndoRecords, AMoveIsTwoRecordsThatTrimmingNeverSeparates) {
  kurvo::updateSettings([](Settings& s) { s.undo_limit = 2; });
  kurvo::LineRecord* saved = kurvo::copyLine(message_, line(3));
  setText(line(3), "CCC");
  ASSERT_GE(
      kurvo::recordUndo(saved, nullptr, line(3), nullptr, &file_, kurvo::LINE_CHANGED, 0, message_),
      0);
  // A rectangle moved: its old text and its new place, chained, not trimmed.
  kurvo::LineRecord* old1 = kurvo::copyLine(message_, line(1));
  setText(line(1), "xaa");
  kurvo::recordUndo(old1, nullptr, line(1), nullptr, &file_, kurvo::RECT_MOVED, -1, message_);
  kurvo::LineRecord* old2 = kurvo::copyLine(message_, line(2));
  setText(line(2), "xbb");
  kurvo::recordUndo(old2, nullptr, line(2), nullptr, &file_, kurvo::RECT_MOVED, -2, message_);
  EXPECT_EQ(file_.undoCount, 3);  // over the limit rather than split
  kurvo::LineRecord* cursor = line(1);
  kurvo::undoStep(cursor, &file_, nullptr, message_, false);
  EXPECT_EQ(texts(), (Lines{"aaa", "bbb", "CCC"}));
  kurvo::updateSettings([](Settings& s) { s.undo_limit = 30000; });
}

}  // namespace

// An edit after a save is a step of its own: undoing and redoing it comes
// back to a buffer that differs from the file, and Quit asks.
TEST(Undo, AnEditAfterASaveIsNeverMergedIntoTheStepBefore) {
  struct SaveCase {
    const char* name;
    std::string text;
    std::string before;  // keys up to the save
    std::string after;   // the same kind of edit again
    Lines edited;
    std::string saved;  // the file's bytes
  };
  const SaveCase cases[] = {
      {"typing on one line",
       "abc",
       "#P" + typed("x") + "#2#8",
       typed("y") + "#2#8",
       {"xyabc"},
       "xabc\n"},
      {"shifting a rectangle",
       "abcd\nefgh",
       "%B#2#6%B^_",
       "^_",
       {"  abcd", "  efgh"},
       " abcd\n efgh\n"},
      {"moving a rectangle down",
       "ab\ncd\nef\ngh",
       "%B#6%B#r",
       "#r",
       {"  ", "  ", "ab", "gh"},
       "  \nab\nef\ngh\n"},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.startWith(c.text);
    h.keys(c.before + "^W");
    ASSERT_EQ(h.current()->changed, 0);
    h.keys(c.after + "^U^R");
    EXPECT_EQ(h.lines(), c.edited);
    EXPECT_EQ(kurvo::test::readFile(h.dir().file("t.txt")), c.saved);
    EXPECT_NE(h.current()->changed, 0);
    h.answer("Quit without saving?", false);
    h.keys("^Q");
    EXPECT_FALSE(h.finished());
    if (h.finished()) continue;
    h.keys("^U");  // back to what was saved
    EXPECT_EQ(h.current()->changed, 0);
  }
}

// A command with more records than undo_limit is still one whole step; the
// trimming that follows drops whole commands only.
TEST(Undo, ACommandLongerThanTheLimitIsUndoneWhole) {
  struct LongCase {
    const char* name;
    std::string keys;
    Lines edited;
  };
  const Lines ten = {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a10"};
  Lines before = ten;
  before.push_back("");
  const LongCase cases[] = {
      {"multiplied delete", "%1%0^X", {""}},
      {"replace, Go",
       "^[" + typed("c/a/b/") + "^M",
       {"b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9", "b10", ""}},
  };
  for (const LongCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    std::string text;
    for (const std::string& line : ten) text += line + "\n";
    h.startWith(text);  // and a last, empty line
    kurvo::updateSettings([](Settings& s) { s.undo_limit = 5; });
    h.replaceAnswers({kurvo::REPLACE_GO});
    h.keys(c.keys);
    const Lines& edited = c.edited;
    EXPECT_EQ(h.lines(), edited);
    h.keys("^U");
    EXPECT_EQ(h.lines(), before);
    h.keys("^R");
    EXPECT_EQ(h.lines(), edited);
    // A new step goes over the limit: the long command goes, all of it.
    h.keys("#W" + typed("z") + "#2");
    EXPECT_EQ(h.current()->undoCount, 1);
    h.keys("^U^U");
    EXPECT_EQ(h.takeMessages(), (std::vector<std::string>{"no undo items left"}));
    EXPECT_EQ(h.lines(), edited);
  }
  kurvo::updateSettings([](Settings& s) { s.undo_limit = 30000; });
}
