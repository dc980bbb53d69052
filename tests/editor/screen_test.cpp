// The screen grid, the drawing of windows and lines, the status line.
#include "editor/screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/display.h"
#include "editor/state.h"
#include "support/editor_harness.h"

namespace {

using namespace kurvo;
using kurvo::test::EditorHarness;

TEST(ScreenGrid, DrawingIsClampedAndChangesAreCounted) {
  ScreenGrid grid;
  grid.resize(20, 3);
  grid.image(true);
  uint64_t before = grid.generation();
  grid.drawText(18, 2, 0x07, "abcdef");  // runs off the right edge
  grid.drawText(-2, 1, 0x07, "xyz12");   // and off the left
  grid.drawText(1, 9, 0x07, "nowhere");  // below the grid
  EXPECT_EQ(grid.rowText(2).substr(17), "abc");
  EXPECT_EQ(grid.rowText(1).substr(0, 3), "12 ");
  GridImage image = grid.image(true);
  EXPECT_GT(image.generation, before);
  ASSERT_EQ(image.changes.size(), 2u);
  EXPECT_EQ(image.changes[0].row, 1);
  EXPECT_EQ(image.changes[0].last, 2);
  EXPECT_EQ(image.changes[1].first, 18);
  uint64_t drawn = grid.generation();
  grid.drawText(18, 2, 0x07, "abc");  // the same again: nothing changes
  EXPECT_EQ(grid.generation(), drawn);
  EXPECT_TRUE(grid.image(true).changes.empty());
}

TEST(ScreenGrid, TheListenerIsToldOncePerChange) {
  ScreenGrid grid;
  grid.resize(20, 3);
  std::vector<uint64_t> told;
  grid.setListener([&](uint64_t g) { told.push_back(g); });
  grid.notify();
  ASSERT_EQ(told.size(), 1u);
  grid.notify();  // nothing new
  EXPECT_EQ(told.size(), 1u);
  // While busy, the draws tell the listener at most every 50 ms: however
  // long the thousand draws took, no more often than that.
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000; ++i) grid.drawText(1, 1, 0x07, std::to_string(i));
  auto busy = std::chrono::steady_clock::now() - start;
  size_t duringDraws = told.size() - 1;
  EXPECT_LE(duringDraws, size_t(busy / std::chrono::milliseconds(50)) + 1);
  grid.notify();
  EXPECT_EQ(told.back(), grid.generation());
  size_t afterDraws = told.size();
  grid.notify();  // nothing new
  EXPECT_EQ(told.size(), afterDraws);
  for (size_t i = 1; i < told.size(); ++i) EXPECT_GT(told[i], told[i - 1]);
}

TEST(ScreenGrid, TheCursorBlinksOnlyWhenEnabled) {
  ScreenGrid grid;
  grid.resize(20, 3);
  grid.blinkTick();
  EXPECT_TRUE(grid.cursor().shown);
  grid.enableCursor(false);
  EXPECT_FALSE(grid.cursor().shown);
  grid.blinkTick();
  EXPECT_FALSE(grid.cursor().shown);
}

TEST(StatusLine, WideAndNarrowScreens) {
  {
    EditorHarness h(80, 10);
    h.startWith("abc");
    std::string wide =
        "t.txt" + std::string(42, ' ') + " Line 1     Col 0   Rep" + std::string(9, ' ');
    EXPECT_EQ(wide.size(), 79u);
    EXPECT_EQ(h.statusLine(), wide + " ");
    h.keys("#0#5");
    EXPECT_EQ(h.statusLine().substr(66), " Ins     Fast ");
  }
  EditorHarness h(60, 10);
  h.write("r.txt", "abc\n");
  h.start({{"r.txt", "-r"}});
  EXPECT_EQ(h.statusLine(), "r.txt - read only" + std::string(25, ' ') + " L 1     C 0   R  ");
}

// A path too long for the status line gives up its start, never the file's
// name or the marks after it.
TEST(StatusLine, ALongPathKeepsTheNameAndTheMarks) {
  EditorHarness h(60, 10);
  const std::string path = "a_very_long_directory_name/another_long_directory/script.kvs";
  std::filesystem::create_directories(
      h.dir().file("a_very_long_directory_name/another_long_directory"));
  h.write(path, "abc\n");
  h.start({{path, "-r"}});
  EXPECT_EQ(h.statusLine(), "..._long_directory/script.kvs - read only  L 1     C 0   R  ");
}

// drawWindow on a buffer of its own, with the editor's colours.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setScreenArea(20, 4);
    Message m;
    file_.hScroll = 0;
    lines_ = newBuffer(m);
    freeText(lines_->next->text);
    lines_->next->text = allocText("abcdefgh");
    file_.lines = lines_;
    file_.endNumber = 3;
  }
  void TearDown() override { freeLines(lines_); }
  void draw() {
    Message m;
    drawWindow(m, lines_->next, &file_, 1, editorState.textColumns, 1, 1);
  }
  uint8_t attributeAt(int column) { return screen().cellAt(column, 1).attribute; }

  FileRecord file_{};
  LineRecord* lines_ = nullptr;
};

TEST_F(WindowTest, ALineExactlyHScrollLongIsAnEmptyRow) {
  file_.hScroll = 8;
  draw();
  EXPECT_EQ(screen().rowText(1), std::string(20, ' '));
  file_.hScroll = 3;
  draw();
  EXPECT_EQ(screen().rowText(1), "defgh" + std::string(15, ' '));
}

TEST_F(WindowTest, RectangleAndBreakpointHighlighting) {
  uint8_t plain = ordinaryAttribute();
  uint8_t inverse = inverseAttribute(plain);
  lines_->next->mark = MARK_RECT;
  file_.rectLeft = 2;
  file_.rectRight = 4;
  draw();
  EXPECT_EQ(attributeAt(2), plain);
  EXPECT_EQ(attributeAt(3), inverse);
  EXPECT_EQ(attributeAt(5), inverse);
  EXPECT_EQ(attributeAt(6), plain);
  file_.hScroll = 6;  // the rectangle lies left of the window: nothing
  draw();
  for (int c = 1; c <= 20; ++c) EXPECT_EQ(attributeAt(c), plain) << c;
  // A breakpoint line without a rectangle: the first column inverse.
  file_.hScroll = 0;
  file_.rectLeft = file_.rectRight = 0;
  lines_->next->mark = MARK_BREAKPOINT;
  draw();
  EXPECT_EQ(attributeAt(1), inverse);
  EXPECT_EQ(attributeAt(2), plain);
}

TEST_F(WindowTest, TooFewLinesAndNoList) {
  Message m;
  EXPECT_NE(drawWindow(m, lines_->next, &file_, 4, editorState.textColumns, 1, 1), 0);
  EXPECT_EQ(m, "not enough items in list");
  EXPECT_NE(drawWindow(m, nullptr, &file_, 4, editorState.textColumns, 1, 1), 0);
  EXPECT_EQ(m, "no list loaded");
}

}  // namespace
