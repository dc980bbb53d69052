// What the frame hands to the editor, read back from the key input as the
// editor thread reads it; the frames' placement in the settings.
#include "frame/delivery.h"

#include <gtest/gtest.h>

#include "plotwindow/frame_placement.h"
#include "script/errors.h"
#include "support/test_windows.h"
#include "text/key_input.h"
#include "text/settings.h"

namespace kurvo {
namespace {

// Every code waiting, in the order the editor reads them.
std::string readAll() {
  std::string text;
  // A key that tests false ends the loop. Codes on the stack are taken before the next queued key,
  // so a command of several codes, such as menu command 258, reads back in order as "^]^Q^\".
  while (EditorKey k = keyInput().getQueuedKey()) {
    text += keysToText({k});
    while (!keyInput().stackEmpty()) text += keysToText({keyInput().popKey()});
  }
  return text;
}

// Each call appends its name and a blank to one string, so a single comparison checks which calls
// came, how often and in what order.
class RecordingPlotWindow : public PlotWindowLink {
 public:
  void printPicture() override { calls += "print "; }
  void exportEps() override { calls += "eps "; }
  std::string calls;
};

// The key input, the installed plot window and userBreak outlive a test, so the fixture puts them
// back around each one.
class DeliveryTest : public testing::Test {
 protected:
  void SetUp() override {
    // Codes left over from an earlier test would otherwise turn up in the first readAll().
    keyInput().clear();
    windows::installPlotWindow(plot_);
  }
  void TearDown() override {
    windows::installPlotWindow(nullptr);
    keyInput().clear();
    // The test of the break key sets this flag, which would stay set for the tests after it.
    userBreak = false;
  }
  // The fixture keeps its own pointer so that a test can read the calls after delivery. GoogleTest
  // builds a new fixture for each test, so the record starts empty.
  std::shared_ptr<RecordingPlotWindow> plot_ = std::make_shared<RecordingPlotWindow>();
};

TEST_F(DeliveryTest, MenuCommandsRunWithTheKeyMapOffOrAreQueued) {
  struct Case {
    int id;
    bool delivered;
    const char* read;
  };
  const Case cases[] = {
      {258, true, "^]^Q^\\"}, {301, true, "^]^^^\\"}, {303, true, "&M"}, {313, true, "%F"},
      {260, false, ""},       {308, false, ""},       {322, false, ""},  {999, false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.delivered, deliverMenuCommand(c.id)) << c.id;
    // Reading also empties the input, so no case sees the codes of the one before. An id that is
    // not delivered must leave nothing behind.
    EXPECT_EQ(c.read, readAll()) << c.id;
  }
  // These two show up as calls on the installed plot window: 318 prints the picture and 333
  // exports it.
  EXPECT_TRUE(deliverMenuCommand(318));
  EXPECT_TRUE(deliverMenuCommand(333));
  EXPECT_EQ("print eps ", plot_->calls);
}

TEST_F(DeliveryTest, KeysAreQueuedAndBreakStopsWithoutAKey) {
  EXPECT_TRUE(deliverKey(translateKey({VirtualKey::NONE, 'a'})));
  EXPECT_TRUE(deliverKey(translateKey({VirtualKey::LEFT, 0, true})));
  EXPECT_EQ("_a#T", readAll());
  // Break counts as delivered although no code is queued: it sets userBreak instead.
  EXPECT_TRUE(deliverKey(translateKey({VirtualKey::BREAK})));
  EXPECT_EQ("", readAll());
  EXPECT_TRUE(userBreak);
  // A key release is refused, so the result is false, unlike for break, which is handled without a
  // code.
  KeyPress release{VirtualKey::NONE, 'a'};
  release.release = true;
  EXPECT_FALSE(deliverKey(translateKey(release)));
}

TEST_F(DeliveryTest, ScrollEventsWaitForTheEditor) {
  EXPECT_TRUE(frameScrollAccepted(false));
  // A true argument refuses the scroll event even while no key is waiting.
  EXPECT_FALSE(frameScrollAccepted(true));
  // One unread code is enough to refuse scrolling. Once readAll() has taken the "#2", scrolling is
  // accepted again.
  deliverKey(translateKey({VirtualKey::DOWN}));
  EXPECT_FALSE(frameScrollAccepted(false));
  EXPECT_EQ("#2", readAll());
  EXPECT_TRUE(frameScrollAccepted(false));
}

TEST_F(DeliveryTest, SequencesAndRequestsOfTheDialogs) {
  deliverSequence(KeySequence::insert("ab"));
  EXPECT_EQ("_a_b", readAll());
  EditorRequest open = openFilesRequest({"a.kvs", "b.kvs"}, true, true);
  EXPECT_EQ(RequestKind::OPEN_FILES, open.kind);
  EXPECT_EQ("-r", open.text);
  EXPECT_EQ(2u, open.paths.size());
  EXPECT_EQ(RequestKind::SAVE_AS, saveAsRequest("/tmp/x.kvs").kind);
  // The line end inside the pasted text must come through as it is, carriage return included.
  EXPECT_EQ("x\r\ny", pasteRequest("x\r\ny").text);
  EXPECT_EQ(RequestKind::COPY_REGION, copyRegionRequest().kind);
  OpenDialogState state;
  EXPECT_EQ("*.kvs", state.pattern);
  // The first path, with its directory, becomes the next pattern; the second one leaves no trace.
  rememberOpened(state, {"Plots/Decay.kvs", "b.kvs"});
  EXPECT_EQ("Plots/Decay.kvs", state.pattern);
}

TEST(FramePlacementTest, StoresWhatChangedOfANormalFrameOnly) {
  updateSettings([](Settings& s) {
    s.plot_x_pos = 10, s.plot_y_pos = 20, s.plot_width = 300, s.plot_height = 400;
  });
  // Set by hand so that the checks below can tell whether a call stored something, since storing
  // clears it.
  settingsUnchanged = true;
  EXPECT_FALSE(storeFramePlacement(FrameWindow::PLOT, {10, 20, 300, 400}, FrameState::NORMAL));
  EXPECT_TRUE(settingsUnchanged);
  // The placement differs from the stored one, yet it is refused: a maximised or minimised frame
  // must not overwrite the place of the normal one.
  EXPECT_FALSE(storeFramePlacement(FrameWindow::PLOT, {0, 0, 1, 1}, FrameState::MAXIMISED));
  EXPECT_FALSE(storeFramePlacement(FrameWindow::PLOT, {0, 0, 1, 1}, FrameState::MINIMISED));
  // Only y differs, 25 against 20, and that is enough to store.
  EXPECT_TRUE(storeFramePlacement(FrameWindow::PLOT, {10, 25, 300, 400}, FrameState::NORMAL));
  EXPECT_FALSE(settingsUnchanged);
  EXPECT_EQ(25, settingValue(&Settings::plot_y_pos));
  // The editor's frame has fields of its own: its height becomes 4 while the plot's stays 400.
  EXPECT_TRUE(storeFramePlacement(FrameWindow::EDITOR, {1, 2, 3, 4}, FrameState::NORMAL));
  EXPECT_EQ(4, settingValue(&Settings::edit_height));
  EXPECT_EQ(400, settingValue(&Settings::plot_height));
  settingsUnchanged = true;
}

// The plot frame beside the editor's on a screen of 1600 by 1200 pixels.
TEST(FramePlacementTest, ThePlotFrameGoesBesideTheEditorsOnTheScreen) {
  const FramePlacement screen{0, 0, 1600, 1200};
  struct Case {
    const char* what;
    FramePlacement editor, plot, expected;
  } cases[] = {
      {"room on the right", {0, 0, 450, 600}, {0, 0, 450, 600}, {450, 0, 450, 600}},
      {"room on the left only", {1000, 40, 500, 600}, {0, 0, 450, 600}, {550, 40, 450, 600}},
      {"room on neither side", {300, 0, 1000, 600}, {0, 0, 700, 600}, {900, 0, 700, 600}},
      {"wider than the screen", {0, 0, 450, 600}, {0, 0, 1700, 600}, {0, 0, 1700, 600}},
      {"too low for its height", {0, 900, 450, 600}, {0, 0, 450, 600}, {450, 600, 450, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The result takes its y from the editor's frame and its size from the plot's. On the right it
    // starts at 0 + 450 = 450; on the left at 1000 - 450 = 550, because 1500 + 450 passes 1600.
    // With room on neither side it ends at the screen's right edge, 1600 - 700 = 900, but x does
    // not go below 0. At y 900 a height of 600 would pass 1200, so y becomes 600.
    FramePlacement at = besideEditor(c.plot, c.editor, screen);
    EXPECT_EQ(at.x, c.expected.x);
    EXPECT_EQ(at.y, c.expected.y);
    EXPECT_EQ(at.width, c.expected.width);
    EXPECT_EQ(at.height, c.expected.height);
  }
}

// Without a configuration file both frames' places are 0,0: the plot frame
// goes beside the editor's.  A place of its own is kept.
TEST(FramePlacementTest, OnlyAPlaceOverTheEditorsMovesBesideIt) {
  const FramePlacement screen{0, 0, 1600, 1200}, editor{0, 0, 450, 600};
  struct Case {
    int editX, editY, plotX, plotY;
    std::optional<FramePlacement> editorFrame;
    int expectedX, expectedY;
  } cases[] = {
      {0, 0, 0, 0, editor, 450, 0},
      {0, 0, 700, 30, editor, 700, 30},
      {0, 0, 0, 0, std::nullopt, 0, 0},  // no editor frame known
  };
  Settings saved;
  // The settings are shared by the whole program, so they are copied here and put back after the
  // last case.
  updateSettings([&](Settings& s) { saved = s; });
  for (const Case& c : cases) {
    updateSettings([&](Settings& s) {
      s.edit_x_pos = int16_t(c.editX), s.edit_y_pos = int16_t(c.editY);
      s.plot_x_pos = int16_t(c.plotX), s.plot_y_pos = int16_t(c.plotY);
      s.plot_width = 450, s.plot_height = 600;
    });
    // The first and last case have the same settings. With an editor frame the plot moves to 0 +
    // 450; without one there is nothing to go beside and it stays at 0.
    FramePlacement at = plotFramePlacement(c.editorFrame, screen);
    EXPECT_EQ(at.x, c.expectedX) << c.plotX << "," << c.plotY;
    EXPECT_EQ(at.y, c.expectedY) << c.plotX << "," << c.plotY;
    EXPECT_EQ(at.width, 450);
  }
  updateSettings([&](Settings& s) { s = saved; });
}

TEST(FramePlacementTest, MinimisingAndRestoringCarryOverMaximisingDoesNot) {
  using F = FrameState;
  // The first argument is the state one frame has just taken, the second the state the other is
  // in. The result is the state the other must take, or nullopt to leave it alone. Restoring
  // therefore acts only on a minimised frame.
  EXPECT_EQ(F::MINIMISED, followingFrameState(F::MINIMISED, F::NORMAL));
  EXPECT_EQ(F::MINIMISED, followingFrameState(F::MINIMISED, F::MAXIMISED));
  EXPECT_EQ(std::nullopt, followingFrameState(F::MINIMISED, F::MINIMISED));
  EXPECT_EQ(F::NORMAL, followingFrameState(F::NORMAL, F::MINIMISED));
  EXPECT_EQ(std::nullopt, followingFrameState(F::NORMAL, F::NORMAL));
  EXPECT_EQ(std::nullopt, followingFrameState(F::MAXIMISED, F::NORMAL));
}

}  // namespace
}  // namespace kurvo
