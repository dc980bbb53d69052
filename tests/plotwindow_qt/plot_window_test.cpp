// The plot window as a user meets it: the picture of a run exactly as
// --png draws it, the editor led to the line of a right-clicked item, Stop
// draw leaving a long picture part drawn until Redraw, the close box
// ignored, the placement kept in the settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QTest>
#include <atomic>

#include "graphics/view.h"
#include "graphics/window_state.h"
#include "platform/qt/plot_image.h"
#include "plot_window_fixture.h"
#include "plotwindow/qt/plot_canvas.h"
#include "support/run_program.h"
#include "text/settings.h"

namespace kurvo::test {
namespace {

const char* const kHouse =
    "main()\n"
    "{\n"
    "  moveto(4, 14); lineto(10, 19); lineto(16, 14); closepath();\n"
    "  fill();\n"
    "  set(16, 0.1);\n"
    "  moveto(5, 6); lineto(15, 6); lineto(15, 14); lineto(5, 14); closepath();\n"
    "  stroke();\n"
    "  box(9, 6, 11, 10);\n"
    "  stroke();\n"
    "}\n";

TEST_F(PlotWindowTest, TheRunsPictureIsThePngOfTheScript) {
  start(kHouse, 400, 520);
  runScript();
  QImage shown = grab();
  EXPECT_GT(inkedPixels(shown), 1000);
  TempDir out;
  std::string script = out.write("t.kvs", kHouse);
  ProgramResult png =
      runKurvo({"--png", out.file("t.png"), "--aliased", "--size", "400x520", script});
  ASSERT_EQ(png.status, 0) << png.err;
  QImage expected(QString::fromStdString(out.file("t.png")));
  EXPECT_EQ(differingPixels(shown, expected), 0);
}

TEST_F(PlotWindowTest, AResizeDrawsThePictureAgainAtTheNewSize) {
  start(kHouse, 400, 520);
  runScript();
  QSize frame = window_->size() - window_->canvas().size();
  window_->resize(QSize(300, 390) + frame);
  settle();
  QImage shown = grab();
  ASSERT_EQ(shown.size(), QSize(300, 390));
  TempDir out;
  std::string script = out.write("t.kvs", kHouse);
  ASSERT_EQ(runKurvo({"--png", out.file("t.png"), "--aliased", "--size", "300x390", script}).status,
            0);
  EXPECT_EQ(differingPixels(shown, QImage(QString::fromStdString(out.file("t.png")))), 0);
}

// Line 8 draws the door; a click on its left edge leads the editor there,
// a click on white leaves the editor where it was.
TEST_F(PlotWindowTest, ARightClickLeadsTheEditorToTheLineThatDrewIt) {
  start(kHouse, 400, 520);
  runScript();
  ASSERT_EQ(editor_->lineNumber(), 1);
  PlotCanvas& canvas = window_->canvas();
  // The door's left edge, x = 9 cm of 20 across 400 pixels; y = 8 cm up.
  QImage shown = grab();
  int column = 180, row = 520 - 1 - 160;
  int found = -1;
  for (int c = column - 3; c <= column + 3; ++c)
    if ((shown.pixel(c, row) & 0xFFFFFF) != 0xFFFFFF) found = c;
  ASSERT_GE(found, 0);
  QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(20, 20));  // white: nothing
  QTest::mouseClick(&canvas, Qt::RightButton, {}, QPoint(20, 20));
  settle();
  QTest::mouseClick(&canvas, Qt::RightButton, {}, QPoint(found, row));
  settle();
  EXPECT_TRUE(editor_->awaitEvent([](const EditorSnapshot& s) { return s.lineNumber == 8; }))
      << editor_->lineNumber();
}

// Line 3 draws the roof, filled: a click in its middle, far from its edges,
// leads the editor there.
TEST_F(PlotWindowTest, ARightClickInsideAFilledAreaLeadsTheEditorToIt) {
  start(kHouse, 400, 520);
  runScript();
  // 20 pixels a centimetre: the roof's middle at (10, 16) cm.
  QPoint middle = at(200, 320);
  ASSERT_NE(grab().pixel(middle) & 0xFFFFFF, 0xFFFFFFu);
  QTest::mouseClick(&window_->canvas(), Qt::RightButton, {}, middle);
  settle();
  EXPECT_TRUE(editor_->awaitEvent([](const EditorSnapshot& s) { return s.lineNumber == 3; }))
      << editor_->lineNumber();
}

// Stop draw asked when the redraw of a long picture first shows progress
// leaves part of it undrawn; Redraw draws all of it.
TEST_F(PlotWindowTest, StopDrawLeavesTheRestForRedraw) {
  start(
      "main()\n{\n  int i;\n  double y;\n  moveto(1, 1);\n"
      "  for (i = 0; i < 500000; i++) {\n"
      "    y = 1 + (i / 500) * 0.024;\n"
      "    lineto(1 + (i % 500) * 0.036, y); lineto(1.018 + (i % 500) * 0.036, y);\n"
      "  }\n  stroke();\n}\n",
      400, 520);
  runScript(std::chrono::seconds(240));  // a million segments, also in a slow build
  int whole = inkedPixels(grab());
  ASSERT_GT(whole, 10000);

  std::atomic<bool> stopped{false};
  PlotWindow& window = *window_;
  window.display().image().setListener([&](const QRect&) {
    if (!stopped.exchange(true)) window.command(610);
    window.canvas().frontImageChanged();
  });
  window.command(603);
  settle();
  int part = inkedPixels(grab());
  EXPECT_TRUE(stopped);
  EXPECT_LT(part, whole);

  window.display().image().setListener([&](const QRect&) { window.canvas().frontImageChanged(); });
  window.command(603);
  settle();
  EXPECT_EQ(inkedPixels(grab()), whole);
}

TEST_F(PlotWindowTest, TheCloseBoxIsIgnoredAndThePlacementKept) {
  start(kHouse, 400, 520);
  QCloseEvent close;
  QApplication::sendEvent(window_.get(), &close);
  EXPECT_FALSE(close.isAccepted());
  EXPECT_TRUE(window_->isVisible());
  settingsUnchanged = true;
  window_->resize(333, 444);
  settle();
  EXPECT_EQ(settingValue(&Settings::plot_width), 333);
  EXPECT_EQ(settingValue(&Settings::plot_height), 444);
  EXPECT_FALSE(settingsUnchanged);
}

}  // namespace
}  // namespace kurvo::test

namespace kurvo::test {
namespace {

// The editor's side of the frame states, as the plot window tells it.
struct FrameStates : EditorLink {
  std::vector<FrameState> told;
  void followFrameState(FrameState state) override { told.push_back(state); }
};

TEST_F(PlotWindowTest, MinimisingAndRestoringAreSharedWithTheEditorsFrame) {
  start(kHouse, 400, 520);
  auto states = std::make_shared<FrameStates>();
  windows::installEditor(states);
  window_->showMinimized();
  settle();
  window_->showNormal();
  settle();
  EXPECT_EQ(states->told, (std::vector<FrameState>{FrameState::MINIMISED, FrameState::NORMAL}));
  // The editor's frame minimised: the plot window follows, and back.
  window_->followFrameState(FrameState::MINIMISED);
  settle();
  EXPECT_TRUE(window_->isMinimized());
  window_->followFrameState(FrameState::NORMAL);
  settle();
  EXPECT_FALSE(window_->isMinimized());
}

}  // namespace
}  // namespace kurvo::test
