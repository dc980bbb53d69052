// Reading keys in the editor: the command multiplier, macros, the key map,
// Fast mode and the stop request.
#include "editor/key_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "editor/state.h"
#include "support/editor_harness.h"
#include "support/waiting.h"
#include "text/config.h"
#include "text/key_input.h"
#include "text/settings.h"

namespace {

using kurvo::Settings;
using kurvo::test::EditorHarness;
using kurvo::test::typed;
using Lines = std::vector<std::string>;
using Messages = std::vector<std::string>;

std::string repeated(const std::string& keys, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += keys;
  return all;
}

TEST(Multiplier, DigitsBuildTheCountShownOnTheStatusLine) {
  EditorHarness h;
  h.startWith(std::string(49, '\n'));
  h.keysUntilWaiting("%3");
  EXPECT_EQ(h.statusLine().substr(0, 9), "repeat 3 ");
  h.keysUntilWaiting("%5");
  EXPECT_EQ(h.statusLine().substr(0, 10), "repeat 35 ");
  h.keys("#2");
  EXPECT_EQ(h.lineNumber(), 36);
  EXPECT_EQ(kurvo::editorState.repeatCount, 0);
}

TEST(Multiplier, SaturatesAndIsZeroedByAltZ) {
  EditorHarness h;
  h.startWith("a");
  h.keysUntilWaiting(repeated("%9", 12));
  EXPECT_EQ(kurvo::editorState.repeatCount, 2147483647);
  h.keys("%Z");
  EXPECT_EQ(kurvo::editorState.repeatCount, 0);
  h.keys("#0%4%2&G");  // &G types the multiplier and zeroes it
  EXPECT_EQ(h.text(), "42a");
}

TEST(Macro, TaughtBoundToAFunctionKeyAndReplayed) {
  EditorHarness h;
  h.startWith("one\ntwo\nthree");
  h.keys("%T#7_>#2%T$2");
  EXPECT_EQ(h.prompts(),
            (Messages{"Define Macro - limit 128 char", "Hit func key to bind else any other key"}));
  EXPECT_EQ(kurvo::macroSlot(1),
            (kurvo::KeyCodes{kurvo::KEY_HOME, kurvo::charKey('>'), kurvo::KEY_DOWN}));
  EXPECT_FALSE(kurvo::settingsUnchanged);
  h.keys("$2");
  EXPECT_EQ(h.lines(), (Lines{">ne", ">wo", "three"}));
  h.keys("%E");  // the last macro, once more
  EXPECT_EQ(h.lines(), (Lines{">ne", ">wo", ">hree"}));
}

// The keys that answer a command's prompt are part of the macro.
TEST(Macro, KeepsTheKeysThatAnswerAPrompt) {
  EditorHarness h;
  h.startWith("ab\ncd\nef");
  h.keys("#0%T#7%X_a#2%T_z");  // Home, a control character, Down
  h.keys("%E");
  EXPECT_EQ(h.lines(), (Lines{"\001ab", "\001czd", "ef"}));
}

TEST(Macro, ReplayedByTheMultiplier) {
  EditorHarness h;
  h.startWith("a\nb\nc\nd\ne");
  h.keys("#0%T#7_x#2%T_z");  // not bound: the key is typed as usual
  EXPECT_EQ(h.lines(), (Lines{"xa", "bz", "c", "d", "e"}));
  h.keys("%3%E");
  EXPECT_EQ(h.lines(), (Lines{"xa", "xbz", "xc", "xd", "e"}));
}

// A replay leaves a redraw owed; the command line its last key opens settles
// it and goes on reading keys.
TEST(Macro, ReplayEndingInTheCommandLine) {
  EditorHarness h;
  std::string text;
  for (int i = 1; i <= 60; ++i) text += std::to_string(i) + (i < 60 ? "\n" : "");
  h.startWith(text);
  h.keys("%T#3^[%T$4^[");  // PageDown, Esc; bound to F4; the command line left
  EXPECT_EQ(kurvo::macroSlot(3), (kurvo::KeyCodes{kurvo::KEY_PAGE_DOWN, kurvo::KEY_ESC}));
  h.keys("$4" + typed("7") + "^M");
  EXPECT_EQ(h.lineNumber(), 7);
  EXPECT_EQ(h.screenRow(h.row()).substr(0, 2), "7 ");  // drawn where the cursor is
}

TEST(Macro, The129thKeyEndsTeaching) {
  EditorHarness h;
  h.startWith("");
  h.keys("#0%T" + repeated("_y", 129) + "$3");
  EXPECT_EQ(h.takeMessages(),
            (Messages{"Max macro length - Hit func key to bind else any other key"}));
  EXPECT_EQ(kurvo::macroSlot(2).size(), 128u);
  EXPECT_EQ(h.text(), std::string(128, 'y'));
}

TEST(Macro, ASlotThatExpandsItselfStops) {
  EditorHarness h;
  h.startWith("abc");
  kurvo::setMacroSlot(0, {kurvo::KEY_FIRST_FUNCTION});  // F1 replays F1
  h.keys("$1" + typed("Z"));
  EXPECT_EQ(h.text(), "Zbc");
}

// A text from the windows types inserting; when its keys are abandoned (a
// macro that expands itself), typing goes by the user's mode again.
TEST(Macro, AbandonedKeysEndAWindowsInsertingText) {
  EditorHarness h;
  h.startWith("abc");
  kurvo::setMacroSlot(0, {kurvo::KEY_FIRST_FUNCTION});  // F1 replays F1
  kurvo::putSequence(kurvo::KEY_INSERT_HOLD,
                     {kurvo::KEY_INSERT_RELEASE, kurvo::KEY_FIRST_FUNCTION});
  h.keys(typed("Z"));
  EXPECT_EQ(h.text(), "Zbc");  // replace mode, the start mode
}

TEST(StopRequest, AbandonsReplayedKeys) {
  EditorHarness h;
  h.startWith("a\nb");
  h.putKeys(repeated("%9", 9) + "^`");
  ASSERT_TRUE(kurvo::test::waitFor([] { return !kurvo::inputPending(); }));
  kurvo::requestStop();
  h.keys(typed("q"));
  EXPECT_EQ(kurvo::editorState.repeatCount, 0);
  EXPECT_FALSE(kurvo::editorState.replaying);
}

// editkey.map: each line holds the result code, then the sequence.
const char* const kMap =
    "^W ^K_W\n"
    "bad line without a sequence\n"
    "%Y ^K_Y\n"
    "^\\ ^K^M\n";

struct MapCase {
  const char* name;
  int exclusive;
  std::string keys;
  Lines lines;
};

TEST(KeyMap, TheSwitchEntryAndExclusiveMaps) {
  const MapCase cases[] = {
      // Inactive: only the last entry applies; ^K then W is a split and a W.
      {"inactive map", 0, "#0^K_W", {"W", "abc"}},
      {"switched on", 0, "^K^M#2^X^K_Y", {"abc"}},
      {"unmatched keys pass", 0, "^K^M#0_x", {"xabc"}},
      {"exclusive drops them", 1, "^K^M#0_x", {"abc"}},
      {"exclusive keeps internal events", 1, "^K^M#0&@", {"abc"}},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditorHarness h;
    h.writeProgramFile("editkey.map", kMap);
    h.write("kurvo.cfg", "key_map 1\nexclusive_map " + std::to_string(c.exclusive) + "\n");
    h.startWith("abc");
    h.keys(c.keys);
    EXPECT_EQ(h.lines(), c.lines);
  }
}

TEST(KeyMap, APartialMatchShowsItsCodesAndIsDeliveredInFull) {
  EditorHarness h;
  h.writeProgramFile("editkey.map", kMap);
  h.write("kurvo.cfg", "key_map 1\n");
  h.startWith("abc");
  h.keysUntilWaiting("^K^M^K");
  EXPECT_EQ(h.statusLine().substr(0, 10), "matches ^K");
  h.keys("_Q");  // no entry: ^K (split) and Q, in order
  EXPECT_EQ(h.lines(), (Lines{"Q", "abc"}));
  EXPECT_NE(h.statusLine().find(" Map"), std::string::npos);
}

TEST(KeyMap, TheMappedSequenceGivesItsCommand) {
  EditorHarness h;
  h.writeProgramFile("editkey.map", kMap);
  h.write("kurvo.cfg", "key_map 1\n");
  h.startWith("abc");
  h.keys("^K^M" + typed("X") + "^K_W");
  EXPECT_EQ(kurvo::test::readFile(h.dir().file("t.txt")), "Xbc\n");
}

TEST(FastMode, ExchangesThePlainAndTheCtrlKeys) {
  EditorHarness h;
  h.startWith(std::string(20, '\n'));
  h.keys("#5#2");
  EXPECT_EQ(h.lineNumber(), 6);  // Down is Ctrl+Down: 5 lines
  EXPECT_NE(h.statusLine().find(" Fast"), std::string::npos);
  h.keys("#u#2");
  EXPECT_EQ(h.lineNumber(), 7);
  EXPECT_EQ(h.statusLine().find(" Fast"), std::string::npos);
}

}  // namespace
