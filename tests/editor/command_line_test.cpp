// The command line: its commands, its history and its editing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/requests.h"
#include "editor/state.h"
#include "platform/window_services.h"
#include "support/editor_harness.h"
#include "text/linelist.h"
#include "text/settings.h"

namespace {

using kurvo::test::EditorHarness;
using kurvo::test::typed;
using Lines = std::vector<std::string>;
using Messages = std::vector<std::string>;

// Joins 1 to n with line feeds and puts none at the end, so numbered(3) is "1\n2\n3" and line k
// holds the text k. Tests that write the result to a file add the last line feed themselves.
std::string numbered(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += (i > 1 ? "\n" : "") + std::to_string(i);
  return text;
}

// Hands the text over as a request, so no key opens or closes the command line. Tests about typing
// and recalling send "^[", the text and "^M" through keys() instead.
void command(EditorHarness& h, const std::string& text) {
  h.request({kurvo::RequestKind::COMMAND_LINE, {}, text});
}

// Walks the list from its head, so the entry run last comes first. The texts are copied, which
// keeps a result valid when later commands change the list.
std::vector<std::string> history() {
  std::vector<std::string> entries;
  for (kurvo::LineRecord* l = kurvo::editorState.commandHistory; l; l = l->next)
    entries.push_back(l->text);
  return entries;
}

TEST(CommandLine, GoToLines) {
  struct Case {
    const char* name;
    std::vector<std::string> commands;
    int line;
  };
  // Signed numbers count from the current line: 120 then "+5" gives 125, and 120 then "-20" gives
  // 100. The text has 200 lines, so 9999 stops at 201, the end marker below the last line.
  const Case cases[] = {
      {"a number", {"120"}, 120},         {"forwards", {"120", "+5"}, 125},
      {"backwards", {"120", "-20"}, 100}, {"past the end", {"9999"}, 201},
      {"leading blanks", {"  7"}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.startWith(numbered(200));
    for (const std::string& text : c.commands) command(h, text);
    EXPECT_EQ(h.lineNumber(), c.line);
    EXPECT_EQ(h.column(), 0);
  }
}

// The flags at the status row's right end while the command line is open:
// its own insert mode, the key map and Fast mode.
TEST(CommandLine, ShowsTheModeFlags) {
  struct Case {
    const char* name;
    int columns;
    std::string keys;
    int at;  // 0-based column of the first flag
    const char* flags;
  };
  // Each flags text runs to the row's right edge, blanks included: 66 + 14 characters make 80
  // columns, 56 + 4 make 60. A changed width or abbreviation needs both the column and the text
  // adjusted.
  const Case cases[] = {
      {"wide", 80, "^[", 66, "Ins           "},
      {"wide after Insert and Fast mode", 80, "^[#0#5", 66, "Rep     Fast  "},
      {"narrow", 60, "^[", 56, " I  "},
      {"narrow after Insert and Fast mode", 60, "^[#0#5", 56, " R F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h(c.columns);
    h.startWith("x");
    h.keys(c.keys);
    std::string row = h.statusLine();
    // substr throws when its start lies beyond the end, so a row that is too short has to end the
    // test here.
    ASSERT_GE(row.size(), static_cast<size_t>(c.at));
    // Without a length substr takes the rest of the row, so anything shown after the flags fails
    // the comparison too.
    EXPECT_EQ(row.substr(static_cast<size_t>(c.at)), c.flags);
    // The command text's part of the row is empty.
    EXPECT_EQ(row.substr(0, static_cast<size_t>(c.columns) / 2).find_first_not_of(' '),
              std::string::npos);
  }
}

TEST(CommandLine, HorizontalScroll) {
  EditorHarness h;
  h.startWith("abc");
  // A bare number sets the scroll, a signed one changes it: 12, then 12 - 5 = 7, then 7 + 3 = 10.
  command(h, "@12");
  EXPECT_EQ(h.current()->hScroll, 12);
  command(h, "@-5");
  EXPECT_EQ(h.current()->hScroll, 7);
  command(h, "@+3");
  EXPECT_EQ(h.current()->hScroll, 10);
}

TEST(CommandLine, SearchAndSubstitute) {
  EditorHarness h;
  h.startWith("x\nsay Word\nx y x");
  command(h, "/word/c");
  EXPECT_EQ(h.lineNumber(), 2);
  EXPECT_EQ(h.column(), 4);
  command(h, "/nothing/");
  EXPECT_EQ(h.takeMessages(), (Messages{"nothing not found"}));
  h.replaceAnswers({kurvo::REPLACE_YES, kurvo::REPLACE_NO});
  command(h, "c/x/z/");
  EXPECT_EQ(h.lines(), (Lines{"x", "say Word", "z y x"}));
  EXPECT_EQ(kurvo::searchState.replaceString, "z");
}

TEST(CommandLine, EditFilesWithOptionsAndRename) {
  EditorHarness h;
  h.write("a.kvs", "alpha\n");
  h.write("b.kvs", "beta\n");
  h.startWith("t");
  // An option belongs to the file name before it: "-r" makes b.kvs read only and leaves a.kvs
  // editable. The first file named becomes the current buffer.
  command(h, "e a.kvs b.kvs -r");
  // Only the last five characters are compared, the length of "a.kvs", so a directory in front of
  // the name does not matter.
  EXPECT_EQ(std::string(h.current()->name).substr(std::string(h.current()->name).size() - 5),
            "a.kvs");
  EXPECT_EQ(h.lines(), (Lines{"alpha"}));
  EXPECT_FALSE(h.buffer("a.kvs")->openFlags & kurvo::OPEN_READ_ONLY);
  EXPECT_TRUE(h.buffer("b.kvs")->openFlags & kurvo::OPEN_READ_ONLY);
  command(h, "e a.kvs");
  EXPECT_EQ(h.takeMessages().size(), 1u);  // a duplicate
  h.request({kurvo::RequestKind::GO_TO_BUFFER, {}, "b.kvs"});
  // Renaming lifts the read-only state and marks the buffer as changed, since its text is not yet
  // on disk under the new name. That is why the save question needs an answer below.
  command(h, "rename c.kvs");
  EXPECT_EQ(std::string(h.current()->name), "c.kvs");
  EXPECT_FALSE(h.current()->openFlags & kurvo::OPEN_READ_ONLY);
  EXPECT_EQ(h.current()->changed, 1);
  h.answer("c.kvs has been changed. Save it?", false);
}

TEST(CommandLine, TypedWithHistory) {
  EditorHarness h;
  h.startWith(numbered(50));
  h.keys("^[" + typed("20") + "^M");
  EXPECT_EQ(h.lineNumber(), 20);
  h.keys("^[" + typed("30") + "^M");
  // The first #8 reaches "30", the second "20". Running a recalled entry moves it to the front
  // instead of adding a copy, so the history still has two entries afterwards.
  h.keys("^[#8#8^M");  // the older entry again
  EXPECT_EQ(h.lineNumber(), 20);
  EXPECT_EQ(history(), (std::vector<std::string>{"20", "30"}));
  // With the two entries from above this makes 14 different commands, of which the history keeps
  // 10, the newest in front.
  for (int i = 1; i <= 12; ++i) h.keys("^[" + typed(std::to_string(i)) + "^M");
  EXPECT_EQ(history().size(), 10u);
  EXPECT_EQ(history().front(), "12");
  h.keys("^[^[");  // closed without a command
  EXPECT_EQ(h.lineNumber(), 12);
  h.keys("^[" + typed("|4") + "^M");  // a generated command is not kept
  EXPECT_EQ(h.lineNumber(), 4);
  EXPECT_EQ(history()[0], "");
  EXPECT_EQ(history()[1], "12");
}

}  // namespace

namespace {

// Waits (with harmless keys) until the current buffer is a command's
// output; false after five seconds.
bool awaitOutputBuffer(EditorHarness& h, const std::string& before) {
  // The output buffer's name is not known in advance, so the wait ends when the front buffer is
  // called something other than `before`. Pass the name of the buffer that is current when the
  // command starts, or the wait ends at once.
  return h.awaitEvent([&](const kurvo::EditorSnapshot& s) {
    return !s.buffers.empty() && s.buffers.front().name != before;
  });
}

// Starts the harness on "x", runs `shell` and waits for its output buffer.
bool showOutputOf(EditorHarness& h, const std::string& shell) {
  h.startWith("x");
  command(h, shell);
  return awaitOutputBuffer(h, "t.txt");
}

TEST(SystemCommand, OutputBecomesAReadOnlyBufferAndItsFileGoesWithIt) {
  EditorHarness h;
  h.startWith("x");
  command(h, "echo hello; echo err >&2");
  ASSERT_TRUE(awaitOutputBuffer(h, "t.txt"));
  // The name is copied because ^Q closes the buffer, and the path is still needed afterwards to
  // see that the file is gone.
  std::string path = h.current()->name;
  EXPECT_EQ(h.lines(), (Lines{"hello", "err"}));
  EXPECT_TRUE(h.current()->openFlags & kurvo::OPEN_READ_ONLY);
  EXPECT_NE(path.find("command-"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(path));
  h.keys("^Q");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(std::string(h.current()->name), "t.txt");
}

// The snapshot says a command runs until its output is shown; the editor is
// busy, not idle, meanwhile.
TEST(SystemCommand, TheSnapshotReportsARunningCommand) {
  EditorHarness h;
  // The shell loop runs for as long as this file exists, so the command cannot end before the
  // snapshot is looked at. Removing the file lets it go on to "over".
  h.write("go", "");
  h.startWith("x");
  command(h, "while [ -e go ]; do sleep 0.01; done; echo over");
  auto during = kurvo::editorSnapshot();
  EXPECT_TRUE(during->commandRunning);
  EXPECT_FALSE(during->idle);
  std::filesystem::remove(h.dir().file("go"));
  ASSERT_TRUE(awaitOutputBuffer(h, "t.txt"));
  EXPECT_EQ(h.lines(), Lines{"over"});
  EXPECT_FALSE(kurvo::editorSnapshot()->commandRunning);
}

// Every way of opening a buffer puts its cursor on the first text cell.
TEST(CommandLine, EditedFilesStartAtTheFirstCell) {
  EditorHarness h;
  h.write("a.txt", "one\ntwo\n");
  h.write("b.txt", "three\nfour\n");
  h.startWith("x");
  // The row of the first buffer's cursor is the reference, which keeps the test independent of
  // where the text area begins.
  int row = h.row();
  command(h, "e a.txt b.txt");
  ASSERT_EQ(std::string(h.current()->name), "a.txt");
  h.keys("^N");  // b.txt, not shown before
  ASSERT_EQ(std::string(h.current()->name), "b.txt");
  EXPECT_EQ(h.row(), row);
  EXPECT_EQ(h.column(), 0);
  EXPECT_EQ(h.lineNumber(), 1);
}

TEST(SystemCommand, EditAloneListsTheDirectory) {
  EditorHarness h;
  h.write("listed-file.kvs", "1\n");
  ASSERT_TRUE(showOutputOf(h, "e"));
  std::string all;
  // The lines are joined and searched as one text, so the test does not depend on the listing's
  // layout or on other files in the directory.
  for (const std::string& line : h.lines()) all += line + "\n";
  EXPECT_NE(all.find("listed-file.kvs"), std::string::npos);
}

// A listing keeps the directory its names are read in, also when another
// listing follows; names under a "DIR:" heading lie in that directory.
TEST(SystemCommand, ReturnInAListingOpensTheListedFile) {
  struct Case {
    const char* name;
    std::string pattern;
    std::string line;  // what the cursor is put on
    const char* opened;
  };
  const Case cases[] = {
      {"a bare name", "*.kvs", "top.kvs", "top.kvs"},
      {"a name with its directory", "d/*", "d/one.txt", "d/one.txt"},
      {"a name under a heading", "d/*", "two.txt", "d/sub/two.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    std::filesystem::create_directories(h.dir().path() + "/d/sub");
    std::filesystem::create_directories(h.dir().path() + "/other");
    h.write("top.kvs", "1\n");
    h.write("d/one.txt", "1\n");
    h.write("d/sub/two.txt", "2\n");
    h.write("other/two.txt", "not this\n");
    ASSERT_TRUE(showOutputOf(h, "e " + c.pattern));
    std::string listing = h.current()->name;
    // A second listing is opened before the first is used, to show that each one keeps its own
    // directory. The loop below then steps through the buffers back to the first.
    command(h, "e other/*");
    ASSERT_TRUE(awaitOutputBuffer(h, listing));
    while (std::string(h.current()->name) != listing) h.keys("^N");
    Lines lines = h.lines();
    auto row = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(c.line) != std::string::npos;
    });
    ASSERT_NE(row, lines.end()) << ::testing::PrintToString(lines);
    // The index counts from 0 and the command line from 1, so a match in the first line gives the
    // command "1".
    command(h, std::to_string(row - lines.begin() + 1));
    h.keys("^M");
    EXPECT_EQ(std::string(h.current()->name), c.opened);
  }
}

TEST(SystemCommand, InputIsEmpty) {
  EditorHarness h;
  h.startWith("x");
  // cat copies its input until the end, so with empty input it prints nothing and ends at once. If
  // it waited for input, "done" would not appear and the wait would run out.
  command(h, "os cat; echo done");
  ASSERT_TRUE(awaitOutputBuffer(h, "t.txt"));
  EXPECT_EQ(h.lines(), (Lines{"done"}));
}

}  // namespace

namespace {

TEST(SystemCommand, ReturnOnANameLineColumnOpensThatPlace) {
  struct Case {
    const char* output;
    int line;
    int column;
  };
  const Case cases[] = {
      {"examples/plot.kvs:12:5: error", 12, 4},
      {"examples/plot.kvs line 3", 3, 0},
      {"examples/plot.kvs", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    EditorHarness h;
    std::filesystem::create_directories(h.dir().path() + "/examples");
    h.write("examples/plot.kvs", numbered(20) + "\n");
    ASSERT_TRUE(showOutputOf(h, std::string("echo '") + c.output + "'"));
    h.keys("#2^M");
    EXPECT_EQ(std::string(h.current()->name), "examples/plot.kvs");
    EXPECT_EQ(h.lineNumber(), c.line);
    EXPECT_EQ(h.column(), c.column);
  }
}

TEST(SystemCommand, ANameIsNeverRunOrExpanded) {
  EditorHarness h;
  // This file matches a*, so an expanded pattern would have something to open and the test would
  // notice.
  h.write("a.kvs", "1\n");
  h.startWith("x");
  // The single quotes make the shell print the text as it stands, so the special characters reach
  // the output buffer and only Return there is tested.
  command(h, "echo 'a*;touch$IFS/tmp/x'");
  ASSERT_TRUE(awaitOutputBuffer(h, "t.txt"));
  std::string output = h.current()->name;
  h.keys("#2^M");  // no file of that literal name: nothing opens
  EXPECT_EQ(std::string(h.current()->name), output);
}

}  // namespace

namespace {

TEST(CommandLine, MergeInsertsAfterTheLineAsOneStep) {
  struct Case {
    const char* name;
    std::string moves;
    Lines after;
  };
  const Case cases[] = {
      {"after the current line", "", {"a", "m1", "m2", "b"}},
      {"on the end marker: before it", "#2#2", {"a", "b", "m1", "m2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.write("m.txt", "m1\nm2\n");
    h.startWith("a\nb");
    h.keys(c.moves);
    command(h, "m m.txt");
    EXPECT_EQ(h.lines(), c.after);
    // A single undo has to take back both merged lines, which shows that they were inserted as one
    // step.
    h.keys("^U");
    EXPECT_EQ(h.lines(), (Lines{"a", "b"}));
  }
}

TEST(CommandLine, MergeRefusals) {
  EditorHarness h;
  h.write("r.txt", "a\n");
  h.start({{"r.txt", "-r"}});
  command(h, "m r.txt");
  // The current buffer's read-only state is tested before the file is looked for, so a missing
  // file gives the same message here and not "cannot be opened".
  command(h, "m nowhere.txt");
  EXPECT_EQ(h.takeMessages(), (Messages{"read only", "read only"}));
  EXPECT_EQ(h.lines(), (Lines{"a"}));
}

// A file merged in keeps its bytes: one with NUL bytes is refused, one with
// CR LF line ends comes without its CRs.
TEST(CommandLine, MergeKeepsTheFilesBytes) {
  EditorHarness h;
  // The length is given because a string made from the literal alone would end at the NUL: x, NUL,
  // y and the line feed are 4 bytes.
  h.write("nul.txt", std::string("x\0y\n", 4));
  h.write("crlf.txt", "c1\r\nc2\r\n");
  h.startWith("a");
  command(h, "m nul.txt");
  EXPECT_EQ(h.takeMessages(),
            (Messages{"nul.txt holds NUL bytes: read only; open it with -b to edit"}));
  EXPECT_EQ(h.lines(), (Lines{"a"}));
  command(h, "m crlf.txt");
  EXPECT_EQ(h.lines(), (Lines{"a", "c1", "c2"}));
  h.keys("^W");
  EXPECT_EQ(kurvo::test::readFile(h.dir().file("t.txt")), "a\nc1\nc2\n");
}

TEST(CommandLine, MergeOfAMissingFile) {
  EditorHarness h;
  h.startWith("a");
  command(h, "m nowhere.txt");
  EXPECT_EQ(h.takeMessages(), (Messages{"nowhere.txt cannot be opened"}));
  EXPECT_EQ(h.lines(), (Lines{"a"}));
}

}  // namespace

namespace {

TEST(CommandLine, ARenamedPartialBufferStaysPartialAndIsNotSaved) {
  EditorHarness h;
  h.write("big.txt", numbered(50) + "\n");
  h.start({{"big.txt", "-l10"}});
  ASSERT_TRUE(h.current()->openFlags & kurvo::OPEN_PARTIAL);
  // The buffer holds only part of big.txt. It has to stay partial under its new name, or saving
  // would write a cut-off copy as if it were the whole file.
  command(h, "rename copy.txt");
  EXPECT_TRUE(h.current()->openFlags & kurvo::OPEN_PARTIAL);
  h.keys("^W");
  EXPECT_EQ(h.takeMessages(), (Messages{"read only"}));
  EXPECT_FALSE(std::filesystem::exists(h.dir().path() + "/copy.txt"));
  h.answer("copy.txt has been changed. Save it?", false);
}

}  // namespace

namespace {

TEST(CommandLine, ConfigurationBufferIsAppliedByCfg) {
  EditorHarness h;
  h.writeProgramFile("kurvo.cfg", "right_margin 40\n");
  h.startWith("a");
  command(h, "cfg");
  EXPECT_EQ(kurvo::settingValue(&kurvo::Settings::right_margin), 40);
  EXPECT_EQ(h.lines(), (Lines{"right_margin 40"}));
  // The keys delete the "40" at the end of the line, type "50" and leave the line. The buffer is
  // not saved, so the second cfg must take the 50 from its text, not from the file.
  h.keys("#1^H^H" + typed("50") + "#2");
  command(h, "cfg");
  EXPECT_EQ(kurvo::settingValue(&kurvo::Settings::right_margin), 50);
  h.answer(h.programFile("kurvo.cfg") + " has been changed. Save it?", false);
}

}  // namespace

namespace {

// A command line given by a request (the Command Line Input dialog) is run
// as if typed: it joins the history, a generated "|" one does not stay.
TEST(CommandLine, RequestedCommandsJoinTheHistory) {
  EditorHarness h;
  h.startWith(numbered(50));
  command(h, "20");
  EXPECT_EQ(h.lineNumber(), 20);
  command(h, "30");
  EXPECT_EQ(history(), (std::vector<std::string>{"30", "20"}));
  // The history is "30", "20" at this point, so two steps back reach "20", and running it moves it
  // to the front.
  h.keys("^[#8#8^M");  // the older entry, as typed ones are reached
  EXPECT_EQ(h.lineNumber(), 20);
  command(h, "|4");
  EXPECT_EQ(h.lineNumber(), 4);
  EXPECT_EQ(history(), (std::vector<std::string>{"", "20", "30"}));
}

}  // namespace
