/*
 * Runs the plot window. Menu choices, the mouse, keys and scroll bars arrive on the GUI thread,
 * and work that touches the view or the picture is posted to worker_. News for the widgets comes
 * back as closures posted to the GUI thread, with a QPointer to drop them once their target is
 * gone. Menus and accelerators meet in command(), and showBoxOf pairs a change of the zoom box
 * with the outline on the canvas. Work that waits, such as a blink or the question for a print
 * queue, belongs on the worker so that the window stays responsive.
 */
#include "plotwindow/qt/plot_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <thread>

#include "editor/requests.h"
#include "frame/delivery.h"
#include "frame/menus.h"
#include "graphics/pages.h"
#include "graphics/window_state.h"
#include "plotwindow/eps_writer.h"
#include "plotwindow/frame_placement.h"
#include "plotwindow/keyword_menus.h"
#include "plotwindow/plot_commands.h"
#include "plotwindow/qt/keyword_menu.h"
#include "plotwindow/qt/plot_canvas.h"
#include "plotwindow/qt/printing.h"
#include "plotwindow/qt/select_printer.h"
#include "plotwindow/readout.h"
#include "plotwindow/scroll_bars.h"
#include "plotwindow/views.h"
#include "screen_backend/hit_test.h"
#include "text/settings.h"
#include "ui/frame_state.h"
#include "ui/gui_thread.h"
#include "ui/key_event.h"
#include "ui/modal_service.h"
#include "ui/scroll_action.h"

namespace kurvo {

namespace {

// The client's size before the window has one: a page's shape.
constexpr int kFirstWidth = 400, kFirstHeight = 520;
// The value popup's ids start at GROUP_VALUE * 1000, so its third word has id 5002.
constexpr int kValueIds = 5000;

// Turns calls from elsewhere into closures for the GUI thread. It holds the window weakly and may
// outlive it; a call after the window is gone does nothing.
class PlotLink : public PlotWindowLink {
 public:
  explicit PlotLink(PlotWindow* window) : window_(window) {}
  void printPicture() override { onGui(&PlotWindow::printPicture); }
  void exportEps() override { onGui(&PlotWindow::exportEps); }
  void flashLine(int32_t line) override {
    QPointer<PlotWindow> w = window_;
    postToGui([w, line] {
      if (w) w->flashLine(line);
    });
  }
  void followFrameState(FrameState state) override {
    QPointer<PlotWindow> w = window_;
    postToGui([w, state] {
      if (w) w->followFrameState(state);
    });
  }

 private:
  void onGui(void (PlotWindow::*call)()) {
    QPointer<PlotWindow> w = window_;
    postToGui([w, call] {
      if (w) (w.data()->*call)();
    });
  }
  QPointer<PlotWindow> window_;
};

// On the menu bar a right press opens a menu as a left press does, in help
// mode; the bar itself would ignore it.
class HelpModeFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* target, QEvent* event) override {
    bool press = event->type() == QEvent::MouseButtonPress;
    // Press and release are both converted, so that the bar sees a complete left click.
    if (!press && event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::RightButton) return false;
    if (press) keywordMenuState.helpMode = true;
    QMouseEvent left(event->type(), mouse->position(), mouse->globalPosition(), Qt::LeftButton,
                     press ? Qt::LeftButton : Qt::NoButton, mouse->modifiers());
    // The copy carries the left button, so the test above lets it pass when it comes through this
    // filter again.
    QCoreApplication::sendEvent(target, &left);
    return true;
  }
};

// A thumb of the whole window leaves nothing to scroll over; Qt's slider
// shows it across the whole bar with an empty range.
void applyBar(QScrollBar& bar, const ScrollBarState& state) {
  QSignalBlocker quiet(bar);
  // With a range of 0 to 100, a thumb of 100 makes the range 0 to 0 and the bar cannot move; a
  // thumb of 40 leaves 0 to 100.
  bool whole = state.thumb >= state.rangeMax - state.rangeMin;
  bar.setRange(state.rangeMin, whole ? state.rangeMin : state.rangeMax);
  bar.setPageStep(std::max(1, state.thumb));
  bar.setValue(whole ? state.rangeMin : state.position);
}

// Sleeps for the length of the blink, so it must run on the worker; on the GUI thread it would
// freeze the window.
void blinkAndWait(const Blink& blink) {
  std::this_thread::sleep_for(kBlinkTime);
  endBlink(blink);
}

}  // namespace

