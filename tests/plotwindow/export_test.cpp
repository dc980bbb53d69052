// An export as the plot window makes it: beside the editor's own file work,
// with the screen's published read-out left as it was, refused while a
// script runs.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "graphics/setup.h"
#include "graphics/view.h"
#include "graphics/window_state.h"
#include "plotwindow/base_view.h"
#include "plotwindow/eps_writer.h"
#include "script/runner.h"
#include "support/editor_harness.h"
#include "support/run_program.h"
#include "support/waiting.h"

namespace kurvo {
namespace {

using test::EditorHarness;
using test::readFile;
using test::TempDir;

// The writer has a stream of its own: exporting on another thread while the
// editor types and saves neither crashes nor mixes the two files.
TEST(EpsExport, RunsBesideTheEditorSavingFiles) {
  EditorHarness h;
  h.startWith("abc");
  h.keys("#0");  // insert mode
  TempDir out;
  std::atomic<bool> stop{false};
  std::atomic<int> exports{0}, failures{0};
  std::thread exporter([&] {
    while (!stop) {
      std::string message;
      if (writeEpsFile(out.file("p.eps"), "p", message, false) == EPS_WRITTEN)
        ++exports;
      else
        ++failures;
    }
  });
  for (int i = 0; i < 300; ++i) h.keys("_x^W");
  stop = true;
  exporter.join();
  EXPECT_GT(exports, 0);
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(readFile(h.dir().file("t.txt")), std::string(300, 'x') + "abc\n");
  EXPECT_EQ(readFile(out.file("p.eps")).substr(0, 23), "%!PS-Adobe-2.0 EPSF-1.2");
}

class ScreenView : public ::testing::Test {
 protected:
  void SetUp() override { installGraphics(); }
  void TearDown() override { releaseGraphics(); }
};

// After an export the title's read-out still maps the screen, not the
// PostScript page; a base view publishes its own mapping at once.
TEST_F(ScreenView, TheReadOutMappingFollowsTheScreen) {
  applyBaseView({2.0, 2.0});
  ReadoutMapping zoomed = readoutSnapshot();
  EXPECT_EQ(zoomed.view.x1, kPageWidth / 2.0);
  EXPECT_EQ(zoomed.view.y1, kPageHeight / 2.0);

  TempDir dir;
  std::string message;
  ASSERT_EQ(writeEpsFile(dir.file("v.eps"), "t", message, false), EPS_WRITTEN) << message;
  ReadoutMapping after = readoutSnapshot();
  EXPECT_EQ(after.view.box.xMax, zoomed.view.box.xMax);
  EXPECT_EQ(after.view.x1, zoomed.view.x1);
  EXPECT_EQ(after.view.ux, zoomed.view.ux);
  EXPECT_EQ(after.digitsX, zoomed.digitsX);

  // The published mapping reads device points back as the live one does.
  bool outside = true;
  PagePoint p = fromDevice(after.view, {10, 20}, &outside);
  PagePoint live = fromDevice({10, 20});
  EXPECT_FALSE(outside);
  EXPECT_EQ(p.x, live.x);
  EXPECT_EQ(p.y, live.y);
  applyBaseView({1.0, 1.0});
}

TEST_F(ScreenView, AnExportIsRefusedWhileAScriptRuns) {
  TempDir dir;
  std::atomic<bool> held{false}, release{false};
  std::thread script([&] {
    std::lock_guard<std::recursive_mutex> running(engineLock);
    held = true;
    while (!release) std::this_thread::yield();
  });
  EXPECT_TRUE(test::waitFor([&] { return held.load(); }));
  std::string message;
  EXPECT_EQ(writeEpsFile(dir.file("r.eps"), "t", message, false), EPS_SCRIPT_RUNNING);
  EXPECT_EQ(message, "script is running");
  release = true;
  script.join();
  EXPECT_EQ(writeEpsFile(dir.file("r.eps"), "t", message, false), EPS_WRITTEN);
}

}  // namespace
}  // namespace kurvo
