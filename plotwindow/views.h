// The plot window's views: the zoom history and the saved views, Box Zoom,
// Undo Zoom, Save View, Rest View, Coord Match, the unzoomed view that follows
// the window's shape, and panning with the scroll bars.  Everything here is
// arithmetic on the engine's view; the window wires its menu, mouse and
// scroll bars to it and redraws when it is told that the view changed.
#pragma once

#include <string>
#include <vector>

#include "graphics/geometry.h"
#include "plotwindow/base_view.h"
#include "plotwindow/view_ring.h"

namespace kurvo {

// The zoom box: drawn with the left button, in device (pixel) coordinates.
struct ZoomBox {
  bool dragging = false;
  bool shown = false;
  DevicePoint corner1, corner2;
};

struct ViewState {
  double zoomX = 1, zoomY = 1;
  ZoomFactors baseZoom;
  // An image (--png) shows the whole page in its unzoomed view, centred.
  bool wholePage = false;
  Matrix savedUserCtm;   // the CTM before Coord Match was switched on
  ViewRing viewHistory;  // the current record is the view in force
  ViewRing savedViews;
  ZoomBox box;
};

// Read and written under drawingMutex.
extern ViewState viewState;

// Every operation here takes drawingMutex, so the window runs them on its
// worker thread; plotMenuStates, the read-out and the scroll bars' states are
// for the GUI thread.

// The plot window's menu commands on views.
enum ViewCommand : int {
  CMD_UNDO_ZOOM = 601,
  CMD_COORD_MATCH = 604,
  CMD_RELATIVE_COORDS = 605,
  CMD_BOX_ZOOM = 607,
  CMD_SAVE_VIEW = 608,
  CMD_REST_VIEW = 609,
};

// Runs one of them; its message, empty when it did what it should.
std::string viewCommand(int command);
// The same, showing the message modally.
void runViewCommand(int command);

std::string undoZoom();
std::string boxZoom();
void saveView();
std::string restView();
// Refused with "script is running" while a script executes.
std::string coordMatch();

// Both rings afresh: the history holds the whole page, no view is saved.
void resetViews();
// The runner's full reset of the views: the base view, resetViews, the
// markers removed, the scroll bars told.
void resetViewsFully();
// The unzoomed view of the zoom factors: corners 0 0 20/zx 26/zy.
void baseView(ZoomFactors zoom);
// The window's size handler: the base view from the client's shape.
void baseViewForShape(int width, int height);
void setView(const PageView& v);
// Moves the view by `t` centimetres: direction 0 left, 1 right, 2 down, 3
// up, reversed by the pan_sense setting.
void panView(double t, int direction);
// The view in force.
PageView viewInForce();

// --- The zoom box's mouse handling -------------------------------------------

// The outlines the window draws with exclusive-or, in order (drawing one a
// second time erases it).
struct BoxOutline {
  DevicePoint corner1, corner2;
};
using BoxOutlines = std::vector<BoxOutline>;

BoxOutlines boxPress(DevicePoint pointer);
BoxOutlines boxMove(DevicePoint pointer);
BoxOutlines boxRelease(DevicePoint pointer);
// A repaint covers the box.
void forgetBox();

// --- Menu states ---------------------------------------------------------------

struct PlotMenuStates {
  bool undoZoomEnabled = false;
  bool restViewEnabled = false;
  bool coordMatchChecked = false;
  bool relativeCoordsChecked = false;
};
// From the published read-out and the rings' sizes; no drawingMutex.
PlotMenuStates plotMenuStates();

// Installs the runner's full-reset hook of the views; the plot window's
// set-up, shared by every mode.
void setUpPlotWindow();

}  // namespace kurvo
