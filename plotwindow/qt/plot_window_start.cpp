/*
 * Ties the window to the services in both directions: listeners call into it through a guarded
 * pointer, and the editor gets a link and a coordinate source, both withdrawn before the window is
 * freed.
 */
#include "plotwindow/qt/plot_window_start.h"

#include <QPointer>

#include "plotwindow/qt/plot_window.h"
#include "plotwindow/readout.h"
#include "plotwindow/views.h"

namespace kurvo {

void listenForPlotWindow(QtWindowServices::Listeners& listeners, PlotWindow& window) {
  // A QPointer turns null when the window is destroyed, so listeners still registered after that
  // do nothing.
  QPointer<PlotWindow> w(&window);
  listeners.view = [w] {
    if (w) w->viewChanged();
  };
  listeners.scrollBars = [w] {
    if (w) w->updateScrollBars();
  };
}

std::unique_ptr<PlotWindow> startPlotWindow(QtWindowServices& services, const QRect& editorFrame) {
  setUpPlotWindow();
  auto window = std::make_unique<PlotWindow>(services.modal());
  windows::installPlotWindow(window->link());
  services.setCoordinateSource(coordinateText);
  window->placeFromSettings(editorFrame);
  window->show();
  return window;
}

void releasePlotWindow(std::unique_ptr<PlotWindow>& window, QtWindowServices& services) {
  windows::installPlotWindow(nullptr);
  services.setCoordinateSource(nullptr);
  window.reset();
}

}  // namespace kurvo
