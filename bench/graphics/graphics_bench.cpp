// The drawing engine on large pictures: a million lineto segments in one
// stroke and a hundred thousand filled boxes.  Each is run as `kurvo --run`
// runs it (the back end that draws nothing), then the displayed list is
// drawn again through the recording back end.  Counters: the memory each
// display item takes, measured by the allocator.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <string>

#include "bench/program_setup.h"
#include "graphics/backend/recording_backend.h"
#include "graphics/display_list.h"
#include "graphics/items.h"
#include "graphics/pages.h"
#include "graphics/setup.h"
#include "graphics/window_state.h"
#include "shell/batch_run.h"
#include "text/files.h"

namespace {

using kurvo::bench::setUp;

std::string scriptPath(const char* name) { return std::string(KURVO_BENCH_SCRIPTS) + "/" + name; }

size_t allocatedBytes() { return mallinfo2().uordblks; }

size_t displayedNodes() {
  size_t count = 0;
  for (kurvo::DisplayNode* n = kurvo::displayedList.first(); n; n = kurvo::displayedList.after(n))
    ++count;
  return count;
}

// The run of a script, start to end, with its picture flushed.  The script
// runs on the interpreter's thread: the case is timed in real time.
void runScript(benchmark::State& state, const char* name) {
  if (!setUp(state)) return;
  std::string path = scriptPath(name);
  size_t nodes = 0;
  double bytesPerItem = 0;
  for (auto _ : state) {
    state.PauseTiming();
    kurvo::releaseGraphics();
    size_t before = allocatedBytes();
    state.ResumeTiming();
    if (kurvo::runScriptFile(path) != 0) {
      state.SkipWithError("the script failed");
      break;  // no timing calls after a skip
    }
    state.PauseTiming();
    nodes = displayedNodes();
    bytesPerItem = double(allocatedBytes() - before) / double(nodes);
    state.ResumeTiming();
  }
  state.counters["items"] = double(nodes);
  state.counters["bytes_per_item"] = bytesPerItem;
  kurvo::releaseGraphics();
}

// drawPending of the whole displayed picture through the recording back end.
void drawAgain(benchmark::State& state, const char* name) {
  if (!setUp(state)) return;
  if (kurvo::runScriptFile(scriptPath(name)) != 0) {
    state.SkipWithError("the script failed");
    kurvo::releaseGraphics();
    return;
  }
  kurvo::RecordingBackend recorder;
  kurvo::setScreenBackend(&recorder);
  size_t calls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    recorder.clear();
    kurvo::setAllStates(kurvo::STATE_TO_DRAW);
    state.ResumeTiming();
    kurvo::drawPending();
    calls = recorder.records().size();
  }
  state.counters["backend_calls"] = double(calls);
  kurvo::setScreenBackend(nullptr);
  kurvo::releaseGraphics();
}

void BM_RunMillionLineto(benchmark::State& state) { runScript(state, "lines.kvs"); }
void BM_DrawMillionLineto(benchmark::State& state) { drawAgain(state, "lines.kvs"); }
void BM_RunHundredThousandBoxes(benchmark::State& state) { runScript(state, "boxes.kvs"); }
void BM_DrawHundredThousandBoxes(benchmark::State& state) { drawAgain(state, "boxes.kvs"); }

BENCHMARK(BM_RunMillionLineto)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DrawMillionLineto)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RunHundredThousandBoxes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DrawHundredThousandBoxes)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