PlotWindow::PlotWindow(ModalService& modal, QWidget* parent)
    : ProgramFrame(FrameWindow::PLOT, parent),
      modal_(modal),
      display_(kFirstWidth, kFirstHeight),
      worker_([this] { display_.drawAll(); }),
      canvas_(new PlotCanvas(display_.image())),
      hBar_(new QScrollBar(Qt::Horizontal)),
      vBar_(new QScrollBar(Qt::Vertical)),
      valuePopup_(new QMenu(this)) {
  setObjectName("KurvoFrame");
  setWindowTitle(kPlotTitle);
  setScrolledClient(canvas_, vBar_, hBar_);
  valuePopup_->setObjectName("ValuePopup");
  display_.image().setListener([this](const QRect&) { canvas_->frontImageChanged(); });
  // Posted ahead of the handlers being connected, so that the hooks are in place before the first
  // resize is asked for.
  worker_.post([this] { display_.install(); });
  buildKeywordMenus();
  buildMenus();
  connectCanvas();
  connectScrollBar(false);
  connectScrollBar(true);
  updateScrollBars();
}

PlotWindow::~PlotWindow() {
  // The order matters: a running drawing is cut short, uninstall takes display_ out of the global
  // hooks, and waitIdle holds the destructor until that is done. Otherwise the worker could still
  // use members being freed. The listener goes last, when the worker has nothing left to publish.
  worker_.stopDrawing();
  worker_.post([this] { display_.uninstall(); });
  worker_.waitIdle();
  display_.image().setListener(nullptr);
}

