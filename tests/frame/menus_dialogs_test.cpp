// The editor frame's menus and their enabling, the dialogs' models and the
// configuration notebook, without a window.
#include <gtest/gtest.h>

#include <set>

#include "frame/dialogs.h"
#include "frame/editor_colours.h"
#include "frame/menus.h"
#include "frame/notebook.h"
#include "support/editor_harness.h"
#include "text/linelist.h"

namespace kurvo {
namespace {

// The table is checked as a whole, where a repeated identifier fails to enter the set and 76 less
// 2 leaves 74 distinct ones, and then by samples that pin the action and key code of single rows.
TEST(MenuCommandTest, EveryIdentifierHasOneRow) {
  std::set<int> ids;
  for (const MenuCommand& c : menuCommands()) EXPECT_TRUE(ids.insert(c.id).second) << c.id;
  // 258 to 333 without 315 and the plot window's 321.
  EXPECT_EQ(size_t(333 - 258 + 1 - 2), ids.size());
  struct Case {
    int id;
    MenuAction action;
    const char* code;
  };
  const Case cases[] = {
      {258, MenuAction::EDITOR_COMMAND, "^Q"}, {277, MenuAction::EDITOR_COMMAND, "^?"},
      {301, MenuAction::EDITOR_COMMAND, "^^"}, {303, MenuAction::QUEUE_KEY, "&M"},
      {309, MenuAction::PASTE, "&A"},          {311, MenuAction::EDITOR_COMMAND, "$:"},
      {313, MenuAction::QUEUE_KEY, "%F"},      {318, MenuAction::TO_PLOT_WINDOW, nullptr},
      {322, MenuAction::NOTHING, nullptr},     {330, MenuAction::EDITOR_COMMAND, "$\\"},
      {332, MenuAction::EDITOR_COMMAND, "$^"}, {320, MenuAction::GOTO_LINE_DIALOG, nullptr},
  };
  for (const Case& c : cases) {
    const MenuCommand* row = findMenuCommand(c.id);
    ASSERT_NE(nullptr, row) << c.id;
    EXPECT_EQ(c.action, row->action) << c.id;
    // A null code marks a sample whose row is checked for its action alone. The others have their
    // key turned into the two-character notation, so a failure prints readable text such as ^Q.
    if (c.code) {
      EXPECT_EQ(c.code, keysToText({row->code})) << c.id;
    }
  }
  EXPECT_EQ(nullptr, findMenuCommand(315));
}

// Builds a snapshot whose one buffer, a.kvs, has the given flags while the rest keeps its
// defaults. The first buffer in the list is the current one, so these flags are the ones the menu
// items are judged by.
EditorSnapshot oneBuffer(uint8_t openFlags = 0, uint8_t bufferFlags = 0) {
  EditorSnapshot e;
  e.buffers.push_back({"a.kvs", openFlags, bufferFlags, 0});
  return e;
}

// Each listed item must be off for the plain snapshot and on for the rich one. The rich one sets
// its conditions all together, so a failure tells which item is wrong but not which field it
// depends on.
TEST(MenuEnablingTest, FileEditViewSearchGotoAndMacroItems) {
  EditorSnapshot plain = oneBuffer();
  EditorSnapshot rich = oneBuffer(OPEN_BINARY, BUFFER_PARSED);
  rich.buffers.push_back({"b.kvs", 0, 0, 0});
  rich.undoAvailable = rich.redoAvailable = rich.restoreAvailable = true;
  rich.searchString = "x";
  rich.placeMark = rich.bracketUnderCursor = rich.macroTaught = true;
  rich.repeatCount = 3;
  const int items[] = {ITEM_NEXT,
                       ITEM_PREV,
                       ITEM_OTHER,
                       ITEM_PRINT,
                       ITEM_EPS,
                       ITEM_UNDO,
                       ITEM_REDO,
                       ITEM_RESTORE_LINE,
                       ITEM_BINARY_REP,
                       ITEM_CHANGED_LINES,
                       ITEM_SEARCH_LINES,
                       ITEM_FIND_NEXT,
                       ITEM_GOTO_LAST_PLACE,
                       ITEM_MATCH_BRACKET,
                       ITEM_EXEC_MACRO,
                       ITEM_ZERO_MULTIPLIER};
  for (int id : items) {
    EXPECT_FALSE(menuItemEnabled(id, plain, false)) << id;
    EXPECT_TRUE(menuItemEnabled(id, rich, false)) << id;
  }
  // Stays off even in the rich snapshot and with the third argument true, the one that turns Paste
  // on in the mark test below.
  EXPECT_FALSE(menuItemEnabled(ITEM_HIDDEN_296, rich, true));
  EXPECT_TRUE(menuItemEnabled(258, plain, false));  // Quit
}

TEST(MenuEnablingTest, EditingNeedsAWritableBufferAndAnOrdinaryLine) {
  struct Case {
    const char* name;
    uint8_t openFlags;
    bool folded, readOnlyLine;
    bool editing, save;
  };
  // The two result columns part where only the line is restricted: a folded or read-only line
  // turns editing off but leaves Save, Save As and Replace on, while a read-only buffer turns off
  // both groups.
  const Case cases[] = {
      {"writable", 0, false, false, true, true},
      {"read_only_buffer", OPEN_READ_ONLY, false, false, false, false},
      {"folded_line", 0, true, false, false, true},
      {"read_only_line", 0, false, true, false, true},
  };
  const int editing[] = {273, 274, 275, 276, 277, 289, 290, 291, 292, 293, 294, 310};
  for (const Case& c : cases) {
    EditorSnapshot e = oneBuffer(c.openFlags);
    e.lineFolded = c.folded;
    e.lineReadOnly = c.readOnlyLine;
    for (int id : editing) EXPECT_EQ(c.editing, menuItemEnabled(id, e, false)) << c.name << id;
    for (int id : {ITEM_SAVE, ITEM_SAVE_AS, ITEM_REPLACE})
      EXPECT_EQ(c.save, menuItemEnabled(id, e, false)) << c.name << id;
  }
}

// The items follow the snapshots the editor publishes: the buffers Exec
// makes and the variable report are read only, and while the window shows a
// run's result over the source nothing is offered, since the key that ends
// the result would swallow the command and leave the rest of it, or its
// request, to the source buffer.
TEST(MenuEnablingTest, FollowTheEditorsBuffersAndWaits) {
  test::EditorHarness h;
  h.write("t.kvs", "int x;\nmain()\n{\n  x = 7;\n  printf(\"%d\", x);\n}\n");
  // y is not declared, so running this script ends in the error report that the last two steps
  // rely on.
  h.write("bad.kvs", "main()\n{\n  y = 2;\n}\n");
  h.start({{"t.kvs", ""}, {"bad.kvs", ""}});
  struct Step {
    const char* keys;  // else a request of `kind` with `text`
    RequestKind kind;
    const char* text;
    const char* current;
    bool commands;  // Find... and Next
    bool writable;  // Replace... and Save
  };
  // The steps run on one editor, each from the state the one before left, so their order matters.
  // ^G runs the script and leaves its result showing, when nothing is offered; &@ ends that wait
  // and the items return. In the last step &@ ends the error's report first, so that ^N is taken
  // as a command and moves on to ErrList.
  const Step steps[] = {
      {"", {}, nullptr, "t.kvs", true, true},
      {"^G", {}, nullptr, "t.kvs", false, false},  // "Done!" over "Output"
      {"&@", {}, nullptr, "t.kvs", true, true},
      {"^N", {}, nullptr, "Output", true, false},
      {nullptr, RequestKind::COMMAND_LINE, "view x", "data value(s) of x", true, false},
      {nullptr, RequestKind::GO_TO_BUFFER, "bad.kvs", "bad.kvs", true, true},
      {"^G", {}, nullptr, "bad.kvs", false, false},  // the error's report
      {"&@^N", {}, nullptr, "ErrList", true, false},
  };
  for (const Step& step : steps) {
    if (step.keys)
      h.keys(step.keys);
    else
      h.request({step.kind, {}, step.text});
    std::shared_ptr<const EditorSnapshot> e = editorSnapshot();
    std::string at = std::string(step.keys ? step.keys : step.text) + " in " + step.current;
    ASSERT_EQ(std::string(h.current()->name), step.current) << at;
    ASSERT_FALSE(e->buffers.empty()) << at;
    EXPECT_EQ(e->buffers.front().name, step.current) << at;
    EXPECT_EQ(menuItemEnabled(267, *e, false), step.commands) << at;
    EXPECT_EQ(menuItemEnabled(ITEM_NEXT, *e, false), step.commands) << at;
    EXPECT_EQ(menuItemEnabled(ITEM_REPLACE, *e, false), step.writable) << at;
    EXPECT_EQ(menuItemEnabled(ITEM_SAVE, *e, false), step.writable) << at;
  }
  h.takeMessages();
}

TEST(MenuEnablingTest, MarkItemsFollowTheRegionKind) {
  // Mark Line(s), Mark Rect, Unmark/Move/Copy/Delete/Copy to Clipboard, a rectangle item.
  const int probes[] = {ITEM_MARK_LINES,
                        ITEM_MARK_RECT,
                        ITEM_UNMARK,
                        281,
                        282,
                        283,
                        ITEM_COPY_CLIPBOARD,
                        297,
                        302,
                        312,
                        313};
  struct Case {
    const char* name;
    bool buffer;
    uint8_t openFlags;
    int regionKind;
    const char* enabled;  // one letter per probe
  };
  // Read the letters against the probes: for a line region, ynyyyyynnnn turns off Mark Rect and
  // the last four probes, which need a rectangle. On a read-only buffer a rectangle gives the same
  // letters as no region at all, so even Unmark and Copy to Clipboard are off.
  const Case cases[] = {
      {"no_region", true, 0, 0, "yynnnnnnnnn"},
      {"lines", true, 0, 1, "ynyyyyynnnn"},
      {"rectangle", true, 0, 2, "nyyyyyyyyyy"},
      {"rectangle_read_only", true, OPEN_READ_ONLY, 2, "yynnnnnnnnn"},
      {"no_buffer", false, 0, 0, "nnnnnnnnnnn"},
  };
  for (const Case& c : cases) {
    EditorSnapshot e = c.buffer ? oneBuffer(c.openFlags) : EditorSnapshot{};
    e.regionKind = c.regionKind;
    for (size_t i = 0; i < std::size(probes); ++i)
      EXPECT_EQ(c.enabled[i] == 'y', menuItemEnabled(probes[i], e, false))
          << c.name << " " << probes[i];
    // Paste follows the third argument alone in all five cases, whatever the region, and even with
    // a read-only buffer or none.
    EXPECT_FALSE(menuItemEnabled(ITEM_PASTE, e, false));
    EXPECT_TRUE(menuItemEnabled(ITEM_PASTE, e, true));
  }
}

// --- Dialogs ---------------------------------------------------------------------

TEST(SearchDialogTest, AllFiveBoxesGiveOptions1FAndTheTextIsCut) {
  int all = 0;
  for (const SearchBox& b : searchBoxes()) all |= b.bit;
  EXPECT_EQ(0x1F, all);
  EXPECT_EQ(5u, searchBoxes().size());
  EditorSnapshot e;
  e.searchString = "old";
  e.searchOptions = 0x24;  // a bit no box shows is dropped
  SearchDialog d = openSearchDialog(e);
  EXPECT_EQ("old", d.searchText);
  EXPECT_EQ(0x04, d.options);
  d.searchText = std::string(100, 'x');
  d.replacement = "new";
  d.options = all;
  // The text is put into the dialog at full length, so the cut from 100 to 79 characters happens
  // while the request is built. The second argument decides between finding and replacing.
  EditorRequest find = searchRequest(d, false);
  EXPECT_EQ(RequestKind::FIND, find.kind);
  EXPECT_EQ(79u, find.search.searchString.size());
  EXPECT_EQ(0x1F, find.search.searchOptions);
  EditorRequest replace = searchRequest(d, true);
  EXPECT_EQ(RequestKind::REPLACE, replace.kind);
  EXPECT_EQ("new", replace.search.replaceString);
}

// The centre sits a quarter of the frame's height from one end, on the side away from the cursor:
// 100 + 800 / 4 is 300 for row 3, and 900 - 800 / 4 is 700 for row 30. With the ends swapped, row
// 3 gives 900 - 800 / 4, which is 700 but still the lower part of the screen.
TEST(ReplaceQuestionTest, StaysClearOfTheCursorAndAnswersByKey) {
  // A 40-row screen in a frame from 100 (bottom) to 900 (top).
  EXPECT_EQ(300, replaceDialogCentre(3, 1, 40, 100, 900));   // lower part
  EXPECT_EQ(700, replaceDialogCentre(30, 1, 40, 100, 900));  // upper part
  // Window systems whose rows run downwards give the same parts.
  EXPECT_EQ(700, replaceDialogCentre(3, 1, 40, 900, 100));
  const std::pair<char, int> keys[] = {{'y', REPLACE_YES},       {'N', REPLACE_NO},
                                       {'q', REPLACE_QUIT},      {'G', REPLACE_GO},
                                       {'u', REPLACE_UNDO_LAST}, {'x', 0}};
  for (auto [k, answer] : keys) EXPECT_EQ(answer, replaceAnswerKey(k)) << k;
  EXPECT_EQ(1, confirmationKey('Y'));
  EXPECT_EQ(2, confirmationKey('n'));
  EXPECT_EQ(0, confirmationKey('q'));
}

TEST(CommandDialogsTest, HistoryOtherFilesNumbersAndOpenOptions) {
  EditorSnapshot e = oneBuffer();
  e.buffers.push_back({"ErrList", 0, 0, 0});
  e.commandHistory = {"", "ls", "r x.kvs"};
  // The empty entry at the front of the history is left out of the list.
  EXPECT_EQ((std::vector<std::string>{"ls", "r x.kvs"}), commandHistoryList(e));
  EditorRequest cmd = commandLineRequest("ls -l");
  EXPECT_EQ(RequestKind::COMMAND_LINE, cmd.kind);
  EXPECT_EQ("ls -l", cmd.text);

  OtherFilesDialog other = openOtherFiles(e);
  EXPECT_EQ("a.kvs", other.entry);
  EXPECT_EQ((std::vector<std::string>{"a.kvs", "ErrList"}), other.names);
  EXPECT_EQ(RequestKind::GO_TO_BUFFER, otherFilesRequest("ErrList").kind);

  struct Case {
    const char* text;
    std::optional<int> value;
  };
  // Accepted are 1 to 2147483647, the largest 32-bit int, with blanks around the digits allowed.
  // An empty value means the text is refused; the last sample exceeds even 64 bits, so a
  // conversion that wrapped around would show.
  const Case numbers[] = {{"1", 1},           {" 42 ", 42}, {"2147483647", 2147483647},
                          {"2147483648", {}}, {"0", {}},    {"-3", {}},
                          {"12a", {}},        {"", {}},     {"99999999999999999999", {}}};
  for (const Case& c : numbers) EXPECT_EQ(c.value, enterNumberValue(c.text)) << c.text;
  EditorRequest mult = multiplierRequest(7);
  EXPECT_EQ(RequestKind::SET_MULTIPLIER, mult.kind);
  EXPECT_EQ(7, mult.number);
  // Goto Line: with the key map off, the command line gets the digits and Return.
  EXPECT_EQ("^]&C_1_2^M^\\", keysToText(goToLineRequestKeys(12).readOrder()));

  // When both flags are set the first wins: read-only gives -r and the binary option is not added.
  EXPECT_EQ("-r", openOptions(true, true));
  EXPECT_EQ("-r", openOptions(true, false));
  EXPECT_EQ("-b", openOptions(false, true));
  EXPECT_EQ("", openOptions(false, false));
}

// --- The notebook ---------------------------------------------------------------------

TEST(NotebookTest, FivePagesInOrderWithTheirDialogs) {
  auto pages = notebookPages();
  ASSERT_EQ(5u, pages.size());
  const char* tabs[] = {"Kurvo", "Marg", "Misc", "Colour", "Font"};
  const int dialogs[] = {14, 10, 8, 11, 12};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_STREQ(tabs[i], pages[i].tabText);
    EXPECT_EQ(dialogs[i], pages[i].dialog);
  }
  EXPECT_STREQ("Kurvo Settings", pages[0].statusText);
}

// Finds the first field with this label, page by page. The page and index it leaves behind also
// address the field's value in NotebookValues, which has the same shape. When null is returned,
// page is past the end and neither may be used.
const NotebookField* fieldNamed(const char* label, size_t& page, size_t& index) {
  auto pages = notebookPages();
  for (page = 0; page < pages.size(); ++page)
    for (index = 0; index < pages[page].fields.size(); ++index)
      if (std::string(label) == pages[page].fields[index].label) return &pages[page].fields[index];
  return nullptr;
}

TEST(NotebookTest, RangesRejectBadValuesAtBothEnds) {
  struct Case {
    const char* label;
    int min, max;
  };
  const Case ranges[] = {{"Left Margin", 0, 8096}, {"Right Margin", 16, 8096},
                         {"Indent", 0, 8096},      {"Tab Size", 0, 256},
                         {"Undo Limit", 0, 32781}, {"Ordinary", 0, 7},
                         {"Background", 0, 7},     {"Changed", 0, 7},
                         {"Command Line", 0, 7},   {"Cmd Line Background", 0, 7}};
  Settings s = defaultSettings();
  for (const Case& c : ranges) {
    size_t page, index;
    ASSERT_NE(nullptr, fieldNamed(c.label, page, index)) << c.label;
    for (int v : {c.min, c.max}) {
      NotebookValues values = loadNotebook(s);
      values[page][index].number = v;
      EXPECT_EQ("", checkNotebook(values)) << c.label << " " << v;
    }
    // One step past each end must be refused with the label and the range in the text: for Tab
    // Size both -1 and 257 give "Tab Size must be 0 to 256".
    for (int v : {c.min - 1, c.max + 1}) {
      NotebookValues values = loadNotebook(s);
      values[page][index].number = v;
      EXPECT_EQ(std::string(c.label) + " must be " + std::to_string(c.min) + " to " +
                    std::to_string(c.max),
                checkNotebook(values));
    }
  }
}

TEST(NotebookTest, StoresEveryControlIntoItsSetting) {
  Settings s = defaultSettings();
  s.commandAttribute = 0x71;  // blue on white
  NotebookValues values = loadNotebook(s);
  // These two are pointed at a new control by each fieldNamed call, so a value has to be set
  // before the next call. After the last call they stay on Size, which the case of a size that is
  // no number uses.
  size_t page, index;
  fieldNamed("Command Line", page, index);
  EXPECT_EQ(1, values[page][index].number);
  values[page][index].number = 4;  // red on white
  fieldNamed("Undo Limit", page, index);
  values[page][index].number = 32781;
  fieldNamed("Auto Wrap", page, index);
  values[page][index].number = 1;
  fieldNamed("Include Path", page, index);
  values[page][index].text = "/usr/include";
  fieldNamed("Size", page, index);
  values[page][index].text = "12";
  Settings stored = s;
  storeNotebook(values, stored);
  // 0x71 holds background 7 and text colour 1; the field sets the low digit alone, which gives
  // 0x74.
  EXPECT_EQ(0x74, stored.commandAttribute);
  // 32781 does not fit into 16 bits with a sign and becomes 32781 - 65536, which is -32755.
  EXPECT_EQ(int16_t(32781 - 65536), stored.undo_limit);  // negative: undo recording off
  EXPECT_EQ(1, stored.auto_wrap);
  EXPECT_EQ("/usr/include", stored.include_path);
  EXPECT_EQ(12, stored.font_size);
  // A size that is no number stores 0; nothing else changed.
  values[page][index].text = "big";
  storeNotebook(values, stored);
  EXPECT_EQ(0, stored.font_size);
  EXPECT_EQ(s.right_margin, stored.right_margin);

  EditorRequest r = notebookRequest(values);
  EXPECT_EQ(RequestKind::APPLY_SETTINGS, r.kind);
  Settings applied = s;
  // The request carries a function that changes the settings it is given, so it can be run here on
  // a fresh copy.
  r.change(applied);
  EXPECT_EQ("/usr/include", applied.include_path);
}

TEST(NotebookTest, FontListsAndColourNames) {
  std::vector<FontEntry> fonts = {{"Courier", 8}, {"Courier", 10}, {"Mono", 12}, {"Courier", 14}};
  // Only neighbouring repeats of a family are merged, so Courier appears again after Mono; the
  // sizes are gathered from all entries of the name, wherever they stand.
  EXPECT_EQ((std::vector<std::string>{"Courier", "Mono", "Courier"}), fontFamilies(fonts));
  EXPECT_EQ((std::vector<std::string>{"8", "10", "14"}), fontSizes(fonts, "Courier"));
  EXPECT_TRUE(fontSizes(fonts, "Fixed").empty());
  const char* names[] = {"Black", "Blue", "Green", "Cyan", "Red", "Pink", "Brown", "White"};
  ASSERT_EQ(8u, editorColours().size());
  for (int i = 0; i < 8; ++i) EXPECT_STREQ(names[i], editorColour(i).name);
  // 15 & 7 is 7, the index of White.
  EXPECT_EQ(0xFFFFFFu, editorColour(15).rgb);  // the low three bits
}

}  // namespace
}  // namespace kurvo
