/*
 * Runs the program on a window system, from the check of the display to the last release.
 * runInteractive() makes the application object if there is none, then InteractiveProgram builds
 * the frame, the plot window and the editor thread in start(), runs the event loop and undoes it
 * all in shutDown(). The loop ends when the editor reports its end through the services'
 * listeners, not when a window closes. shutDown() also follows a start() that failed halfway, so
 * it tests which parts exist.
 */
#include "shell/qt/interactive.h"

#include <dlfcn.h>

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QScreen>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>

#include "editor/editor_link.h"
#include "editor/requests.h"
#include "editor/screen.h"
#include "editor/session.h"
#include "graphics/window_state.h"
#include "plotwindow/qt/plot_window.h"
#include "plotwindow/qt/plot_window_start.h"
#include "shell/batch.h"
#include "shell/file_arguments.h"
#include "shell/program_setup.h"
#include "shell/qt/editor_frame.h"
#include "text/settings.h"
#include "ui/gui_thread.h"
#include "ui/qt_window_services.h"

namespace kurvo {

namespace {

// Asks libxcb (loaded only for the question) whether the display answers.
bool xServerAnswers(const char* display) {
  void* xcb = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
  if (!xcb) return false;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
  auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
  auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
  bool answers = false;
  if (connect && hasError && disconnect) {
    // xcb_connect returns an object even when it fails, so xcb_connection_has_error decides, and a
    // failed connection must be disconnected as well.
    void* connection = connect(display, nullptr);
    answers = connection && hasError(connection) == 0;
    if (connection) disconnect(connection);
  }
  // Only after the last call through the three pointers, which point into the library.
  dlclose(xcb);
  return answers;
}

// What the editor does for the plot window: the keys through the key input,
// the focus and the frame state on the editor's frame.
class FrameEditorLink : public KeyInputEditorLink {
 public:
  explicit FrameEditorLink(EditorFrame* frame) : frame_(frame) {}
  void focusEditor() override {
    onFrame([](EditorFrame& f) {
      f.activateWindow();
      f.client().setFocus();
    });
  }
  void followFrameState(FrameState state) override {
    onFrame([state](EditorFrame& f) {
      // Acts only on a real change, so a request for the state the frame already has does nothing.
      // States other than these two are ignored.
      if (state == FrameState::MINIMISED && !f.isMinimized()) f.showMinimized();
      if (state == FrameState::NORMAL && f.isMinimized()) f.showNormal();
    });
  }

 private:
  void onFrame(std::function<void(EditorFrame&)> work) {
    QPointer<EditorFrame> frame = frame_;
    // The work runs later on the GUI thread, and the frame may be gone by then; the QPointer turns
    // null in that case and the work is dropped.
    postToGui([frame, work] {
      if (frame) work(*frame);
    });
  }
  QPointer<EditorFrame> frame_;
};

// Everything of one interactive run, made and released in order.
class InteractiveProgram {
 public:
  int run(int argc, char** argv) {
    services_ = std::make_shared<QtWindowServices>();
    ProgramSetup setup;
    setup.windows = services_;
    setup.editor = true;
    std::string problem;
    if (setUpProgram(setup, problem) != 0) {
      std::fprintf(stderr, "kurvo: %s\n", problem.c_str());
      return 1;
    }
    int status = start(parseFileArguments(argc - 1, argv + 1));
    // The event loop runs only after a full start; a result of exec() other than 0 becomes 1.
    if (status == 0) status = QApplication::exec() == 0 ? 0 : 1;
    shutDown();
    return status;
  }

