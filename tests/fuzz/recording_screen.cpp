/*
 * Runs script text against one process-wide recording back end, whose log is emptied before each
 * run so that no input sees the last one's records.
 */
#include "recording_screen.h"

#include "fuzz_support.h"
#include "graphics/view.h"
#include "graphics/window_state.h"
#include "plotwindow/base_view.h"

namespace kurvo::fuzz {

RecordingBackend& recordingScreen() {
  static RecordingBackend screen;
  static bool installed = false;
  DrawingLock lock;
  if (!installed) {
    installed = true;
    // A long drawing (dashes along long lines) makes millions of calls.
    screen.limitRecords(100000);
    setScreenBackend(&screen);
    // Keep this size equal to the one given to baseZoomForShape below.
    windowState.clientBox = ClientBox{0, 0, 800, 1040};
    selectDevice(DEVICE_SCREEN);
    applyBaseView(baseZoomForShape(800, 1040));
  }
  screen.clear();
  return screen;
}

int runOnRecordingScreen(std::string_view text) {
  recordingScreen();
  return runScriptWithinBudget(writeInput("s.kvs", text));
}

}  // namespace kurvo::fuzz
