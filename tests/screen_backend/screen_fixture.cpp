/*
 * Runs script text through the interpreter with an image as the screen device and reads the drawn
 * pixels back. SetUp selects an 800 by 1040 image; run then loads a new script and runEdited
 * changes one line of the loaded one, and both end in runBuffer. The pixel readers at and extent
 * go through image, which first ends the painting. The registered backend and observer are objects
 * the fixture owns, so they are unregistered before the fixture goes away.
 */
#include "screen_fixture.h"

#include "graphics/drawing_observer.h"
#include "graphics/setup.h"
#include "graphics/view.h"
#include "graphics/window_state.h"
#include "platform/thread.h"
#include "plot/setup.h"
#include "plot/stroke_fonts.h"
#include "plotwindow/base_view.h"
#include "script/interpreter.h"
#include "script/run_output.h"
#include "script/runner.h"
#include "text/files.h"
#include "text/linelist.h"
#include "text/settings.h"

namespace kurvo::test {

namespace {

// The script's buffer: a top marker and the lines, numbered from 1.
LineRecord* bufferOf(const std::string& text) {
  Message m;
  LineRecord* head = newBuffer(m);
  LineRecord* cursor = head;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    // The last line may lack a newline; from then becomes size + 1 and ends the loop. A final
    // newline adds no empty line: for "a\n" from becomes 2, the text's size.
    if (end == std::string::npos) end = text.size();
    insertLine(cursor, head, text.substr(from, end - from).c_str(), m, true);
    from = end + 1;
  }
  // A new buffer's own empty line follows the script's lines: drop it.
  cursor = cursor->next;
  removeLine(cursor, head, m);
  renumberFrom(head, nullptr);
  return head;
}

}  // namespace

void ScreenTest::SetUp() {
  installGraphics();
  setIncUpdate(false);
  useImage(800, 1040);
}

void ScreenTest::TearDown() {
  setDrawingObserver(nullptr);
  releaseAll();
  releaseGraphics();
  // screen_ is destroyed with the fixture after TearDown, so the backend must be unregistered
  // here.
  setScreenBackend(nullptr);
  freeScript();
  setIncUpdate(false);
}

void ScreenTest::freeScript() {
  // The lines hang off the record, so they go first, while ring_ can still be followed.
  if (ring_) freeLines(ring_->lines);
  freeLines(ring_);
  ring_ = nullptr;
}

void ScreenTest::useImage(int width, int height) {
  releaseGraphics();
  DrawingLock lock;
  setScreenBackend(nullptr);
  // The backend is built on the space and the space on the image, so they go in reverse order;
  // replacing image_ first would destroy the image under a living space.
  screen_.reset();
  space_.reset();
  image_ = std::make_unique<QImage>(width, height, QImage::Format_RGB32);
  image_->fill(Qt::white);
  space_ = std::make_unique<QtPresentationSpace>(*image_);
  screen_ = std::make_unique<ScreenBackend>(*space_);
  setScreenBackend(screen_.get());
  windowState.clientBox = ClientBox{0, 0, width, height};
  ASSERT_EQ(selectDevice(DEVICE_SCREEN), 0);
  applyBaseView(baseZoomForShape(width, height));
}

void ScreenTest::usePlotImage(int width, int height) {
  releaseGraphics();
  DrawingLock lock;
  setScreenBackend(nullptr);
  screen_.reset();
  plot_ = std::make_unique<PlotImage>(width, height);
  observer_ = std::make_unique<PlotImageObserver>(*plot_);
  setDrawingObserver(observer_.get());
  screen_ = std::make_unique<ScreenBackend>(plot_->space());
  setScreenBackend(screen_.get());
  windowState.clientBox = ClientBox{0, 0, width, height};
  ASSERT_EQ(selectDevice(DEVICE_SCREEN), 0);
  applyBaseView(baseZoomForShape(width, height));
}

void ScreenTest::setIncUpdate(bool on) {
  updateSettings([on](Settings& s) { s.inc_update = on ? 1 : 0; });
}

std::string ScreenTest::run(const std::string& source) {
  freeScript();
  Message m;
  ringInsert(ring_, "screen.kvs", m);
  ring_->lines = bufferOf(source);
  return runBuffer();
}

std::string ScreenTest::runEdited(int number, const std::string& text) {
  LineRecord* line = ring_->lines;
  for (int i = 0; i < number && line; ++i) line = line->next;
  EXPECT_NE(line, nullptr);
  if (!line) return "no such line";
  freeText(line->text);
  line->text = allocText(text.c_str());
  if (runnerState.resetLevel == 0) runnerState.resetLevel = 1;
  return runBuffer();
}

std::string ScreenTest::runBuffer() {
  Message m;
  LineRecord* errList = newSpecialBuffer(m);
  LineRecord* output = newSpecialBuffer(m);
  int result = RUN_OK;
  std::string message;
  // The lambda writes result and message by reference and they are read right after, so the call
  // must not return before the thread has finished.
  runOnThread(kInterpreterStackSize, [&] {
    armStackGuard(kInterpreterStackSize);
    LineRecord* listHead = ring_->lines;
    int line = 0, column = 0;
    result = runScript(ring_, listHead, line, errList, output, column, message);
  });
  freeLines(errList);
  freeLines(output);
  return result == RUN_ERROR ? message : "";
}

const QImage& ScreenTest::image() {
  DrawingLock lock;
  space_->endDrawing();
  return *image_;
}

RgbColour ScreenTest::at(int x, int y) {
  // QImage counts rows from the top: at height 1040, y = 0 reads row 1039.
  QRgb p = image().pixel(x, image_->height() - 1 - y);
  return {uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p))};
}

InkExtent ScreenTest::extent() {
  // The bounds start inverted, so the first inked pixel sets all four; a blank image keeps right
  // and top at -1 and count at 0.
  InkExtent e{image_->width(), -1, image_->height(), -1, 0};
  for (int y = 0; y < image_->height(); ++y)
    for (int x = 0; x < image_->width(); ++x) {
      if (!inked(x, y)) continue;
      e = {std::min(e.left, x), std::max(e.right, x), std::min(e.bottom, y), std::max(e.top, y),
           e.count + 1};
    }
  return e;
}

GpiPoint ScreenTest::device(double x, double y) {
  DrawingLock lock;
  DevicePoint d = toDevice({x, y});
  return {int32_t(roundHalfToZero(d.x)), int32_t(roundHalfToZero(d.y))};
}

void PlottingScreenTest::SetUp() {
  ScreenTest::SetUp();
  installPlotting();
  std::string message;
  if (!fontsLoaded()) {
    ASSERT_TRUE(loadFontsFrom(std::string(KURVO_RUNTIME_DIR) + "/fonts/", message)) << message;
  }
}

void PlottingScreenTest::TearDown() {
  releasePlotting();
  ScreenTest::TearDown();
}

}  // namespace kurvo::test
