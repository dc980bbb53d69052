// Zoom, pan and read-out through the window's mouse, menus and scroll bars:
// Box Zoom by a drag, Undo Zoom back to the page, the scroll bars' steps,
// Save View and Rest View, the read-out title, a double click's marker and
// coordinates in the editor's line.
#include "plotwindow/views.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <cmath>

#include "graphics/view.h"
#include "graphics/window_state.h"
#include "plot_window_fixture.h"
#include "plotwindow/qt/plot_canvas.h"
#include "plotwindow/readout.h"

namespace kurvo::test {
namespace {

// Vertical lines at 8 and 12 cm across the page.
const char* const kLines =
    "main()\n"
    "{\n"
    "  moveto(8, 0); lineto(8, 26); stroke();\n"
    "  moveto(12, 0); lineto(12, 26); stroke();\n"
    "}\n";

// The middle columns of the runs of ink on `row`.
std::vector<double> inkColumns(const QImage& image, int row) {
  std::vector<double> middles;
  int start = -1;
  for (int x = 0; x <= image.width(); ++x) {
    bool ink = x < image.width() && (image.pixel(x, row) & 0xFFFFFF) != 0xFFFFFF;
    if (ink && start < 0) start = x;
    if (!ink && start >= 0) {
      middles.push_back((start + x - 1) / 2.0);
      start = -1;
    }
  }
  return middles;
}

class ViewsTest : public PlotWindowTest {
 protected:
  void drag(QPoint from, QPoint to) {
    PlotCanvas& canvas = window_->canvas();
    QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(&canvas, (from + to) / 2);
    QTest::mouseMove(&canvas, to);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, to);
    settle();
  }
  static PageView viewNow() {
    ViewMapping v = readoutSnapshot().view;
    return {v.x0, v.y0, v.x1, v.y1};
  }
};

TEST_F(ViewsTest, BoxZoomPutsThePagesLinesWhereTheBoxMapsThem) {
  start(kLines, 400, 520);
  runScript();
  QImage page = grab();
  EXPECT_EQ(inkColumns(page, 100), (std::vector<double>{160, 239}));

  // Device points (100, 130) to (300, 303), y upwards.
  drag(at(100, 130), at(300, 303));
  window_->command(CMD_BOX_ZOOM);
  settle();
  // The box's page corners, widened about its centre to the page's shape.
  double u = 20.0 / 399, v = 26.0 / 519;
  double ax = 100 * u, bx = 300 * u, ay = 130 * v, by = 303 * v;
  double w = bx - ax, h = by - ay;
  if (h / w >= 1.3) {
    double d = (h / 1.3 - w) / 2;
    ax -= d, bx += d;
  } else {
    double d = (w * 1.3 - h) / 2;
    ay -= d, by += d;
  }
  PageView zoomed = viewNow();
  EXPECT_NEAR(zoomed.x0, ax, 1e-9);
  EXPECT_NEAR(zoomed.x1, bx, 1e-9);
  EXPECT_NEAR(zoomed.y0, ay, 1e-9);
  EXPECT_NEAR(zoomed.y1, by, 1e-9);
  std::vector<double> columns = inkColumns(grab(), 100);
  ASSERT_EQ(columns.size(), 2u);
  double unit = (bx - ax) / 399;
  EXPECT_NEAR(columns[0], (8 - ax) / unit, 1.0);
  EXPECT_NEAR(columns[1], (12 - ax) / unit, 1.0);

  window_->command(CMD_UNDO_ZOOM);
  settle();
  EXPECT_EQ(differingPixels(grab(), page), 0);
}

// The ink's bounding box: columns and rows it spans.
QRect inkBounds(const QImage& image) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

// A window wider or taller than the page keeps x and y at one scale when it
// zooms: the zoomed view takes the window's shape, about the box's centre.
TEST_F(ViewsTest, BoxZoomKeepsASquareSquareInAWindowOfAnyShape) {
  const char* square =
      "main()\n"
      "{\n"
      "  moveto(4, 4); lineto(6, 4); lineto(6, 6); lineto(4, 6); closepath(); stroke();\n"
      "}\n";
  struct Case {
    int width, height;
    QPoint from, to;  // device points of the drag, round the square
  } cases[] = {
      // The square spans pixels 120 to 180 of the wide window, 92 to 138 of the tall one.
      {600, 300, {60, 130}, {240, 170}},   // wide, the box widened in y
      {600, 300, {130, 100}, {170, 200}},  // wide, widened in x
      {300, 600, {80, 100}, {150, 130}},   // tall, widened in y
      {300, 600, {100, 60}, {130, 170}},   // tall, widened in x
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " to " << c.to.x());
    start(square, c.width, c.height);
    runScript();
    drag(at(c.from.x(), c.from.y()), at(c.to.x(), c.to.y()));
    window_->command(CMD_BOX_ZOOM);
    settle();
    PageView zoomed = viewNow();
    double shape = double(c.height) / c.width;
    EXPECT_NEAR((zoomed.y1 - zoomed.y0) / (zoomed.x1 - zoomed.x0), shape, 1e-9);
    QRect ink = inkBounds(grab());
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.width(), ink.height(), 2);
    EXPECT_GT(ink.width(), 150);  // zoomed in
    TearDown();
    SetUp();
  }
}