 private:
  int start(const std::vector<FileArgument>& files) {
    frame_ = std::make_unique<EditorFrame>();
    services_->setFrame(frame_.get());
    // Comes before any sizing, because the default size below is computed from the font's cells.
    bool font =
        frame_->chooseFont(settingValue(&Settings::font_name), settingValue(&Settings::font_size));
    if (!font) services_->message("unable to find mono spaced font");
    if (settingValue(&Settings::edit_width) > 0) {
      frame_->placeFromSettings();
    } else if (font) {
      // No place of its own yet: a screen of 80 by 25 cells.
      const EditorFont& f = frame_->client().editorFont();
      // The minimum is raised only so that adjustSize() makes the frame large enough, then lowered
      // so that the user can shrink it. With cells of 8 by 16 pixels the client opens at 640 by
      // 400 and may go down to 160 by 48.
      frame_->client().setMinimumSize(f.cellWidth * 80, f.cellHeight * 25);
      frame_->adjustSize();
      frame_->client().setMinimumSize(f.cellWidth * 20, f.cellHeight * 3);
    }
    frame_->show();
    frame_->client().setFocus();

    FileRecord* ring = nullptr;
    Message message;
    if (openFileArguments(files, ring, message) != 0 || !ring) {
      services_->message(message.empty() ? "no file to edit" : message);
      return 1;
    }
    // Measured once the frame is shown, and never below 20 by 3, the same smallest grid as the
    // minimum size above.
    int columns = std::max(frame_->client().columnsFitting(), 20);
    int rows = std::max(frame_->client().rowsFitting(), 3);
    prepareEditor(columns, rows);
    services_->setScreenRows(1, rows - 1);
    kurvo::screen().setListener([this](uint64_t) { frame_->client().gridChanged(); });
    QtWindowServices::Listeners listeners;
    // exit, not quit: quit would ask the frames to close, which they refuse.
    listeners.editorFinished = [] { QApplication::exit(0); };
    listeners.snapshot = [this] { frame_->snapshotArrived(); };
    showPlotWindow(listeners);
    // Handed over after showPlotWindow(), which adds the plot window's listeners to the same
    // object; it is moved from here and must not be used again.
    services_->setListeners(std::move(listeners));
    frame_->raise();
    frame_->activateWindow();
    frame_->client().startBlinking();
    try {
      // Last, so that the editor thread finds the grid, the listeners and the plot window in
      // place. On failure run() skips the event loop and still calls shutDown().
      session_.start(ring);
    } catch (const std::system_error&) {
      services_->message("Unable to create thread");
      return 1;
    }
    return 0;
  }

  // The plot window beside the editor's frame, minimised and restored with
  // it; the editor does what the plot window asks.
  void showPlotWindow(QtWindowServices::Listeners& listeners) {
    plot_ = startPlotWindow(*services_, frame_->frameGeometry());
    listenForPlotWindow(listeners, *plot_);
    windows::installEditor(std::make_shared<FrameEditorLink>(frame_.get()));
    // Uses plot_ whenever the frame changes state, so shutDown() clears it before the plot window
    // is released.
    frame_->onMinimise = [this](bool minimised) {
      plot_->followFrameState(minimised ? FrameState::MINIMISED : FrameState::NORMAL);
    };
  }

  // The editor's end is noticed, questions answered, timers stopped,
  // listeners cleared, the editor thread joined, everything released.
  void shutDown() {
    // Comes before session_.finish(): the join could not end while the editor thread still waits
    // for an answer.
    if (services_) services_->shutDown();
    if (frame_) frame_->client().stopBlinking();
    // The listener reaches into frame_, so it is removed before the frame is destroyed.
    kurvo::screen().setListener(nullptr);
    session_.finish();
    if (frame_) {
      frame_->onMinimise = nullptr;
      frame_->allowClose();
    }
    windows::installEditor(nullptr);
    if (plot_) releasePlotWindow(plot_, *services_);
    frame_.reset();
    tearDownProgram();
  }

  std::shared_ptr<QtWindowServices> services_;
  std::unique_ptr<EditorFrame> frame_;
  std::unique_ptr<PlotWindow> plot_;
  EditorSession session_;
};

}  // namespace

bool displayAvailable(const char*& reason) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  // Only X is tested: "offscreen" returns true at once, while "xcb", "xcb:" with options, or an
  // unset or empty variable go on to DISPLAY.
  if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0) return true;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    reason = "no display: DISPLAY is not set";
    return false;
  }
  if (!xServerAnswers(display)) {
    reason = "no display: the X server does not answer";
    return false;
  }
  return true;
}

int runInteractive(int argc, char** argv) {
  std::unique_ptr<QApplication> app;
  if (!QApplication::instance()) {
    const char* reason = "";
    // Asked first because QApplication aborts the process when it cannot connect, which would
    // leave no chance to report the reason and return 1.
    if (!displayAvailable(reason)) {
      std::fprintf(stderr, "kurvo: %s\n", reason);
      return 1;
    }
    app = std::make_unique<QApplication>(argc, argv);
  }
  // Qt takes the user's locale; numbers are read and written the C way.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setQuitOnLastWindowClosed(false);
  // Declared after `app`, so it is destroyed first and no widget outlives the application object.
  InteractiveProgram program;
  return program.run(argc, argv);
}

}  // namespace kurvo
