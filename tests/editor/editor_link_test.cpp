// What the editor does for the plot window: menu commands and typed text
// through the key input, and the windows told of each snapshot and the end.
#include "editor/editor_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/editor_harness.h"

namespace {

using kurvo::KeyInputEditorLink;
using kurvo::test::EditorHarness;
using Lines = std::vector<std::string>;

TEST(EditorLink, MenuCommandsAndTextReachTheEditorInOrder) {
  EditorHarness h;
  h.startWith("abc\ndef");
  h.keys("#0");  // insert mode
  KeyInputEditorLink link;
  link.insertText("xy");
  link.postMenuCommand(kurvo::KEY_END);
  link.insertText("!");
  link.postMenuCommand(kurvo::KEY_DOWN);
  link.insertText("");  // nothing to type
  h.keys("&@");         // after everything above
  EXPECT_EQ(h.lines(), (Lines{"xyabc!", "def"}));
  EXPECT_EQ(h.lineNumber(), 2);
}

TEST(EditorLink, MenuCodesRunWithTheKeyMapOffAndTurnItBackOn) {
  // Read order: map off (queued), the command, then map on beneath it.
  EXPECT_EQ(kurvo::menuCommandCodes(kurvo::KEY_END),
            (kurvo::KeyCodes{kurvo::KEY_MAP_ON, kurvo::KEY_END}));
  EXPECT_EQ(kurvo::insertTextCodes("ab"),
            (kurvo::KeyCodes{kurvo::KEY_MAP_ON, kurvo::charKey('b'), kurvo::charKey('a')}));
}

TEST(EditorLink, TheWindowsHearOfEachSnapshotAndOfTheEnd) {
  EditorHarness h;
  h.startWith("abc");
  int before = h.snapshotsTold();
  h.keys("#2");
  // The news follows the snapshot itself, which the harness waited for.
  for (int i = 0; i < 5000 && h.snapshotsTold() <= before; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_GT(h.snapshotsTold(), before);
  EXPECT_EQ(h.finishTold(), 0);
  h.finish();
  EXPECT_EQ(h.finishTold(), 1);
}

}  // namespace
