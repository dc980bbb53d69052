// Installing the plotting library on top of the graphics engine: its rows
// of the built-in table and the engine's and runner's hooks into it.
#pragma once

namespace kurvo {

// Installs the graphics engine and the plotting library; the batch modes,
// the program and the tests call it before they run scripts.
void installPlotting();
// Frees what the library holds between runs (data sets, the copy of the
// frame drawn last).
void releasePlotting();

}  // namespace kurvo
