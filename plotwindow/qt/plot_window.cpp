#include "plotwindow/qt/plot_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMenuBar>
#include <QShortcut>
#include <QWindowStateChangeEvent>
#include <thread>

#include "editor/requests.h"
#include "graphics/pages.h"
#include "graphics/window_state.h"
#include "plotwindow/eps_writer.h"
#include "plotwindow/qt/plot_canvas.h"
#include "plotwindow/qt/printing.h"
#include "plotwindow/qt/select_printer.h"
#include "screen_backend/hit_test.h"
#include "text/keys.h"
#include "text/settings.h"
#include "ui/modal_service.h"

namespace kurvo {

namespace {

// The client's size before the window has one: the default client.
constexpr int kFirstWidth = 400, kFirstHeight = 520;

class PlotLink : public PlotWindowLink {
 public:
  explicit PlotLink(PlotWindow* window) : window_(window) {}
  void printPicture() override {
    if (window_) window_->printPicture();
  }
  void exportEps() override {
    if (window_) window_->exportEps();
  }
  void flashLine(int32_t line) override {
    if (window_) window_->flashLine(line);
  }
  void followFrameState(FrameState state) override {
    if (window_) window_->followFrameState(state);
  }

 private:
  QPointer<PlotWindow> window_;
};

// The editor reads &C, then the digits and Return: it goes to the line.
void sendGoToLine(int32_t line) {
  std::vector<uint16_t> pushed{KEY_RETURN};
  std::string digits = std::to_string(line);
  for (auto c = digits.rbegin(); c != digits.rend(); ++c) pushed.push_back(charKey(*c));
  windows::editor()->putSequence(eventKey('C'), pushed);
}

}  // namespace

PlotWindow::PlotWindow(ModalService& modal, QWidget* parent)
    : QMainWindow(parent),
      modal_(modal),
      display_(kFirstWidth, kFirstHeight),
      worker_([this] { display_.drawAll(); }),
      canvas_(new PlotCanvas(display_.image(), this)) {
  setObjectName("KurvoFrame");
  setWindowTitle("Kurvo Display");
  setCentralWidget(canvas_);
  display_.image().setListener([this](const QRect&) { canvas_->frontImageChanged(); });
  buildMenus();
  connectCanvas();
}

PlotWindow::~PlotWindow() {
  worker_.stopDrawing();
  worker_.waitIdle();
  display_.image().setListener(nullptr);
}

void PlotWindow::placeFromSettings() {
  int w = settingValue(&Settings::plot_width), h = settingValue(&Settings::plot_height);
  resize(w > 0 ? w : kFirstWidth, h > 0 ? h : kFirstHeight);
  if (w > 0 && h > 0)
    move(settingValue(&Settings::plot_x_pos), settingValue(&Settings::plot_y_pos));
}

std::shared_ptr<PlotWindowLink> PlotWindow::link() { return std::make_shared<PlotLink>(this); }

void PlotWindow::buildMenus() {
  struct Item {
    const char* menu;
    const char* text;
    int command;
  };
  static constexpr Item kItems[] = {
      {"Misc", "~Redraw", 603},       {"Misc", "~Stop draw", 610}, {"Misc", "R~eset", 602},
      {"Zoom", "~Box Zoom", 607},     {"Zoom", "~Undo Zoom", 601}, {"Help", "~Help", 606},
      {"Help", "~Product Info", 321},
  };
  QMenu* menu = nullptr;
  QString title;
  for (const Item& item : kItems) {
    if (title != item.menu) {
      title = item.menu;
      menu = menuBar()->addMenu(title);
    }
    QString text = QString(item.text).replace('~', '&');
    int code = item.command;
    menu->addAction(text, this, [this, code] { command(code); });
  }
  // F10 goes to the editor's frame; Alt+H prints.
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
  connect(f10, &QShortcut::activated, this, [this] { command(311); });
  auto* print = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_H), this);
  connect(print, &QShortcut::activated, this, [this] { command(318); });
}

