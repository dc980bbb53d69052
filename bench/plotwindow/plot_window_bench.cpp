// The plot window's speed on the offscreen platform: the repaint after a
// resize of a million-point picture and of many areas and wide lines (the
// worker's resize, the full redraw, the published image painted), the incremental update after a
// one-line edit of a 100000-item picture with inc_update on (the items drawn are counted), and a
// run of examples/fit.kvs until its picture is shown.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "bench/program_setup.h"
#include "graphics/pages.h"
#include "graphics/window_state.h"
#include "platform/qt/plot_image.h"
#include "platform/thread.h"
#include "plotwindow/qt/plot_canvas.h"
#include "plotwindow/qt/plot_window.h"
#include "plotwindow/views.h"
#include "screen_backend/plot_image_observer.h"
#include "screen_backend/screen_backend.h"
#include "script/interpreter.h"
#include "script/runner.h"
#include "shell/batch_run.h"
#include "text/files.h"
#include "text/linelist.h"
#include "text/settings.h"
#include "ui/modal_service.h"

namespace {

// The program's set-up and the views' rings.
bool setUp(benchmark::State& state) {
  if (!kurvo::bench::setUp(state)) return false;
  kurvo::setUpPlotWindow();
  return true;
}

std::string writeFile(const std::string& name, const std::string& text) {
  std::string path = "/tmp/kurvo-plotwindow-bench-" + name;
  std::ofstream(path) << text;
  return path;
}

// The window with a client of `width` by `height`, shown and settled.
struct Window {
  kurvo::ModalService modal;
  kurvo::PlotWindow window{modal};
  Window(int width, int height) {
    window.show();
    resizeClient(width, height);
  }
  void resizeClient(int width, int height) {
    QSize frame = window.size() - window.canvas().size();
    window.resize(QSize(width, height) + frame);
    settle();
  }
  // Until the worker is done and the canvas has painted what it published.
  void settle() {
    QApplication::processEvents();
    window.worker().waitIdle();
    QApplication::processEvents();
  }
};

// The repaint after a resize of the picture that `body` (main's) draws,
// `items` of it.
void repaintAfterResize(benchmark::State& state, const std::string& body, int64_t items) {
  if (!setUp(state)) return;
  std::string script = writeFile("picture.kvs", "main()\n{\n" + body + "}\n");
  Window w(800, 1040);
  kurvo::runScriptFile(script, [&](int status) {
    w.settle();
    int step = 0;
    for (auto _ : state) {
      ++step;
      w.resizeClient(800 + step % 2, 1040);
    }
    return status;
  });
  std::remove(script.c_str());
  state.SetItemsProcessed(state.iterations() * items);
}

void BM_RepaintAfterResize(benchmark::State& state) {
  repaintAfterResize(state,
                     "  int i;\n  moveto(1, 1);\n  for (i = 1; i <= 1000000; i++)\n"
                     "    lineto(1 + 18 * (i % 1000) / 1000.0, 1 + 24 * i / 1000000.0);\n"
                     "  stroke();\n",
                     1000000);
}
BENCHMARK(BM_RepaintAfterResize)->Unit(benchmark::kMillisecond)->UseRealTime();

// Areas and wide lines, whose insides the hit grid records: 4000 filled
// boxes of two colours (fill groups of one box each, 12 by 10 pixels) and
// 4000 strokes 8 pixels wide across them.
void BM_RepaintFillsAndWideLinesAfterResize(benchmark::State& state) {
  repaintAfterResize(state,
                     "  int i;\n  double x, y;\n  for (i = 0; i < 4000; i++) {\n"
                     "    x = 1 + (i % 50) * 0.36; y = 1 + (i / 50) * 0.3;\n"
                     "    set(13, 1 + i % 2); box(x, y, x + 0.3, y + 0.25); fill();\n"
                     "    set(16, 0.2); moveto(x, y); rlineto(0.3, 0.25); stroke();\n"
                     "  }\n",
                     8000);
}
BENCHMARK(BM_RepaintFillsAndWideLinesAfterResize)->Unit(benchmark::kMillisecond)->UseRealTime();

// Counts the items the screen is asked to draw, and draws them.
class CountingScreen : public kurvo::Backend {
 public:
  explicit CountingScreen(kurvo::ScreenBackend& screen) : screen_(screen) {}
  long drawn = 0;
  void setCurrentItem(const kurvo::DisplayItem* item) override {
    if (item) ++drawn;
    screen_.setCurrentItem(item);
  }
  void drawSegment(const kurvo::SegmentRecord& s) override { screen_.drawSegment(s); }
  void emitPathSegment(kurvo::DevicePoint a, kurvo::DevicePoint b) override {
    screen_.emitPathSegment(a, b);
  }
  void beginFillGroup(int c) override { screen_.beginFillGroup(c); }
  void endFillGroup(int c, kurvo::FillRule r) override { screen_.endFillGroup(c, r); }
  void beginFilledPolygon(int c) override { screen_.beginFilledPolygon(c); }
  void endFilledPolygon(int c) override { screen_.endFilledPolygon(c); }
  void beginClipPath() override { screen_.beginClipPath(); }
  void endClipPath(kurvo::FillRule r) override { screen_.endClipPath(r); }
  void resetClip() override { screen_.resetClip(); }
  void clearView(const kurvo::DeviceBox& box) override { screen_.clearView(box); }
  void highlightSegment(kurvo::DevicePoint a, kurvo::DevicePoint b, int c) override {
    screen_.highlightSegment(a, b, c);
  }
  void liftClip() override { screen_.liftClip(); }
  void restoreClip() override { screen_.restoreClip(); }
  bool allocateHitGrid(const kurvo::DeviceBox& box) override {
    return screen_.allocateHitGrid(box);
  }
  void clearHitGrid() override { screen_.clearHitGrid(); }

