// The plot window "Kurvo Display": its menu bar, accelerators and scroll
// bars, the picture as its client, the worker that does everything that
// touches the picture, the mouse handed to the worker, printing and the EPS
// file command; the close box does nothing (the program ends from the
// editor), its placement is kept in the settings, and its minimising and
// restoring are shared with the editor's frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window_services.h"
#include "plotwindow/qt/plot_display.h"
#include "plotwindow/qt/plot_worker.h"
#include "plotwindow/scroll_bars.h"
#include "ui/program_frame.h"

class QMenu;
class QScrollBar;

namespace kurvo {

class ModalService;
class PlotCanvas;
struct KeywordAction;

class PlotWindow : public ProgramFrame {
 public:
  // The dialogs are asked of `modal`; the window is not shown yet.
  explicit PlotWindow(ModalService& modal, QWidget* parent = nullptr);
  ~PlotWindow() override;

  // Placed and sized from the settings (a first start gets a page's shape);
  // beside the editor's frame `editorFrame` (when given) where the settings
  // would put it over the editor.
  void placeFromSettings(const QRect& editorFrame = QRect());

  PlotCanvas& canvas() { return *canvas_; }
  PlotWorker& worker() { return worker_; }
  PlotDisplay& display() { return display_; }
  QScrollBar& scrollBar(bool vertical) { return vertical ? *vBar_ : *hBar_; }

  // A menu command or accelerator by its number.
  void command(int code);
  // The view changed elsewhere (a run's reset, Redraw): all drawn again.
  void viewChanged();
  // The scroll bars follow the published view.
  void updateScrollBars();
  // The Print and EPS file commands, also for the editor's frame.
  void printPicture();
  void exportEps();
  // The EPS file to `path` (on the worker), its failure shown as a message.
  void writeEps(const std::string& path);
  // Blinks what a script line drew (on the worker).
  void flashLine(int32_t line);
  // The minimised or normal state the editor's frame asks for.
  void followFrameState(FrameState state);

  // The link the editor's frame calls.
  std::shared_ptr<PlotWindowLink> link();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Minimising and restoring are followed by the editor's frame.
  void frameStateChanged(FrameState state) override;

 private:
  void onGui(std::function<void(PlotWindow&)> work);
  void buildMenus();
  void buildKeywordMenus();
  void connectCanvas();
  void connectScrollBar(bool vertical);
  // Pans by a bar's action on the worker; the bars follow.
  void scroll(bool vertical, ScrollAction action, int sliderPosition);
  void updateMenuStates();
  void keyPressed(const QKeyEvent& event);
  void showBoxOf(const std::function<void()>& change);
  void carryOut(const KeywordAction& action);
  void popUp(QMenu& menu);
  // The editor's current file's name, as its last snapshot says.
  static std::string currentFileName();
  // Where the EPS file goes: a save dialog; empty when cancelled.
  std::string askEpsPath();
  int chooseQueue(const std::vector<std::string>& queues);

  ModalService& modal_;
  PlotDisplay display_;
  PlotWorker worker_;
  PlotCanvas* canvas_;
  QScrollBar* hBar_;
  QScrollBar* vBar_;
  QMenu* optionsMenu_ = nullptr;  // "SetO", also popped up in the client
  QMenu* valuePopup_;
  std::vector<QAction*> viewItems_;  // by command
};

}  // namespace kurvo
