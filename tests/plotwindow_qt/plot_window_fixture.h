// A plot window on the offscreen platform beside the editor running
// headless: the window's worker, canvas and menus as the program makes
// them, the editor's key input as the window's editor link, and waits for
// the worker and the GUI thread to settle.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <chrono>
#include <memory>
#include <string>

#include "plotwindow/qt/plot_window.h"
#include "support/editor_harness.h"
#include "ui/modal_service.h"

namespace kurvo::test {

class PlotWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The editor on `script` (saved as "t.kvs"), and the window with a client
  // of `width` by `height` pixels, shown and drawn.
  void start(const std::string& script, int width = 400, int height = 520);
  // Exec in the editor, then the window settled; a long run may take up
  // to `limit`.
  void runScript(std::chrono::seconds limit = std::chrono::seconds(20));
  // Until the worker has nothing left and the GUI thread has painted.
  void settle();
  // The canvas as the screen shows it.
  QImage grab();
  // A menu of the menu bar by its title.
  QMenu* menu(const std::string& title);
  // Picks `word` from the keyword menu `title` with the left button (the
  // right one: help mode) as a user does, the menu open.
  void pick(const std::string& title, const std::string& word,
            Qt::MouseButton button = Qt::LeftButton);
  // The point of the canvas, in its own coordinates, of a device point.
  QPoint at(int x, int y) const;

  std::unique_ptr<EditorHarness> editor_;
  ModalService modal_;
  std::unique_ptr<PlotWindow> window_;
};

// The pixels that differ between two images of one size; -1 for sizes
// that differ.
int differingPixels(const QImage& a, const QImage& b);
// Pixels that are not white.
int inkedPixels(const QImage& image);

}  // namespace kurvo::test