 private:
  kurvo::ScreenBackend& screen_;
};

// The script in a buffer of the ring, run as Exec runs it.
struct ScriptBuffer {
  kurvo::FileRecord* ring = nullptr;
  explicit ScriptBuffer(const std::string& text) {
    kurvo::Message m;
    kurvo::ringInsert(ring, "items.kvs", m);
    kurvo::LineRecord* head = kurvo::newBuffer(m);
    kurvo::LineRecord* cursor = head;
    size_t from = 0;
    while (from < text.size()) {
      size_t end = text.find('\n', from);
      kurvo::insertLine(cursor, head, text.substr(from, end - from).c_str(), m, true);
      from = end + 1;
    }
    cursor = cursor->next;
    kurvo::removeLine(cursor, head, m);
    kurvo::renumberFrom(head, nullptr);
    ring->lines = head;
  }
  ~ScriptBuffer() {
    kurvo::freeLines(ring->lines);
    kurvo::freeLines(ring);
  }
  void edit(int number, const std::string& text) {
    kurvo::LineRecord* line = ring->lines;
    for (int i = 0; i < number; ++i) line = line->next;
    kurvo::freeText(line->text);
    line->text = kurvo::allocText(text.c_str());
    if (kurvo::runnerState.resetLevel == 0) kurvo::runnerState.resetLevel = 1;
  }
  void run() {
    kurvo::Message m;
    kurvo::LineRecord* errList = kurvo::newSpecialBuffer(m);
    kurvo::LineRecord* output = kurvo::newSpecialBuffer(m);
    kurvo::runOnThread(kurvo::kInterpreterStackSize, [&] {
      kurvo::armStackGuard(kurvo::kInterpreterStackSize);
      kurvo::LineRecord* head = ring->lines;
      int line = 0, column = 0;
      std::string message;
      kurvo::runScript(ring, head, line, errList, output, column, message);
    });
    kurvo::freeLines(errList);
    kurvo::freeLines(output);
  }
};

// 100000 strokes with the line style that `style` sets, then line 7, which
// each edit moves.
void incrementalUpdate(benchmark::State& state, const std::string& style) {
  if (!setUp(state)) return;
  kurvo::updateSettings([](kurvo::Settings& s) { s.inc_update = 1; });
  kurvo::PlotImage image(800, 1040);
  kurvo::ScreenBackend screen(image.space());
  CountingScreen counting(screen);
  kurvo::PlotImageObserver observer(image);
  {
    kurvo::DrawingLock lock;
    kurvo::setScreenBackend(&counting);
    kurvo::setDrawingObserver(&observer);
    kurvo::windowState.clientBox = {0, 0, 800, 1040};
    kurvo::selectDevice(kurvo::DEVICE_SCREEN);
  }
  kurvo::baseViewForShape(800, 1040);
  ScriptBuffer script(
      "main()\n{\n  int i;" + style +
      "\n  for (i = 0; i < 100000; i++) {\n"
      "    moveto(1 + (i % 300) * 0.06, 1 + (i / 300) * 0.07); rlineto(0.05, 0.05); stroke();\n"
      "  }\n  box(2, 2, 4, 4); stroke();\n}\n");
  script.run();
  long first = counting.drawn;
  int step = 0;
  long perEdit = 0;
  for (auto _ : state) {
    ++step;
    script.edit(7, "  box(2, 2, " + std::to_string(4 + step % 2) + ", 4); stroke();");
    long before = counting.drawn;
    script.run();
    perEdit = counting.drawn - before;
  }
  state.counters["first_run_drawn"] = double(first);
  state.counters["edit_drawn"] = double(perEdit);
  {
    kurvo::DrawingLock lock;
    kurvo::setDrawingObserver(nullptr);
    kurvo::setScreenBackend(nullptr);
    kurvo::clearLists();
  }
  kurvo::updateSettings([](kurvo::Settings& s) { s.inc_update = 0; });
}
void BM_IncrementalUpdateAfterOneLineEdit(benchmark::State& state) { incrementalUpdate(state, ""); }
BENCHMARK(BM_IncrementalUpdateAfterOneLineEdit)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same strokes dashed: the dash pattern of every kept stroke is traced
// before and after the merge.
void BM_IncrementalUpdateOfDashedStrokesAfterOneLineEdit(benchmark::State& state) {
  incrementalUpdate(state, " set(15, 0.02, 0.01);");
}
BENCHMARK(BM_IncrementalUpdateOfDashedStrokesAfterOneLineEdit)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A run of the example until the canvas has painted its picture.
void BM_FitExampleRunToPicture(benchmark::State& state) {
  if (!setUp(state)) return;
  std::string top = KURVO_SOURCE_DIR;
  // The examples are run from the top directory.
  if (chdir(top.c_str()) != 0) return state.SkipWithError("no examples");
  Window w(800, 1040);
  for (auto _ : state) {
    int status = kurvo::runScriptFile("examples/fit.kvs", [&](int status) {
      w.settle();
      return status;
    });
    if (status != 0) return state.SkipWithError("fit.kvs failed");
  }
}
BENCHMARK(BM_FitExampleRunToPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The application object lives in main, so that it is gone before the exit
// handlers destroy what Qt keeps in static storage (a static one, destroyed
// among them, crashed at exit).
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