namespace {

FramePlacement placementOf(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

}  // namespace

void PlotWindow::placeFromSettings(const QRect& editorFrame) {
  int w = settingValue(&Settings::plot_width), h = settingValue(&Settings::plot_height);
  resize(w > 0 ? w : kFirstWidth, h > 0 ? h : kFirstHeight);
  // When either setting is zero or less, the default stands in for that side and the window's
  // position is left alone.
  if (w <= 0 || h <= 0) return;
  std::optional<FramePlacement> editor;
  // A null rectangle means there is no editor frame to go by, and the optional stays empty.
  if (!editorFrame.isNull()) editor = placementOf(editorFrame);
  QRect area = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
  FramePlacement at = plotFramePlacement(editor, placementOf(area));
  move(at.x, at.y);
}

std::shared_ptr<PlotWindowLink> PlotWindow::link() { return std::make_shared<PlotLink>(this); }

void PlotWindow::buildKeywordMenus() {
  menuBar()->installEventFilter(new HelpModeFilter(this));
  for (const KeywordMenu& menu : keywordMenus()) {
    QMenu* popup = makeKeywordMenu(menu, this, [this](int id) { command(id); });
    menuBar()->addMenu(popup);
    // Kept for carryOut, which opens this menu when a choice asks for the options.
    if (menu.submenuId == kSetOSubmenu) optionsMenu_ = popup;
  }
  connect(valuePopup_, &QMenu::triggered, this,
          [this](QAction* item) { command(item->data().toInt()); });
  // A popup dismissed without a choice takes its words away, so that the
  // next one starts afresh.
  connect(valuePopup_, &QMenu::aboutToHide, this, [this] {
    // Queued because the menu hides before it reports the chosen item, and clearing at once would
    // delete that item's action. The visibility test spares a popup that has been opened again in
    // the meantime.
    queueToGui([menu = QPointer<QMenu>(valuePopup_)] {
      if (menu && !menu->isVisible()) {
        menu->clear();
        keywordMenuState.popup.clear();
      }
    });
  });
}

void PlotWindow::buildMenus() {
  QMenu* menu = nullptr;
  int submenu = 0;
  for (const PlotMenuItem& item : plotMenuItems()) {
    // A menu starts wherever the submenu id changes, so the items of one submenu must stand
    // together in the table: 506, 505, 507 give three menus. The starting 0 differs from the first
    // id, so menu is set before its first use.
    if (item.submenuId != submenu) {
      submenu = item.submenuId;
      menu = menuBar()->addMenu(item.submenu);
      connect(menu, &QMenu::aboutToShow, this, [this] { updateMenuStates(); });
    }
    int code = item.command;
    // Qt marks the mnemonic with "&", so "R~eset" becomes "R&eset".
    QAction* action = menu->addAction(QString(item.text).replace('~', '&'), this,
                                      [this, code] { command(code); });
    action->setData(code);
    if (code == CMD_COORD_MATCH || code == CMD_RELATIVE_COORDS) action->setCheckable(true);
    viewItems_.push_back(action);
  }
}

// Runs whenever one of these menus is about to show, so a change of the view need not update the
// items itself.
void PlotWindow::updateMenuStates() {
  PlotMenuStates states = plotMenuStates();
  for (QAction* action : viewItems_) {
    switch (action->data().toInt()) {
      case CMD_UNDO_ZOOM:
        action->setEnabled(states.undoZoomEnabled);
        break;
      case CMD_REST_VIEW:
        action->setEnabled(states.restViewEnabled);
        break;
      case CMD_COORD_MATCH:
        action->setChecked(states.coordMatchChecked);
        break;
      case CMD_RELATIVE_COORDS:
        action->setChecked(states.relativeCoordsChecked);
        break;
      default:
        break;
    }
  }
}

void PlotWindow::connectCanvas() {
  PlotCanvas::Handlers handlers;
  handlers.resized = [this](int width, int height) {
    // The display belongs to the worker. The scroll bars are updated from inside the same job,
    // after resize has set the new view.
    worker_.post([this, width, height] {
      display_.resize(width, height);
      onGui([](PlotWindow& w) { w.updateScrollBars(); });
    });
    worker_.requestRedraw();
  };
  handlers.moved = [this](DevicePoint at) {
    setWindowTitle(QString::fromStdString(pointerTitle(at)));
    // A move with no left button held changes only the title; a drag also moves the zoom box.
    if (QApplication::mouseButtons() & Qt::LeftButton) showBoxOf([at] { boxMove(at); });
  };
  handlers.leftPressed = [this](DevicePoint at) {
    activateWindow();
    showBoxOf([at] { boxPress(at); });
  };
  handlers.leftReleased = [this](DevicePoint at) { showBoxOf([at] { boxRelease(at); }); };
  handlers.doubleClicked = [this](DevicePoint at) {
    worker_.post([at] {
      markPointer(at);
      doubleClickReadout(at);
    });
    windows::editor()->focusEditor();
  };
  handlers.rightPressed = [this](DevicePoint at) {
    worker_.post([this, at] {
      // The hit grid is searched on the worker, which also draws into it. A miss passes -1 as the
      // line and blinks nothing.
      Hit hit = findHit(display_.screen(), int32_t(at.x), int32_t(at.y));
      rightClickAt(at, hit.item ? hit.line : -1);
      if (hit.item) blinkAndWait(beginItemBlink(hit.item));
    });
    windows::editor()->focusEditor();
  };
  handlers.keyPressed = [this](const QKeyEvent& event) { keyPressed(event); };
  canvas_->setHandlers(std::move(handlers));
}

// Runs a change of the zoom box on the worker, then shows the box as it is.
void PlotWindow::showBoxOf(const std::function<void()>& change) {
  worker_.post([this, change] {
    change();
    ZoomBox box;
    {
      // The drawing shares viewState, so the box is copied under the lock and only the copy goes
      // to the GUI thread.
      DrawingLock lock;
      box = viewState.box;
    }
    QPointer<PlotCanvas> canvas(canvas_);
    postToGui([canvas, box] {
      if (canvas) canvas->showBox(box.shown, box.corner1, box.corner2);
    });
  });
}

// Accelerators first; whatever else types goes to the editor, which takes
// the focus.
void PlotWindow::keyPressed(const QKeyEvent& event) {
  TypedKeys typed = keyPressesOf(event);
  if (typed.refused) QApplication::beep();
  // Set once a press has reached the editor. deliverKey stands first in the || below, so later
  // presses are still delivered when this is already true.
  bool toEditor = false;
  for (const KeyPress& press : typed.presses) {
    // Code 0 means that the press is no accelerator.
    if (int code = acceleratorCommand(AcceleratorTable::PLOT_WINDOW, press))
      command(code);
    else if (!(press.alt && press.key == VirtualKey::NONE))  // Alt combinations type nothing
      toEditor = deliverKey(translateKey(press)) || toEditor;
  }
  if (toEditor) windows::editor()->focusEditor();
}

// The bars act on their actions and on the slider let go, never while it
// is dragged.
void PlotWindow::connectScrollBar(bool vertical) {
  QScrollBar* bar = vertical ? vBar_ : hBar_;
  bar->setTracking(false);
  connect(bar, &QScrollBar::actionTriggered, this, [this, bar, vertical](int action) {
    ScrollAction what = scrollActionOf(action);
    if (what == ScrollAction::SLIDER_TRACK) return;
    // Read before applyBar, which puts the slider back to where the view is.
    int position = bar->sliderPosition();
    // The bar shows where the view is, not where the click would move it.
    applyBar(*bar, plotScrollBarNow(vertical));
    scroll(vertical, what, position);
  });
  connect(bar, &QScrollBar::sliderReleased, this, [this, bar, vertical] {
    scroll(vertical, ScrollAction::SLIDER_POSITION, bar->sliderPosition());
  });
}

void PlotWindow::scroll(bool vertical, ScrollAction action, int position) {
  // Measured here because widgets may be read only on the GUI thread; the worker gets the number.
  int extent = vertical ? canvas_->deviceSize().height() : canvas_->deviceSize().width();
  worker_.post([this, vertical, action, position, extent] {
    std::optional<int> moved = scrollPlot(vertical, action, position, extent);
    // No value means that nothing moved, so neither the picture nor the bars need work.
    if (!moved) return;
    worker_.requestRedraw();
    onGui([vertical, moved](PlotWindow& w) {
      // Must come before setValue below, as it writes the view's own position into the bar.
      w.updateScrollBars();
      // Where the step put it, which the view's position may round down.
      QSignalBlocker quiet(w.scrollBar(vertical));
      w.scrollBar(vertical).setValue(*moved);
    });
  });
}

// The worker's news for the window, dropped when the window is gone.
void PlotWindow::onGui(std::function<void(PlotWindow&)> work) {
  QPointer<PlotWindow> self(this);
  postToGui([self, work = std::move(work)] {
    if (self) work(*self);
  });
}

void PlotWindow::updateScrollBars() {
  applyBar(*hBar_, plotScrollBarNow(false));
  applyBar(*vBar_, plotScrollBarNow(true));
}

void PlotWindow::popUp(QMenu& menu) {
  // The hint stands in for the size, which a menu not yet shown does not have.
  QSize size = menu.sizeHint();
  QPoint origin = canvas_->mapToGlobal(QPoint(0, 0));
  QPoint at(centredPopup(origin.x(), canvas_->width(), size.width()),
            centredPopup(origin.y(), canvas_->height(), size.height()));
  menu.popup(at, menu.actions().isEmpty() ? nullptr : menu.actions().front());
}

void PlotWindow::carryOut(const KeywordAction& chosen) {
  // The copy gives up its popup words once the menu holds them, while `chosen` keeps them for the
  // tests at the end.
  KeywordAction action = chosen;
  if (!action.popup.empty()) {
    valuePopup_->clear();
    for (size_t k = 0; k < action.popup.size(); ++k)
      valuePopup_->addAction(QString::fromStdString(action.popup[k]))->setData(kValueIds + int(k));
    // The words stand in the same order as the menu's ids, so id 5001 belongs to popup[1].
    keywordMenuState.popup = action.popup;
    action.popup.clear();
  }
  bool popOptions = action.popUpOptions && action.refused.empty();
  // The read-out switch publishes under drawingMutex: on the worker.
  worker_.post([action] { performKeywordAction(action); });
  // A refusal or a help text takes the place of the choice, so no popup opens.
  if (!chosen.refused.empty() || !chosen.helpTopic.empty()) return;
  if (!chosen.popup.empty()) popUp(*valuePopup_);
  if (popOptions && optionsMenu_) popUp(*optionsMenu_);
}

void PlotWindow::command(int code) {
  switch (plotCommandRoute(code)) {
    case PlotCommandRoute::KEYWORD: {
      // One snapshot gives both the line and the cursor, so the two belong together even if the
      // editor moves on.
      auto snapshot = editorSnapshot();
      carryOut(keywordChoice(code, {snapshot->workingCopy, snapshot->workingIndex}));
      if (code >= kValueIds) valuePopup_->clear();
      break;
    }
    case PlotCommandRoute::EDITOR_FRAME:
      deliverMenuCommand(code);
      break;
    case PlotCommandRoute::PRINT:
      printPicture();
      break;
    case PlotCommandRoute::EPS_FILE:
      exportEps();
      break;
    case PlotCommandRoute::HELP_TOPIC:
      // Posted so that reading the topic, or a modal message about a missing one, does not hold up
      // the GUI thread.
      worker_.post([code] { showHelpTopic(plotHelpTopic(code), true); });
      break;
    case PlotCommandRoute::VIEW:
      // Sent through showBoxOf because a view command can change the zoom box too. The bars are
      // updated after the command has run.
      showBoxOf([this, code] {
        runViewCommand(code);
        onGui([](PlotWindow& w) { w.updateScrollBars(); });
      });
      worker_.requestRedraw();
      break;
    case PlotCommandRoute::REDRAW:
      worker_.post(redrawPlot);
      worker_.requestRedraw();
      break;
    case PlotCommandRoute::RESET:
      worker_.post([this] {
        // An empty string means the reset was done; otherwise it holds the reason for the refusal.
        std::string problem = resetPlot();
        if (!problem.empty()) windows::message(problem);
        onGui([](PlotWindow& w) { w.updateScrollBars(); });
      });
      worker_.requestRedraw();
      break;
    case PlotCommandRoute::STOP_DRAW:
      // Called directly: as posted work it would wait behind the very drawing it is meant to stop.
      worker_.stopDrawing();
      break;
    case PlotCommandRoute::DEFAULT:
      // Leaves before the focus test, so the editor does not get the focus.
      return;
  }
  if (focusesEditorAfter(code)) windows::editor()->focusEditor();
}

// A repaint covers the zoom box.
void PlotWindow::viewChanged() {
  showBoxOf(forgetBox);
  worker_.requestRedraw();
  updateScrollBars();
}

std::string PlotWindow::currentFileName() {
  // Works from the snapshot and touches no widget, so the worker can call it while printing or
  // exporting. Without a buffer the name is empty.
  auto snapshot = editorSnapshot();
  return snapshot->buffers.empty() ? std::string() : snapshot->buffers.front().name;
}

// Called from the print job on the worker, which waits for the answer. The dialog's codes count
// from 1 and 0 stands for no choice, so code 2 gives index 1 and a cancelled dialog gives -1.
int PlotWindow::chooseQueue(const std::vector<std::string>& queues) {
  return modal_.ask([queues](QWidget* parent) { return makeSelectPrinterDialog(parent, queues); },
                    0) -
         1;
}

void PlotWindow::printPicture() {
  worker_.post([this] {
    std::string message;
    // The qualified name picks the free function; a bare one would find this member instead.
    int status = kurvo::printPicture(
        currentFileName(), [this](const auto& queues) { return chooseQueue(queues); }, message);
    if (status != 0) windows::message(message);
  });
  worker_.requestRedraw();
}

std::string PlotWindow::askEpsPath() {
  // Shared with the dialog's signal handler, so the path is still there when the dialog has gone.
  auto chosen = std::make_shared<QString>();
  int code = modal_.ask(
      [chosen](QWidget* parent) {
        auto* dialog = new QFileDialog(parent, "EPS file", QString(), "EPS files (*.eps)");
        dialog->setObjectName("EpsFile");
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // The writer asks before it replaces a file.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        QObject::connect(dialog, &QFileDialog::fileSelected,
                         [chosen](const QString& file) { *chosen = file; });
        return dialog;
      },
      QDialog::Rejected);
  // A dialog that was not accepted gives an empty path, on which exportEps writes nothing.
  return code == QDialog::Accepted ? chosen->toStdString() : std::string();
}

