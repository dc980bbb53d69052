// Key notation, key names, the key map file, the key queue and the stack.
#include "text/keys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "text/key_input.h"

namespace {

using namespace kurvo;

// `cursor` starts null and moves to each new record, so the lines land in argument order between
// the two markers. The caller owns the list and has to free it.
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
  // The length is given because a view built from the bare literal would stop at its first zero.
  // The pair of zeros forms code 0, so `_b` is not read.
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
  // The first token becomes the entry's code and the second its sequence. Runs of blanks count as
  // one separator, and words after the second token are dropped.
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
  // The values repeat after 200 codes, so equal codes wait in the queue together and must not be
  // merged.
  for (int i = 0; i < 1000; ++i) input.putKey(static_cast<EditorKey>(0x5F00 + i % 200));
  for (int i = 0; i < 500; ++i) input.pushKey(static_cast<EditorKey>(i + 1));
  // Stack and queue are separate: these pops return the pushed codes in reverse while the 1000
  // queued ones stay untouched.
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
  // Taking the entry returns its own code and, as a side effect, pushes the sequence in order, so
  // its last code is the first one popped.
  EXPECT_EQ(input.getQueuedKey(), KEY_MAP_OFF);
  EXPECT_EQ(input.popKey(), ctrlKey('W'));
  EXPECT_EQ(input.popKey(), KEY_MAP_ON);
  input.pushKey(KEY_DOWN);
  input.abandonPushed();
  EXPECT_TRUE(input.stackEmpty());
}

// waitKey on a thread of its own, so that a wait that never ends fails the
// test instead of hanging it: the thread is then left behind, blocked, with
// the input it waits on.
struct WaitAside {
  std::shared_ptr<KeyInput> input = std::make_shared<KeyInput>();
  std::future<EditorKey> result;

  void start(std::function<bool()> interrupted,
             std::function<void(const KeyInput::BlockState&)> beforeBlock) {
    // The lambda holds its own reference to the input and copies of both callbacks, since the
    // detached thread may outlive the test.
    std::packaged_task<EditorKey()> task(
        [in = input, interrupted, beforeBlock] { return in->waitKey(interrupted, beforeBlock); });
    // The future has to be taken before the task is moved into the thread. Unlike one from
    // std::async, it does not block when destroyed.
    result = task.get_future();
    std::thread(std::move(task)).detach();
  }
  bool ended() { return result.wait_for(std::chrono::seconds(5)) == std::future_status::ready; }
};

// The code arrives once waitKey is about to block: it blocked once and was
// woken, not polling.
TEST(KeyInputTest, WaitKeyWakesWhenACodeArrives) {
  WaitAside wait;
  auto blocks = std::make_shared<std::atomic<int>>(0);
  auto aboutToBlock = std::make_shared<std::promise<void>>();
  std::future<void> blocking = aboutToBlock->get_future();
  wait.start(nullptr, [blocks, aboutToBlock](const KeyInput::BlockState& s) {
    // A second `set_value` on the same promise would throw, so only the first block signals.
    if ((*blocks)++ == 0) aboutToBlock->set_value();
    EXPECT_EQ(s.serial, 0u);
  });
  ASSERT_EQ(blocking.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  // The signal is sent just before the block, so this code may land in the gap between them; it
  // must end the wait there too.
  wait.input->putKey(KEY_UP);
  ASSERT_TRUE(wait.ended()) << "the code did not wake waitKey";
  EXPECT_EQ(wait.result.get(), KEY_UP);
  EXPECT_EQ(*blocks, 1);
}

TEST(KeyInputTest, AnInterruptionEndsTheWait) {
  WaitAside wait;
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto aboutToBlock = std::make_shared<std::promise<void>>();
  std::future<void> blocking = aboutToBlock->get_future();
  auto blocks = std::make_shared<std::atomic<int>>(0);
  wait.start([stop] { return stop->load(); },
             [blocks, aboutToBlock](const KeyInput::BlockState&) {
               if ((*blocks)++ == 0) aboutToBlock->set_value();
             });
  ASSERT_EQ(blocking.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  *stop = true;
  // The flag is set before the wake, so that a woken wait asking `interrupted` again finds it
  // true.
  wait.input->wake();
  ASSERT_TRUE(wait.ended()) << "wake did not end the wait";
  EXPECT_EQ(wait.result.get(), KEY_NONE);
}

}  // namespace