// A horizontal line step pans by 10 pixels of the window: 0.5 cm of a
// 400-pixel client; a page step by 100, held inside the page.
TEST_F(ViewsTest, TheScrollBarsPanByTheirSteps) {
  start(kLines, 400, 520);
  runScript();
  // Unzoomed, the thumb is the whole bar.
  EXPECT_EQ(window_->scrollBar(false).maximum(), 0);
  EXPECT_EQ(window_->scrollBar(true).maximum(), 0);
  drag(at(100, 100), at(200, 230));
  window_->command(CMD_BOX_ZOOM);
  settle();
  QScrollBar& bar = window_->scrollBar(false);
  PageView before = viewNow();
  // The box's 100 of 400 pixels zoom by 4: a quarter of the bar is the thumb.
  EXPECT_EQ(bar.pageStep(), 100);
  EXPECT_EQ(bar.maximum(), 400 - 100);
  ASSERT_GT(bar.maximum(), 0);
  int position = bar.value();
  bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
  settle();
  EXPECT_NEAR(viewNow().x0 - before.x0, 0.5, 1e-9);
  EXPECT_EQ(bar.value(), position + 10);
  bar.triggerAction(QAbstractSlider::SliderPageStepSub);
  settle();
  EXPECT_NEAR(before.x0 + 0.5 - viewNow().x0, 5.0, 1e-9);
  EXPECT_EQ(bar.value(), position + 10 - 100);
  bar.triggerAction(QAbstractSlider::SliderPageStepSub);
  settle();
  // Held at the page's edge (as near as the bar's whole pixels come).
  EXPECT_NEAR(viewNow().x0, 0.0, 0.05);
  EXPECT_EQ(bar.value(), 0);
  QScrollBar& up = window_->scrollBar(true);
  PageView low = viewNow();
  up.triggerAction(QAbstractSlider::SliderSingleStepSub);  // up the page
  settle();
  EXPECT_NEAR(viewNow().y0 - low.y0, 0.5, 1e-9);
}

TEST_F(ViewsTest, SaveViewTwiceThenRestViewCyclesBack) {
  start(kLines, 400, 520);
  runScript();
  drag(at(100, 100), at(200, 230));
  window_->command(CMD_BOX_ZOOM);
  settle();
  PageView a = viewNow();
  window_->command(CMD_SAVE_VIEW);
  drag(at(50, 50), at(150, 180));
  window_->command(CMD_BOX_ZOOM);
  settle();
  PageView b = viewNow();
  window_->command(CMD_SAVE_VIEW);
  settle();
  for (const PageView& expected : {a, b, a}) {
    window_->command(CMD_REST_VIEW);
    settle();
    EXPECT_NEAR(viewNow().x0, expected.x0, 1e-4);
    EXPECT_NEAR(viewNow().y1, expected.y1, 1e-4);
  }
}

TEST_F(ViewsTest, TheTitleReadsOutThePointUnderThePointer) {
  start(kLines, 400, 520);
  runScript();
  QTest::mouseMove(&window_->canvas(), at(200, 259));
  // 200 * 20 / 399 and 259 * 26 / 519 with two decimals.
  EXPECT_EQ(window_->windowTitle().toStdString(),
            "Kurvo Display   x 10.02 y 12.97" + std::string(14, ' '));
}

// Relative Coords reads out from the last double click; the views' refusals
// are said in the Message dialog.
TEST_F(ViewsTest, RelativeCoordsAndTheViewsMessages) {
  start(kLines, 400, 520);
  editor_->setCoordinateText(coordinateText);
  runScript();
  QTest::mouseDClick(&window_->canvas(), Qt::LeftButton, {}, at(200, 259));
  settle();
  window_->command(CMD_RELATIVE_COORDS);
  settle();
  QTest::mouseMove(&window_->canvas(), at(220, 259));
  // 20 pixels of 20 / 399 cm.
  EXPECT_EQ(window_->windowTitle().toStdString(),
            "Kurvo Display   dx  1.00 dy     0" + std::string(12, ' '));
  window_->command(CMD_COORD_MATCH);
  window_->command(CMD_REST_VIEW);
  window_->command(CMD_BOX_ZOOM);
  settle();
  EXPECT_EQ(editor_->takeMessages(),
            (std::vector<std::string>{"No current axes", "No previous view",
                                      "Define box first using left button of mouse"}));
}

TEST_F(ViewsTest, ADoubleClickMarksThePointAndTypesItsCoordinates) {
  start("\n" + std::string(kLines), 400, 520);
  editor_->setCoordinateText(coordinateText);
  runScript();
  QImage before = grab();
  QTest::mouseDClick(&window_->canvas(), Qt::LeftButton, {}, at(200, 259));
  settle();
  EXPECT_TRUE(editor_->awaitEvent([](const EditorSnapshot& s) {
    return s.workingCopy.find("10.02,12.97") != std::string::npos;
  })) << editor_->dump();
  EXPECT_GT(differingPixels(grab(), before), 0);  // the plus sign
  window_->command(603);                          // Redraw takes it away
  settle();
  EXPECT_EQ(differingPixels(grab(), before), 0);
}

}  // namespace
}  // namespace kurvo::test