void PlotWindow::exportEps() {
  std::string path = askEpsPath();
  if (!path.empty()) writeEps(path);
}

void PlotWindow::writeEps(const std::string& path) {
  // Captures the path by value and nothing of the window, so the job does not depend on the
  // caller's string.
  worker_.post([path] {
    std::string message;
    if (writeEpsFile(path, currentFileName(), message) != EPS_WRITTEN) windows::message(message);
  });
  worker_.requestRedraw();
}

// Goes to the worker because blinkAndWait sleeps.
void PlotWindow::flashLine(int32_t line) {
  worker_.post([line] { blinkAndWait(beginLineBlink(line)); });
}

// A change that follows the editor's frame is not told back to it (the news
// would cross a later change of that frame's on the way).
void PlotWindow::followFrameState(FrameState state) {
  // After the other frame's own change has been handled.
  QPointer<PlotWindow> self(this);
  queueToGui([self, state] {
    if (!self) return;
    std::optional<FrameState> follow = followingFrameState(state, frameStateOf(*self));
    // No value means that this frame has nothing to follow.
    if (!follow) return;
    // Must come before the calls below, since it announces the state change they cause.
    self->expectFrameState(*follow);
    if (follow == FrameState::MINIMISED) self->showMinimized();
    if (follow == FrameState::NORMAL) self->showNormal();
  });
}

// The program ends from the editor; the plot window stays.
void PlotWindow::closeEvent(QCloseEvent* event) { event->ignore(); }

void PlotWindow::frameStateChanged(FrameState state) {
  // Maximising this window leaves the editor's frame as it is; its other states are passed on.
  if (state != FrameState::MAXIMISED) windows::editor()->followFrameState(state);
}

}  // namespace kurvo
