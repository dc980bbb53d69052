// drawPending alone: the full redraw that the plot window repeats on every
// paint, on an 800x1040 image, of a million-segment stroke and of a data plot
// of a million rows (a smooth signal, and one with noise, whose line crosses
// itself all the time).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "bench/program_setup.h"
#include "graphics/pages.h"
#include "graphics/window_state.h"
#include "shell/qt/png_output.h"

namespace {

std::string writeScript(const char* width) {
  std::string path = std::string("/tmp/kurvo-draw-pending-") + width + ".kvs";
  std::ofstream(path) << "main()\n{\n  int i;\n  set(16, " << width
                      << ");\n  moveto(1, 1);\n  for (i = 1; i <= 1000000; i++)\n"
                         "    lineto(1 + 18 * (i % 1000) / 1000.0, 1 + 24 * i / 1000000.0);\n"
                         "  stroke();\n}\n";
  return path;
}

std::string writeDataPlotScript(double noise) {
  std::string data = "/tmp/kurvo-draw-pending.dat";
  std::ofstream rows(data);
  std::mt19937 random(1);
  std::normal_distribution<double> gauss(0, noise > 0 ? noise : 1);
  for (int i = 0; i < 1000000; ++i) {
    double t = i / 1000.0;
    double y = std::sin(t) * std::exp(-t / 400) + (noise > 0 ? gauss(random) : 0);
    rows << t << ' ' << y << '\n';
  }
  std::string path = "/tmp/kurvo-draw-pending-plot.kvs";
  std::ofstream(path) << "double *d;\n\nmain()\n{\n  readdata(\"" << data
                      << "\", d);\n  plotdata(d);\n}\n";
  return path;
}

void redraw(benchmark::State& state, const std::string& script, kurvo::PngOptions options = {}) {
  if (!kurvo::bench::setUp(state)) return;
  options.hitGrid = true;  // as the plot window redraws
  int status = kurvo::writePngOfScript("/tmp/kurvo-draw-pending.png", options, script, [&] {
    for (auto _ : state) {
      kurvo::DrawingLock lock;
      kurvo::clearView();
      kurvo::setAllStates(kurvo::STATE_TO_DRAW);
      kurvo::drawPending();
    }
  });
  std::remove(script.c_str());
  std::remove("/tmp/kurvo-draw-pending.png");
  // A failed script would leave nothing to draw: no figure then.
  if (status != 0) state.SkipWithError("the script failed");
  state.SetItemsProcessed(state.iterations() * 1000000);
}

void BM_DrawPendingWide(benchmark::State& state) { redraw(state, writeScript("0.05")); }
void BM_DrawPendingThin(benchmark::State& state) { redraw(state, writeScript("0.02")); }
void BM_DrawPendingDataPlot(benchmark::State& state) { redraw(state, writeDataPlotScript(0)); }
void BM_DrawPendingNoisyDataPlot(benchmark::State& state) {
  redraw(state, writeDataPlotScript(0.3));
}
kurvo::PngOptions aliased() {
  kurvo::PngOptions options;
  options.aliased = true;
  return options;
}

void BM_DrawPendingDataPlotAliased(benchmark::State& state) {
  redraw(state, writeDataPlotScript(0), aliased());
}
void BM_DrawPendingNoisyDataPlotAliased(benchmark::State& state) {
  redraw(state, writeDataPlotScript(0.3), aliased());
}

BENCHMARK(BM_DrawPendingWide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPendingThin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPendingDataPlot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPendingNoisyDataPlot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPendingDataPlotAliased)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPendingNoisyDataPlotAliased)->Unit(benchmark::kMillisecond);

}  // namespace
