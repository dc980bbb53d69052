// Key notation, key names, the key map file, the key queue and the stack.
#include "text/keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "text/key_input.h"

namespace {

using namespace kurvo;

LineRecord* bufferOf(std::initializer_list<const char*> lines) {
  Message m;
  LineRecord* head = nullptr;
  LineRecord* cursor = nullptr;
  insertLine(cursor, head, kTopMarker, m, true);
  for (const char* l : lines) insertLine(cursor, head, l, m, true);
  insertLine(cursor, head, kEndMarker, m, true);
  return head;
}

TEST(KeyNotation, TwoCharactersPerCode) {
  EXPECT_EQ(textToKeys("^W#2"), (KeyCodes{ctrlKey('W'), KEY_DOWN}));
  EXPECT_EQ(textToKeys("_a_"), (KeyCodes{charKey('a'), keyCode('_', '\0')}));  // odd: low byte 0
  EXPECT_EQ(textToKeys(std::string_view("_a\0\0_b", 6)), (KeyCodes{charKey('a')}));  // 0 ends it
  EXPECT_EQ(textToKeys(""), KeyCodes{});
  EXPECT_EQ(keysToText({KEY_HOME, charKey('x'), KEY_LAST_FUNCTION}), "#7_x$`");
}

TEST(KeyNotation, Names) {
  struct Case {
    const char* codes;
    const char* names;
  } cases[] = {
      {"_a_ _~", "a   ~ "},
      {"^?^M^H^I^[^!^A^_", "CtrlBack Return Backspace Tab Esc ShiftTab CtrlA Ctrl_ "},
      {"%0%Z", "Alt0 AltZ "},
      {"$1$<$=$H$I$T$U$`", "F1 F12 ShiftF1 ShiftF12 CtrlF1 CtrlF12 AltF1 AltF12 "},
      {"#.#4#5#N#Y#n#y", "Delete left KeypadCenter CtrlDel CtrlPgup AltDel AltPgUp "},
      {"#U#u&A", ""},  // no names: skipped
  };
  for (const Case& c : cases) EXPECT_EQ(keyNames(textToKeys(c.codes)), c.names) << c.codes;
}

TEST(KeyMapFile, LinesWithTwoTokensBecomeEntries) {
  LineRecord* buffer = bufferOf({"^W ^K_W", "", "   only-one", "%Y   ^K_Y  trailing words"});
  KeyMap map = parseKeyMap(buffer);
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map[0].result, ctrlKey('W'));
  EXPECT_EQ(map[0].sequence, (KeyCodes{ctrlKey('K'), charKey('W')}));
  EXPECT_EQ(map[1].result, altKey('Y'));
  // The markers themselves are never entries.
  EXPECT_EQ(mapToKeys(map, {ctrlKey('W'), KEY_DOWN}),
            (KeyCodes{ctrlKey('K'), charKey('W'), KEY_DOWN}));
  freeLines(buffer);
}

TEST(KeyInputTest, NothingIsLostWhenManyCodesWait) {
  KeyInput input;
  for (int i = 0; i < 1000; ++i) input.putKey(static_cast<EditorKey>(0x5F00 + i % 200));
  for (int i = 0; i < 500; ++i) input.pushKey(static_cast<EditorKey>(i + 1));
  for (int i = 500; i > 0; --i) EXPECT_EQ(input.popKey(), static_cast<EditorKey>(i));
  EXPECT_EQ(input.popKey(), KEY_NONE);
  EXPECT_TRUE(input.stackFoundEmpty());
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(input.getQueuedKey(), static_cast<EditorKey>(0x5F00 + i % 200));
  EXPECT_EQ(input.getQueuedKey(), KEY_NONE);
}

TEST(KeyInputTest, ASequenceIsPushedWhenItsEntryIsTaken) {
  KeyInput input;
  input.putSequence(KEY_MAP_OFF, {KEY_MAP_ON, ctrlKey('W')});
  EXPECT_EQ(input.getQueuedKey(), KEY_MAP_OFF);
  EXPECT_EQ(input.popKey(), ctrlKey('W'));
  EXPECT_EQ(input.popKey(), KEY_MAP_ON);
  input.pushKey(KEY_DOWN);
  input.abandonPushed();
  EXPECT_TRUE(input.stackEmpty());
}

TEST(KeyInputTest, WaitKeyWakesWhenACodeArrives) {
  KeyInput input;
  int blocks = 0;
  std::thread putter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    input.putKey(KEY_UP);
  });
  auto start = std::chrono::steady_clock::now();
  EditorKey code = input.waitKey(nullptr, [&](const KeyInput::BlockState& s) {
    ++blocks;
    EXPECT_EQ(s.serial, 0u);
  });
  putter.join();
  EXPECT_EQ(code, KEY_UP);
  EXPECT_EQ(blocks, 1);  // it blocked once, and was woken, not polling
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(KeyInputTest, AnInterruptionEndsTheWait) {
  KeyInput input;
  std::atomic<bool> stop{false};
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop = true;
    input.wake();
  });
  EXPECT_EQ(input.waitKey([&] { return stop.load(); }, nullptr), KEY_NONE);
  stopper.join();
}

}  // namespace
