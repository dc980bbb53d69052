/*
 * Puts an editor harness and a plot window side by side and moves them in step. SetUp makes the
 * editor, and start gives it the script, installs the links both ways and sizes the window, so
 * start comes before the other helpers. runScript waits for the editor to take its keys, then
 * settle lets the worker and the GUI thread finish, after which grab shows the picture.
 */
#include "plot_window_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QTest>

#include "editor/editor_link.h"
#include "platform/window_services.h"
#include "plotwindow/qt/plot_canvas.h"
#include "plotwindow/views.h"

namespace kurvo::test {

void PlotWindowTest::SetUp() { editor_ = std::make_unique<EditorHarness>(); }

void PlotWindowTest::TearDown() {
  // The links are taken out of the global services first, so nothing is sent through them while
  // the window and then the editor are destroyed.
  windows::installEditor(nullptr);
  windows::installPlotWindow(nullptr);
  window_.reset();
  editor_.reset();
}

void PlotWindowTest::start(const std::string& script, int width, int height) {
  editor_->write("t.kvs", script);
  editor_->start({{"t.kvs", ""}});
  setUpPlotWindow();  // the views' rings and the run's reset of them
  windows::installEditor(std::make_shared<KeyInputEditorLink>());
  window_ = std::make_unique<PlotWindow>(modal_);
  windows::installPlotWindow(window_->link());
  window_->show();
  // The client gets the size asked for, whatever the menu bar takes.
  QSize frame = window_->size() - window_->canvas().size();
  // If the window is 25 pixels taller than its canvas, a client of 400 by 520 needs a window of
  // 400 by 545.
  window_->resize(QSize(width, height) + frame);
  settle();
  ASSERT_EQ(window_->canvas().deviceSize(), QSize(width, height));
}

void PlotWindowTest::runScript(std::chrono::seconds limit) {
  uint64_t serial = editor_->putKeys("^G&@");  // the key after Exec takes its report
  // Both conditions are needed: an idle snapshot alone could date from before the keys were taken.
  ASSERT_TRUE(waitForSnapshot(
      [serial](const EditorSnapshot& s) { return s.inputSerial >= serial && s.idle; }, limit))
      << editor_->dump();
  settle();
}

// Handling events can post jobs to the worker, and finished jobs can queue events for the GUI
// thread, so the two are drained in turn for three rounds.
void PlotWindowTest::settle() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    window_->worker().waitIdle();
    QApplication::processEvents();
    QTest::qWait(10);
  }
}

QImage PlotWindowTest::grab() {
  return window_->canvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QMenu* PlotWindowTest::menu(const std::string& title) {
  for (QAction* action : window_->menuBar()->actions())
    if (action->menu() && action->text().remove('&') == QString::fromStdString(title))
      return action->menu();
  ADD_FAILURE() << "no menu " << title;
  return nullptr;
}

void PlotWindowTest::pick(const std::string& title, const std::string& word,
                          Qt::MouseButton button) {
  QMenu* keywords = menu(title);
  ASSERT_NE(keywords, nullptr);
  keywords->popup(window_->mapToGlobal(QPoint(0, 0)));
  QLabel* entry = nullptr;
  // The entries are looked up as labels inside the menu, not as actions, so that the press carries
  // its mouse button to the entry itself.
  for (QLabel* label : keywords->findChildren<QLabel*>())
    if (label->text() == QString::fromStdString(word)) entry = label;
  ASSERT_NE(entry, nullptr) << word << " in " << title;
  QTest::mousePress(entry, button);
  QTest::mouseRelease(entry, button);
  EXPECT_FALSE(keywords->isVisible());
  settle();
}

QPoint PlotWindowTest::at(int x, int y) const {
  // Device rows count from the bottom and widget rows from the top: with a height of 520, y = 320
  // becomes 199 and y = 0 becomes 519.
  return QPoint(x, window_->canvas().deviceSize().height() - 1 - y);
}

int differingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  // One common format without alpha, so only colour can make pixels differ.
  QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  int count = 0;
  for (int row = 0; row < x.height(); ++row)
    for (int column = 0; column < x.width(); ++column)
      if (x.pixel(column, row) != y.pixel(column, row)) ++count;
  return count;
}

int inkedPixels(const QImage& image) {
  int count = 0;
  for (int row = 0; row < image.height(); ++row)
    for (int column = 0; column < image.width(); ++column)
      if ((image.pixel(column, row) & 0xFFFFFF) != 0xFFFFFF) ++count;
  return count;
}

}  // namespace kurvo::test
