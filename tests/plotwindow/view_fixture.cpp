/*
 * Puts the engine into a known plot window state before a test and takes it back afterwards.
 * Fonts, window, editor link and the 800 by 1040 client box are in place before the screen device
 * is selected and the base view computed from that shape. The helpers drag a zoom box, turn page
 * points into device points, and make the engine look busy.
 */
#include "view_fixture.h"

#include <atomic>
#include <thread>

#include "graphics/view.h"
#include "graphics/window_state.h"
#include "plot/setup.h"
#include "plot/stroke_fonts.h"
#include "script/runner.h"
#include "text/settings.h"

namespace kurvo::test {

void ViewTest::SetUp() {
  EngineTest::SetUp();
  installPlotting();
  if (!fontsLoaded()) {
    Message problem;
    ASSERT_TRUE(loadFontsFrom(KURVO_RUNTIME_DIR "/fonts/", problem)) << problem;
  }
  windows_->onMessage = [this](const std::string& m) { messages.push_back(m); };
  windows::install(windows_);
  windows::installEditor(editor_);
  {
    DrawingLock lock;
    windowState.clientBox = {0, 0, 800, 1040};
  }
  viewState = {};
  clearWindowToggles();
  setRefPoint({0, 0});
  setUpPlotWindow();
  selectDevice(DEVICE_SCREEN);
  baseViewForShape(800, 1040);
}

void ViewTest::TearDown() {
  windows::installEditor(nullptr);
  windows::install(nullptr);
  updateSettings([](Settings& s) { s.pan_sense = 0; });
  clearWindowToggles();
  EngineTest::TearDown();
}

void ViewTest::drawBox(DevicePoint from, DevicePoint to) {
  boxPress(from);
  boxMove(to);
  boxRelease(to);
}

void ViewTest::whileScriptRuns(const std::function<void()>& action) {
  std::atomic<bool> holding{false}, done{false};
  // engineLock is recursive, so holding it on the test's own thread would refuse nothing; it takes
  // a second thread.
  std::thread script([&] {
    std::lock_guard<std::recursive_mutex> running(engineLock);
    holding = true;
    while (!done) std::this_thread::yield();
  });
  while (!holding) std::this_thread::yield();
  action();
  done = true;
  script.join();
}

DevicePoint ViewTest::deviceOf(double x, double y) {
  DrawingLock lock;
  return toDevice({x, y});
}

}  // namespace kurvo::test
