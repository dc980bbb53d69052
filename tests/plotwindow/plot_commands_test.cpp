// The plot window's own commands: where each goes, Reset, help topics.
#include "plotwindow/plot_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "graphics/pages.h"
#include "graphics/state.h"
#include "graphics/window_state.h"
#include "plot/helpfile.h"
#include "script/runner.h"
#include "view_fixture.h"

namespace kurvo {
namespace {

using test::ViewTest;

// Beyond the routes, the last four checks cover what goes with a command: the help topic its id
// stands for, and whether the editor takes the focus once it is done, which holds for 610 but not
// for the keyword id 1000.
TEST(PlotCommandTest, EachCommandHasItsRoute) {
  using R = PlotCommandRoute;
  // Pairs of a command id and its expected route. 999 and 1000 stand on either side of the
  // boundary where the keyword ids begin, so moving that boundary by one fails here.
  const std::pair<int, R> routes[] = {
      {311, R::EDITOR_FRAME}, {323, R::EDITOR_FRAME}, {332, R::EDITOR_FRAME}, {318, R::PRINT},
      {333, R::EPS_FILE},     {321, R::HELP_TOPIC},   {606, R::HELP_TOPIC},   {601, R::VIEW},
      {604, R::VIEW},         {605, R::VIEW},         {607, R::VIEW},         {608, R::VIEW},
      {609, R::VIEW},         {603, R::REDRAW},       {602, R::RESET},        {610, R::STOP_DRAW},
      {1000, R::KEYWORD},     {5003, R::KEYWORD},     {312, R::DEFAULT},      {999, R::DEFAULT},
  };
  for (auto [command, route] : routes) EXPECT_EQ(route, plotCommandRoute(command)) << command;
  EXPECT_STREQ("product_info", plotHelpTopic(321));
  EXPECT_STREQ("general", plotHelpTopic(606));
  EXPECT_TRUE(focusesEditorAfter(610));
  EXPECT_FALSE(focusesEditorAfter(1000));
}

TEST(PlotCommandTest, TheMenuReadsMiscZoomHelp) {
  std::string order;
  for (const PlotMenuItem& item : plotMenuItems()) {
    // A menu item whose command gives DEFAULT has no route of its own; the failure names it by its
    // text.
    EXPECT_EQ(plotCommandRoute(item.command) == PlotCommandRoute::DEFAULT, false) << item.text;
    // A submenu's name is added only where it differs from the last word so far, so a submenu's
    // items must stand together: Misc, Zoom, Misc would read as three words. With a single word
    // rfind gives npos, and npos + 1 wraps to 0, which takes the whole string.
    if (order.empty() || order.substr(order.rfind(' ') + 1) != item.submenu)
      order += std::string(order.empty() ? "" : " ") + item.submenu;
  }
  EXPECT_EQ("Misc Zoom Help", order);
  EXPECT_EQ(11u, plotMenuItems().size());
}

TEST_F(ViewTest, ResetClearsThePictureAndTheViewButKeepsTheRings) {
  ASSERT_EQ(0, runMain("moveto(1, 1); lineto(5, 5); stroke(); translate(2, 2);"));
  EXPECT_FALSE(displayedList.empty());
  // The zoom and the saved view give both rings something that Reset could lose; without them the
  // last two checks could not tell kept rings from empty ones.
  drawBox(deviceOf(2, 2), deviceOf(6, 6));
  ASSERT_EQ("", boxZoom());
  saveView();
  setRefPoint({3, 4});
  ASSERT_EQ("", resetPlot());
  EXPECT_TRUE(displayedList.empty());
  EXPECT_EQ(0, currentState.ctm.tx);
  EXPECT_EQ(0, readoutPoints().refPoint.x);
  PageView v = viewInForce();
  EXPECT_EQ(20, v.x1);
  EXPECT_EQ(26, v.y1);
  EXPECT_TRUE(plotMenuStates().undoZoomEnabled);
  EXPECT_TRUE(plotMenuStates().restViewEnabled);
}

TEST_F(ViewTest, ResetIsRefusedWhileAScriptRuns) {
  whileScriptRuns([&] { EXPECT_EQ("script is running", resetPlot()); });
}

TEST_F(ViewTest, HelpTopicsShowOrSayWhatIsMissing) {
  Message problem;
  ASSERT_EQ(0, languageHelp().open(KURVO_RUNTIME_DIR "/", kHelpTopicLimit, problem)) << problem;
  std::vector<std::string> shown;
  windows_->onHelpText = [&](const std::vector<std::string>& lines) { shown = lines; };
  showHelpTopic(plotHelpTopic(CMD_PRODUCT_INFO), true);
  EXPECT_FALSE(shown.empty());
  EXPECT_TRUE(messages.empty());
  // The second argument decides whether a missing topic is reported: with false nothing is said,
  // with true one message reaches the window.
  showHelpTopic("nosuchtopic", false);
  EXPECT_TRUE(messages.empty());
  showHelpTopic("nosuchtopic", true);
  EXPECT_EQ(std::vector<std::string>{"no help found for nosuchtopic"}, messages);
}

TEST_F(ViewTest, StopDrawSetsTheStopRequest) {
  // windowState outlives the test, so the request is cleared first, to show that the call set it,
  // and again at the end so that a later test does not start with it.
  windowState.stopRequest = false;
  stopDrawing();
  EXPECT_TRUE(windowState.stopRequest);
  windowState.stopRequest = false;
}

}  // namespace
}  // namespace kurvo
