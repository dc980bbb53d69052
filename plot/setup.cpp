/*
 * Enters the plotting built-ins in the built-in table, points the graphics and runner hooks at
 * plotting functions, and separately frees what plotting keeps between runs.
 */
#include "plot/setup.h"

#include "graphics/hooks.h"
#include "graphics/setup.h"
#include "plot/axes.h"
#include "plot/data_plot.h"
#include "plot/data_sets.h"
#include "plot/fit.h"
#include "plot/symbols.h"
#include "plot/text.h"
#include "plot/ticks.h"
#include "script/builtin_table.h"
#include "script/runner.h"

namespace kurvo {

namespace {

void registerPlotBuiltins() {
  registerAxesBuiltins();
  registerTextBuiltins();
  registerTickBuiltins();
  registerDataSetBuiltins();
  registerDataPlotBuiltins();
  registerFitBuiltins();
  registerSymbolBuiltins();
}

}  // namespace

void installPlotting() {
  installGraphics();
  addBuiltinRegistrar(registerPlotBuiltins);
  registerPlotBuiltins();
  graphicsHooks.makeSymbol = makeSymbol;
  graphicsHooks.axesDrawn = noteAxesDrawn;
  runnerHooks.setAlwaysLoad = setAlwaysLoad;
}

void releasePlotting() {
  // Also turns forced loading back on, so the next readdata reads its file; the built-ins and
  // hooks stay installed.
  freeDataSets();
  forgetLastDrawnAxes();
}

}  // namespace kurvo
