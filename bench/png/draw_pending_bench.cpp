// drawPending alone: the full redraw that the plot window repeats on every
// paint, of a million-segment stroke on an 800x1040 image.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/program_setup.h"
#include "graphics/pages.h"
#include "graphics/window_state.h"
#include "shell/png_output.h"

namespace {

std::string writeScript(const char* width) {
  std::string path = std::string("/tmp/kurvo-draw-pending-") + width + ".kvs";
  std::ofstream(path) << "main()\n{\n  int i;\n  set(16, " << width
                      << ");\n  moveto(1, 1);\n  for (i = 1; i <= 1000000; i++)\n"
                         "    lineto(1 + 18 * (i % 1000) / 1000.0, 1 + 24 * i / 1000000.0);\n"
                         "  stroke();\n}\n";
  return path;
}

void redraw(benchmark::State& state, const char* width) {
  if (!kurvo::bench::setUp(state)) return;
  std::string script = writeScript(width);
  int status = kurvo::writePngOfScript("/tmp/kurvo-draw-pending.png", {}, script, [&] {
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

void BM_DrawPendingWide(benchmark::State& state) { redraw(state, "0.05"); }
void BM_DrawPendingThin(benchmark::State& state) { redraw(state, "0.02"); }

BENCHMARK(BM_DrawPendingWide)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPendingThin)->Unit(benchmark::kMillisecond);

}  // namespace
