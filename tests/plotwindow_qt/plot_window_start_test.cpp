// The window as the program starts it: linked for the editor's Print, EPS
// file and line flashes, redrawn when the services tell of a view change,
// the coordinate text answered from its read-out, and unlinked again.
#include "plotwindow/qt/plot_window_start.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "platform/window_services.h"
#include "plotwindow/qt/plot_window.h"
#include "plotwindow/readout.h"
#include "ui/qt_window_services.h"

namespace kurvo {
namespace {

TEST(PlotWindowStart, TheProgramsWindowIsLinkedToldAndReleased) {
  auto services = std::make_shared<QtWindowServices>();
  windows::install(services);
  std::unique_ptr<PlotWindow> window = startPlotWindow(*services);
  ASSERT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Kurvo Display");
  QtWindowServices::Listeners listeners;
  listenForPlotWindow(listeners, *window);
  services->setListeners(listeners);

  // The coordinate text is the read-out's.
  EXPECT_EQ(windows::coordinateText("moveto(", 7), coordinateText("moveto(", 7));
  // A view change told through the services draws the picture again.
  for (int i = 0; i < 5; ++i) {  // the first size and its drawing
    QTest::qWait(10);
    window->worker().waitIdle();
  }
  std::atomic<int> published{0};
  window->display().image().setListener([&](const QRect&) { ++published; });
  windows::viewChanged();
  for (int i = 0; i < 100 && published == 0; ++i) {
    QTest::qWait(10);
    window->worker().waitIdle();
  }
  EXPECT_GT(published, 0);

  releasePlotWindow(window, *services);
  EXPECT_EQ(window, nullptr);
  windows::plotWindow()->printPicture();  // the link that does nothing
  services->shutDown();
  windows::install(nullptr);
}

}  // namespace
}  // namespace kurvo