void PlotWindow::connectCanvas() {
  PlotCanvas::Handlers handlers;
  handlers.resized = [this](int width, int height) {
    worker_.post([this, width, height] { display_.resize(width, height); });
    worker_.requestRedraw();
  };
  handlers.rightPressed = [this](DevicePoint at) { rightClick(at); };
  handlers.typed = [](const QString& text) {
    auto editor = windows::editor();
    editor->insertText(text.toLatin1().toStdString());
    editor->focusEditor();
  };
  canvas_->setHandlers(std::move(handlers));
}

void PlotWindow::command(int code) {
  switch (code) {
    case 311:
      windows::editor()->postMenuCommand(uint16_t(code));
      break;
    case 318:
      printPicture();
      break;
    case 333:
      exportEps();
      break;
    case 603:
      worker_.post(removeMarkers);
      worker_.requestRedraw();
      break;
    case 610:
      worker_.stopDrawing();
      break;
    default:
      return;
  }
  if (code >= 311 && code <= 610) windows::editor()->focusEditor();
}

void PlotWindow::viewChanged() { worker_.requestRedraw(); }

std::string PlotWindow::currentFileName() {
  auto snapshot = editorSnapshot();
  return snapshot->buffers.empty() ? std::string() : snapshot->buffers.front().name;
}

int PlotWindow::chooseQueue(const std::vector<std::string>& queues) {
  return modal_.ask([queues](QWidget* parent) { return makeSelectPrinterDialog(parent, queues); },
                    0) -
         1;
}

void PlotWindow::printPicture() {
  worker_.post([this] {
    std::string message;
    int status = kurvo::printPicture(
        currentFileName(), [this](const auto& queues) { return chooseQueue(queues); }, message);
    if (status != 0) windows::message(message);
  });
  worker_.requestRedraw();
}

std::string PlotWindow::askEpsPath() {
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
  return code == QDialog::Accepted ? chosen->toStdString() : std::string();
}

void PlotWindow::exportEps() {
  std::string path = askEpsPath();
  if (!path.empty()) writeEps(path);
}

void PlotWindow::writeEps(const std::string& path) {
  worker_.post([path] {
    std::string message;
    if (writeEpsFile(path, currentFileName(), message) != EPS_WRITTEN) windows::message(message);
  });
  worker_.requestRedraw();
}

void PlotWindow::rightClick(DevicePoint at) {
  worker_.post([this, at] {
    Hit hit = findHit(display_.screen(), int32_t(at.x), int32_t(at.y));
    if (!hit.item) return;
    sendGoToLine(hit.line);
    windows::editor()->focusEditor();
    Blink blink = beginItemBlink(hit.item);
    std::this_thread::sleep_for(kBlinkTime);
    endBlink(blink);
  });
}

void PlotWindow::flashLine(int32_t line) {
  worker_.post([line] {
    Blink blink = beginLineBlink(line);
    std::this_thread::sleep_for(kBlinkTime);
    endBlink(blink);
  });
}

void PlotWindow::followFrameState(FrameState state) {
  if (state == FrameState::MINIMISED && !isMinimized()) showMinimized();
  if (state == FrameState::NORMAL && (isMinimized() || isMaximized())) showNormal();
}

// The program ends from the editor; the plot window stays.
void PlotWindow::closeEvent(QCloseEvent* event) { event->ignore(); }

void PlotWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  storePlacement();
}

void PlotWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  storePlacement();
}

void PlotWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  FrameState state = isMinimized()   ? FrameState::MINIMISED
                     : isMaximized() ? FrameState::MAXIMISED
                                     : FrameState::NORMAL;
  if (state == frameState_) return;
  frameState_ = state;
  if (state != FrameState::MAXIMISED) windows::editor()->followFrameState(state);
}

void PlotWindow::storePlacement() {
  if (isMinimized() || isMaximized() || !isVisible()) return;
  QRect g(pos(), size());
  auto x = int16_t(g.x()), y = int16_t(g.y()), w = int16_t(g.width()), h = int16_t(g.height());
  Settings now = settingsSnapshot();
  if (now.plot_x_pos == x && now.plot_y_pos == y && now.plot_width == w && now.plot_height == h)
    return;
  updateSettings([&](Settings& s) {
    s.plot_x_pos = x;
    s.plot_y_pos = y;
    s.plot_width = w;
    s.plot_height = h;
  });
  settingsUnchanged = false;
}

}  // namespace kurvo
