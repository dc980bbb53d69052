// Box Zoom, Undo Zoom, Save View and Rest View, the base view, panning and
// scrolling, Coord Match and the menu states, on the engine's real view.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "graphics/items.h"
#include "graphics/state.h"
#include "graphics/view.h"
#include "graphics/window_state.h"
#include "plotwindow/scroll_bars.h"
#include "script/runner.h"
#include "text/settings.h"
#include "view_fixture.h"

namespace kurvo {
namespace {

using test::ViewTest;

// A tolerance of 0 asks for equal corners, which the undo tests use for views read back from their
// text.
void expectView(const PageView& expected, const PageView& actual, double tolerance = 1e-9) {
  EXPECT_NEAR(expected.x0, actual.x0, tolerance);
  EXPECT_NEAR(expected.y0, actual.y0, tolerance);
  EXPECT_NEAR(expected.x1, actual.x1, tolerance);
  EXPECT_NEAR(expected.y1, actual.y1, tolerance);
}

// The view as it returns from its text form, with the digits that the text drops lost.
PageView rounded(const PageView& v) {
  PageView r;
  EXPECT_TRUE(parseViewText(viewText(v), r));
  return r;
}

TEST(ViewRingTest, InsertsAfterTheCurrentRecordAndStepsBackRoundTheRing) {
  ViewRing ring;
  EXPECT_TRUE(ring.empty());
  PageView a{0, 0, 1, 1}, b{0, 0, 2, 2}, c{0, 0, 3, 3};
  // An inserted record becomes the current one, so after a and b a single step back lands on a,
  // and c then goes in between the two.
  ring.insertAfterCurrent(a);
  ring.insertAfterCurrent(b);
  ring.stepBack();             // a
  ring.insertAfterCurrent(c);  // a c b, c current
  EXPECT_EQ(c, ring.current());
  ring.stepBack();
  EXPECT_EQ(a, ring.current());
  ring.stepBack();  // wraps to the last
  EXPECT_EQ(b, ring.current());
  ring.removeCurrent();  // the one after b is a (round the ring)
  EXPECT_EQ(a, ring.current());
  EXPECT_EQ(2, ring.size());
}

TEST(ViewRingTest, ViewsPassThroughTheirText) {
  PageView v{1.23456789, -0.5, 12.3456789, 1e-7};
  // Six significant digits are kept: 1.23456789 becomes 1.23457, and the check on back.x0 shows
  // that the lost digits do not return.
  EXPECT_EQ("1.23457 -0.5 12.3457 1e-07", viewText(v));
  PageView back;
  ASSERT_TRUE(parseViewText(viewText(v), back));
  EXPECT_EQ(1.23457, back.x0);
  // A view needs four numbers; text with three is refused.
  EXPECT_FALSE(parseViewText("1 2 3", back));
}

TEST_F(ViewTest, AtStartUndoZoomAndRestViewHaveNoPreviousView) {
  PlotMenuStates m = plotMenuStates();
  EXPECT_FALSE(m.undoZoomEnabled);
  EXPECT_FALSE(m.restViewEnabled);
  EXPECT_EQ("No previous view", viewCommand(CMD_UNDO_ZOOM));
  EXPECT_EQ("No previous view", viewCommand(CMD_REST_VIEW));
  // viewCommand returns its complaint to the caller, while runViewCommand sends it to the window,
  // which is why messages holds one entry after three refused commands.
  runViewCommand(CMD_REST_VIEW);
  EXPECT_EQ(std::vector<std::string>{"No previous view"}, messages);
  expectView(wholePageView(), viewInForce());
}

TEST_F(ViewTest, BoxZoomWithoutABoxOrWithAnEmptyOneChangesNothing) {
  EXPECT_EQ("Define box first using left button of mouse", boxZoom());
  // The box is 200 pixels tall but has no width, which is enough to make it illegal.
  drawBox({100, 100}, {100, 300});
  EXPECT_EQ("Illegal Range", boxZoom());
  // The box is gone all the same.
  EXPECT_EQ("Define box first using left button of mouse", boxZoom());
  expectView(wholePageView(), viewInForce());
  EXPECT_FALSE(plotMenuStates().undoZoomEnabled);
}

TEST_F(ViewTest, TheBoxOutlineIsErasedBeforeItIsDrawnAgain) {
  // Each call returns the outlines to draw now. The first press has no old box to erase and the
  // new one has no extent yet, so its list is empty.
  EXPECT_TRUE(boxPress({10, 10}).empty());
  BoxOutlines first = boxMove({50, 60});
  ASSERT_EQ(1u, first.size());
  BoxOutlines second = boxMove({70, 80});
  ASSERT_EQ(2u, second.size());
  EXPECT_EQ(50, second[0].corner2.x);  // the old outline, drawn again to erase it
  EXPECT_EQ(70, second[1].corner2.x);
  EXPECT_TRUE(boxRelease({70, 80}).empty());  // released where it was drawn
  EXPECT_TRUE(boxMove({90, 90}).empty());     // no longer dragging
  // The next press erases the box and starts afresh.
  EXPECT_EQ(1u, boxPress({5, 5}).size());
  EXPECT_EQ("Define box first using left button of mouse", boxZoom());
}

// Boxes on the page and the view they give, widened to the page's shape.
struct BoxCase {
  // The box as drawn and the view expected from it, both in page centimetres.
  const char* name;
  PageView box;
  PageView view;
};

// The parameter comes through WithParamInterface because TestWithParam would bring in a second
// testing::Test base beside the one ViewTest has.
class BoxZoomTest : public ViewTest, public testing::WithParamInterface<BoxCase> {};

TEST_P(BoxZoomTest, WidensTheBoxToThePageShapeAboutItsCentre) {
  const BoxCase& c = GetParam();
  // Corners given in either order.
  drawBox(deviceOf(c.box.x1, c.box.y0), deviceOf(c.box.x0, c.box.y1));
  ASSERT_EQ("", boxZoom());
  PageView v = viewInForce();
  expectView(c.view, v, 1e-9);
  // 1.3 is the page's height over its width, 26 / 20. The zoom factors below are the page's size
  // over the view's, so a view 4 cm wide has a zoomX of 5.
  EXPECT_NEAR(1.3, (v.y1 - v.y0) / (v.x1 - v.x0), 1e-9);
  EXPECT_NEAR(20 / (v.x1 - v.x0), viewState.zoomX, 1e-9);
  EXPECT_NEAR(26 / (v.y1 - v.y0), viewState.zoomY, 1e-9);
  EXPECT_TRUE(plotMenuStates().undoZoomEnabled);
}

// The square is 4 by 4, so its height grows to 4 * 1.3 = 5.2 about the centre at 7, from 4.4 to
// 9.6. The thin box is 1 by 6.5, so its width grows to 6.5 / 1.3 = 5 about 5.5, from 3 to 8. The
// last box is 10 by 13 and has the shape already.
INSTANTIATE_TEST_SUITE_P(
    Boxes, BoxZoomTest,
    testing::Values(BoxCase{"square_widened_vertically", {5, 5, 9, 9}, {5, 4.4, 9, 9.6}},
                    BoxCase{"tall_thin_widened_horizontally", {5, 5, 6, 11.5}, {3, 5, 8, 11.5}},
                    BoxCase{"exact_shape_kept", {2, 2, 12, 15}, {2, 2, 12, 15}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewTest, UndoZoomStepsBackToTheRoundedViewsAndThenThePage) {
  // Corners with four decimals give a view that six significant digits may not hold exactly, so
  // the exact comparison with the rounded view below has something to check.
  drawBox(deviceOf(1.1111, 1.1111), deviceOf(13.3333, 16.6666));
  ASSERT_EQ("", boxZoom());
  PageView first = viewInForce();
  drawBox(deviceOf(first.x0 + 1, first.y0 + 1), deviceOf(first.x0 + 3, first.y0 + 3));
  ASSERT_EQ("", boxZoom());

  ASSERT_EQ("", undoZoom());
  // The view comes back as its text held it.
  PageView back = viewInForce();
  expectView(rounded(first), back, 0);
  // The zoom factor has to belong to the view read back from text, not to the one first zoomed to.
  EXPECT_NEAR(20 / (back.x1 - back.x0), viewState.zoomX, 1e-9);
  ASSERT_EQ("", undoZoom());
  expectView(wholePageView(), viewInForce(), 0);
  EXPECT_NEAR(1.0, viewState.zoomX, 1e-9);
  EXPECT_NEAR(1.0, viewState.zoomY, 1e-9);
  EXPECT_EQ("No previous view", undoZoom());
}

// On a client wider than the page, undoing the last zoom gives back the
// unzoomed view that was shown, not the whole page stretched over the client.
TEST_F(ViewTest, UndoZoomToTheStartShowsTheUnzoomedViewOfTheWindowsShape) {
  {
    DrawingLock lock;
    windowState.clientBox = {0, 0, 1000, 600};
  }
  selectDevice(DEVICE_SCREEN);
  baseViewForShape(1000, 600);
  PageView unzoomed = viewInForce();
  // The mapping is noted as well as the view: the test is about the picture's scale on the client,
  // so the corners alone are not enough.
  double ux = viewMapping.ux, uy = viewMapping.uy;
  drawBox(deviceOf(2, 2), deviceOf(6, 6));
  ASSERT_EQ("", boxZoom());
  ASSERT_EQ("", undoZoom());
  expectView(unzoomed, viewInForce(), 1e-9);
  EXPECT_NEAR(ux, viewMapping.ux, 1e-12);
  EXPECT_NEAR(uy, viewMapping.uy, 1e-12);
  // On this client the unzoomed factors are those in baseZoom, so they are compared with it and
  // not with 1 as on a client of the page's shape.
  EXPECT_NEAR(viewState.baseZoom.x, viewState.zoomX, 1e-12);
  EXPECT_NEAR(viewState.baseZoom.y, viewState.zoomY, 1e-12);
  EXPECT_EQ("No previous view", undoZoom());
}

TEST_F(ViewTest, RestViewStepsBackwardsRoundTheSavedViews) {
  // Both views have the page's shape, 4 by 5.2 and 2 by 2.6, so showing them needs no widening.
  PageView a{2, 2, 6, 7.2}, b{8, 10, 10, 12.6};
  setView(a);
  saveView();
  setView(b);
  saveView();
  setView(wholePageView());
  std::vector<PageView> restored;
  for (int i = 0; i < 3; ++i) {
    // Rest View steps back before it shows a view. After the two saves b is current, so the first
    // call gives a, the second wraps round to b, and the third gives a again.
    ASSERT_EQ("", restView());
    restored.push_back(viewInForce());
  }
  ASSERT_EQ(3u, restored.size());
  expectView(a, restored[0]);
  expectView(b, restored[1]);
  expectView(a, restored[2]);
  EXPECT_TRUE(plotMenuStates().restViewEnabled);
}

TEST_F(ViewTest, UndoZoomAfterRestViewReturnsToTheZoomBeforeIt) {
  PageView saved{2, 2, 6, 7.2};
  setView(saved);
  saveView();
  setView(wholePageView());
  drawBox(deviceOf(10, 10), deviceOf(14, 15.2));
  ASSERT_EQ("", boxZoom());
  PageView zoomed = viewInForce();
  // Restoring a view must leave the zoom before it within reach of Undo Zoom. That zoom comes back
  // through its text, hence the rounded view and the tolerance of 0.
  ASSERT_EQ("", restView());
  expectView(saved, viewInForce());
  ASSERT_EQ("", undoZoom());
  expectView(rounded(zoomed), viewInForce(), 0);
}

TEST_F(ViewTest, ASingleSavedViewIsRestoredEveryTime) {
  PageView a{1, 1, 5, 6.2};
  setView(a);
  saveView();
  // With one record in the ring, a step back lands on the same record, so Rest View can be
  // repeated without running out.
  for (int i = 0; i < 2; ++i) {
    setView(wholePageView());
    ASSERT_EQ("", restView());
    expectView(a, viewInForce());
  }
}

TEST_F(ViewTest, ResizingAfterAZoomShowsTheUnzoomedViewAndKeepsTheRings) {
  drawBox(deviceOf(2, 2), deviceOf(6, 6));
  ASSERT_EQ("", boxZoom());
  saveView();
  // 1000 pixels for the 20 cm width make 50 pixels per centimetre, so the height of 1000 pixels
  // holds 20 of the page's 26 cm. That gives a zoomY of 26 / 20 = 1.3 while zoomX stays 1.
  baseViewForShape(1000, 1000);  // wider than the page: its full width, lower part
  expectView({0, 0, 20, 20}, viewInForce(), 1e-9);
  EXPECT_NEAR(1.0, viewState.zoomX, 1e-12);
  EXPECT_NEAR(1.3, viewState.zoomY, 1e-12);
  EXPECT_TRUE(plotMenuStates().undoZoomEnabled);
  EXPECT_TRUE(plotMenuStates().restViewEnabled);
}

// A client brought to exactly the page's shape shows the whole page, not
// the part that the earlier shape's factors showed.
TEST_F(ViewTest, AClientOfThePagesShapeShowsTheWholePageAfterAnotherShape) {
  baseViewForShape(1000, 1000);
  ASSERT_NEAR(1.3, viewState.zoomY, 1e-12);
  baseViewForShape(1000, 1300);
  // These are compared exactly, not nearly: any trace of the 1.3 left by the earlier shape would
  // fail.
  EXPECT_EQ(1.0, viewState.zoomX);
  EXPECT_EQ(1.0, viewState.zoomY);
  EXPECT_EQ(1.0, viewState.baseZoom.y);
}

TEST_F(ViewTest, TheRunnersFullResetStartsTheRingsAfresh) {
  // The runner reaches the views through this hook, which the plot window's set-up must have
  // filled in.
  EXPECT_EQ(&resetViewsFully, runnerHooks.resetViews);
  drawBox(deviceOf(2, 2), deviceOf(6, 6));
  ASSERT_EQ("", boxZoom());
  saveView();
  // The request is carried out by the run that follows, not at once. Unlike resetPlot, which keeps
  // both rings, it leaves neither an earlier zoom nor a saved view.
  requestFullReset();
  ASSERT_EQ(0, runMain("moveto(1, 1); lineto(2, 2); stroke();"));
  PlotMenuStates m = plotMenuStates();
  EXPECT_FALSE(m.undoZoomEnabled);
  EXPECT_FALSE(m.restViewEnabled);
  expectView(wholePageView(), viewInForce(), 1e-9);
}

// --- Panning and scrolling ------------------------------------------------------

struct PanCase {
  // Direction 0 is left, 1 right, 2 down and 3 up; the expected view is the one from (4, 4) to (8,
  // 9.2) moved by 0.5 cm.
  const char* name;
  int direction;
  bool reversed;  // pan_sense set
  PageView expected;
};

class PanTest : public ViewTest, public testing::WithParamInterface<PanCase> {};

TEST_P(PanTest, MovesTheViewInItsDirection) {
  const PanCase& c = GetParam();
  // The setting is shared by the whole program; the fixture's TearDown puts it back to 0.
  updateSettings([&](Settings& s) { s.pan_sense = c.reversed ? 1 : 0; });
  setView({4, 4, 8, 9.2});
  // The view keeps its size and only its corners move: left takes 4 to 8 over to 3.5 to 7.5. With
  // pan_sense set the same direction adds the 0.5 instead.
  panView(0.5, c.direction);
  expectView(c.expected, viewInForce(), 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Directions, PanTest,
                         testing::Values(PanCase{"left", 0, false, {3.5, 4, 7.5, 9.2}},
                                         PanCase{"right", 1, false, {4.5, 4, 8.5, 9.2}},
                                         PanCase{"down", 2, false, {4, 3.5, 8, 8.7}},
                                         PanCase{"up", 3, false, {4, 4.5, 8, 9.7}},
                                         PanCase{"left_reversed", 0, true, {4.5, 4, 8.5, 9.2}},
                                         PanCase{"up_reversed", 3, true, {4, 3.5, 8, 8.7}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A bar of 800 pixels at zoom 4: R = 600 pixels, the page's 15 cm.
struct ScrollCase {
  // The step is in pixels along the bar. For the horizontal bar it is positive to the right, for
  // the vertical one positive towards the top of the page.
  const char* name;
  bool vertical;
  double origin;  // the view's lower (left) page coordinate
  ScrollAction action;
  int slider;
  int step;
};

class ScrollStepTest : public testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollStepTest, StepsAreClampedToTheRange) {
  const ScrollCase& c = GetParam();
  double page = c.vertical ? 26 : 20;
  // Origins are given on the 20 cm scale and stretched for the vertical bar, so 5 becomes 6.5 of
  // 26 cm and the same pixel numbers serve both directions.
  PlotScrollAxis axis{c.vertical, 800, 4.0, c.origin * page / 20};
  // The range is the bar less its visible share: 800 - 800 / 4 = 600.
  EXPECT_EQ(600, scrollRange(axis));
  EXPECT_EQ(c.step, scrollStep(axis, c.action, c.slider));
}

// At 600 pixels for 15 cm a centimetre is 40 pixels. An origin of 14.5 lies at 580, so a page step
// of 100 is cut to the 20 that remain, and 0.5 lies at 20, which allows only -20 back. The slider
// moved to 350 from 200 gives 150. The vertical bar counts from the top, so the view's bottom at 0
// is position 600, and a slider at 100 means 500 pixels up.
INSTANTIATE_TEST_SUITE_P(
    Actions, ScrollStepTest,
    testing::Values(
        ScrollCase{"line_left_at_the_left_edge", false, 0, ScrollAction::LINE_BACK, 0, 0},
        ScrollCase{"line_right", false, 0, ScrollAction::LINE_FORWARD, 0, 10},
        ScrollCase{"page_right", false, 5, ScrollAction::PAGE_FORWARD, 0, 100},
        ScrollCase{"page_right_at_the_right_edge", false, 14.5, ScrollAction::PAGE_FORWARD, 0, 20},
        ScrollCase{"page_left_near_the_left_edge", false, 0.5, ScrollAction::PAGE_BACK, 0, -20},
        ScrollCase{"slider", false, 5, ScrollAction::SLIDER_POSITION, 350, 150},
        ScrollCase{"slider_tracking_ignored", false, 5, ScrollAction::SLIDER_TRACK, 350, 0},
        ScrollCase{"other_ignored", false, 5, ScrollAction::OTHER, 0, 0},
        ScrollCase{"line_up", true, 5, ScrollAction::LINE_BACK, 0, 10},
        ScrollCase{"line_down_at_the_bottom", true, 0, ScrollAction::LINE_FORWARD, 0, 0},
        ScrollCase{"page_down", true, 5, ScrollAction::PAGE_FORWARD, 0, -100},
        ScrollCase{"vertical_slider_counts_from_the_top", true, 0, ScrollAction::SLIDER_POSITION,
                   100, 500}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScrollStepTest, AViewAsLargeAsThePageHasNothingToPanOver) {
  // At zoom 1 the range 800 - 800 / 1 is 0, and at 0.5 the same sum would be negative; in both
  // cases the step has to stay 0.
  for (double zoom : {1.0, 0.5})
    for (auto action :
         {ScrollAction::LINE_FORWARD, ScrollAction::PAGE_BACK, ScrollAction::SLIDER_POSITION}) {
      PlotScrollAxis axis{false, 800, zoom, 0};
      EXPECT_EQ(0, scrollStep(axis, action, 400));
    }
}

TEST(ScrollBarTest, ThumbRangeAndPositionFollowTheZoom) {
  // Unzoomed, the thumb and the range both have the bar's full length. The vertical position is
  // then 1040 and not 0, because it counts from the top while the view starts at the page's
  // bottom.
  EXPECT_EQ((ScrollBarState{800, 0, 800, 0}), plotScrollBar({false, 800, 1.0, 0}));
  EXPECT_EQ((ScrollBarState{1040, 0, 1040, 1040}), plotScrollBar({true, 1040, 1.0, 0}));
  // Zoom 4 with the view's left edge at 5 cm: a third of the way along.
  EXPECT_EQ((ScrollBarState{200, 0, 600, 200}), plotScrollBar({false, 800, 4.0, 5}));
  // 6.5 cm is a third of the 19.5 cm left to pan over, or 200 pixels from the bottom, which leaves
  // 600 - 200 = 400 from the top.
  EXPECT_EQ((ScrollBarState{200, 0, 600, 400}), plotScrollBar({true, 800, 4.0, 6.5}));
}

TEST_F(ViewTest, ScrollingPansTheViewAndIsIgnoredWhileDrawing) {
  setView({0, 0, 5, 6.5});
  // The factors must agree with the view just set, as the bars are worked out from them: 20 / 5
  // and 26 / 6.5 both give 4.
  viewState.zoomX = 4, viewState.zoomY = 4;
  // The return value is the bar's new position. Ten of 600 pixels over 15 cm move the view by 0.25
  // cm.
  EXPECT_EQ(10, scrollPlot(false, ScrollAction::LINE_FORWARD, 0, 800));
  expectView({0.25, 0, 5.25, 6.5}, viewInForce(), 1e-12);
  // The bars as the published view gives them.
  EXPECT_EQ((ScrollBarState{200, 0, 600, 10}), plotScrollBarNow(false));
  // The client is 1040 pixels high, so the thumb is 1040 / 4 = 260 and the range 780; a view at
  // the page's bottom stands at the end of that range.
  EXPECT_EQ((ScrollBarState{260, 0, 780, 780}), plotScrollBarNow(true));
  EXPECT_EQ(0, scrollPlot(false, ScrollAction::LINE_BACK, 0, 800));
  expectView({0, 0, 5, 6.5}, viewInForce(), 1e-12);
  // At the edge there is nothing left to move, and nullopt tells that apart from a scroll that
  // arrived at position 0.
  EXPECT_EQ(std::nullopt, scrollPlot(false, ScrollAction::LINE_BACK, 0, 800));
  // The vertical bar counts from the top: the view's bottom at 0 is its end.
  EXPECT_EQ(590, scrollPlot(true, ScrollAction::LINE_BACK, 0, 800));
  // Ten of 600 pixels over the 19.5 cm of vertical range are 0.325 cm.
  expectView({0, 0.325, 5, 6.825}, viewInForce(), 1e-12);

  std::atomic<bool> holding{false}, done{false};
  std::thread drawer([&] {
    DrawingLock lock;
    holding = true;
    while (!done) std::this_thread::yield();
  });
  while (!holding) std::this_thread::yield();
  // The scroll must give up at once and not wait for the drawing lock: the other thread lets go
  // only after done is set below, so waiting would hang the test.
  EXPECT_EQ(std::nullopt, scrollPlot(false, ScrollAction::PAGE_FORWARD, 0, 800));
  done = true;
  drawer.join();
  expectView({0, 0.325, 5, 6.825}, viewInForce(), 1e-12);
}

// --- Coord Match ---------------------------------------------------------------------

TEST_F(ViewTest, CoordMatchMapsTheReadoutToTheAxesAndBack) {
  ASSERT_EQ(0, runMain("axes_box(10, 10, 0, 0, 100, 50);"));
  Matrix before = currentState.ctm;
  ASSERT_EQ("", coordMatch());
  EXPECT_TRUE(plotMenuStates().coordMatchChecked);
  // The frame's lower-left corner reads as (0, 0), its upper right as (100, 50).
  ReadoutMapping m = readoutSnapshot();
  // The read-out may have axes of its own; when there are none the script's current axes are the
  // ones matched.
  DisplayItem* axes = windowState.readoutAxes ? windowState.readoutAxes : currentState.currentAxes;
  ASSERT_NE(nullptr, axes);
  const AxesPart* frame = axes->axesPart();
  // inverseCtm takes page coordinates to the data coordinates of the axes, so the frame's corners
  // must come out as the limits given to axes_box.
  PagePoint lo = applyMatrix(m.inverseCtm, {frame->left, frame->bottom});
  PagePoint hi = applyMatrix(m.inverseCtm, {frame->right, frame->top});
  EXPECT_NEAR(0, lo.x, 1e-9);
  EXPECT_NEAR(0, lo.y, 1e-9);
  EXPECT_NEAR(100, hi.x, 1e-9);
  EXPECT_NEAR(50, hi.y, 1e-9);
  // Digits follow the data: 300 pixels span about 75 data units in x.
  EXPECT_EQ(2, m.digitsX);

  // A second call switches the match off and puts back the matrix that was in force before the
  // first.
  ASSERT_EQ("", coordMatch());
  EXPECT_FALSE(plotMenuStates().coordMatchChecked);
  EXPECT_EQ(before.a, currentState.ctm.a);
  EXPECT_EQ(before.tx, currentState.ctm.tx);
}

TEST_F(ViewTest, CoordMatchAfterTheScriptsCmatchShowsPageCoordinates) {
  ASSERT_EQ(0, runMain("axes_box(10, 10, 0, 0, 100, 50); cmatch(1);"));
  // The script's own cmatch: the read-out is in data coordinates.
  EXPECT_TRUE(plotMenuStates().coordMatchChecked);
  // The match is already on through the script, so this first menu choice switches it off. The
  // matrix to return to is the one kept in windowState.cmatchCtm, not one the menu command saved.
  ASSERT_EQ("", coordMatch());
  EXPECT_FALSE(plotMenuStates().coordMatchChecked);
  EXPECT_EQ(windowState.cmatchCtm.a, currentState.ctm.a);
  EXPECT_EQ(windowState.cmatchCtm.tx, currentState.ctm.tx);
}

TEST_F(ViewTest, CoordMatchWithoutAxesSaysSoAndKeepsItsToggle) {
  ASSERT_EQ(0, runMain("moveto(1, 1);"));
  Matrix before = currentState.ctm;
  EXPECT_EQ("No current axes", coordMatch());
  // The toggle goes on although the call reports a problem, while the matrix is left as it was.
  // The fixture clears the toggle again before the next test.
  EXPECT_TRUE(windowState.coordMatchToggle);
  EXPECT_EQ(before.a, currentState.ctm.a);
}

TEST_F(ViewTest, CoordMatchIsRefusedWhileAScriptRuns) {
  whileScriptRuns([&] { EXPECT_EQ("script is running", coordMatch()); });
  // A refusal comes before the toggle is touched, unlike the call without axes above, so a busy
  // engine leaves the menu's check mark as it was.
  EXPECT_FALSE(windowState.coordMatchToggle);
}

}  // namespace
}  // namespace kurvo
