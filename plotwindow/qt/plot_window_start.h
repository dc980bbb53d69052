// The plot window as the interactive program starts and releases it: made on
// the services' modal dialogs, linked to the editor as its plot window, told
// of view and scroll-bar changes, the source of the editor's coordinate text,
// placed from the settings and shown.
#pragma once

#include <memory>

#include "ui/qt_window_services.h"

namespace kurvo {

class PlotWindow;

// The plot window's listeners added to `listeners`, which the program then
// hands to the services (with its own).
void listenForPlotWindow(QtWindowServices::Listeners& listeners, PlotWindow& window);

// Makes, links and shows the window (GUI thread, before the editor starts),
// beside the editor's frame `editorFrame` when the settings give it no
// place of its own.
std::unique_ptr<PlotWindow> startPlotWindow(QtWindowServices& services,
                                            const QRect& editorFrame = QRect());
// Unlinks it, lets its worker finish and frees it (after the editor ended).
void releasePlotWindow(std::unique_ptr<PlotWindow>& window, QtWindowServices& services);

}  // namespace kurvo
