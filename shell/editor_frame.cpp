/*
 * Lays out the editor's client with its two scroll bars and turns window events into requests, key
 * codes and stored settings. A change of the client's size or of the font leads to
 * followClientSize, which posts a RESIZE only when the number of whole cells has changed. In the
 * other direction, showScrollBars sets the bars from the values it is given. Moves and resizes of
 * the frame end in storeGeometry, whose values placeFromSettings reads back.
 */
#include "shell/editor_frame.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QScrollBar>
#include <QWindow>

#include "editor/editor_link.h"
#include "editor/requests.h"
#include "shell/batch.h"
#include "text/keys.h"
#include "text/settings.h"

namespace kurvo {

// The client and the bars are created without a parent; adding them to the grid makes them
// children of the central widget, which then owns them.
EditorFrame::EditorFrame()
    : client_(new EditorClient),
      horizontal_(new QScrollBar(Qt::Horizontal)),
      vertical_(new QScrollBar(Qt::Vertical)) {
  setObjectName("EditorFrame");
  setWindowTitle(kVersionText);
  auto* centre = new QWidget;
  auto* grid = new QGridLayout(centre);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->addWidget(client_, 0, 0);
  grid->addWidget(vertical_, 0, 1);
  grid->addWidget(horizontal_, 1, 0);
  setCentralWidget(centre);
  // A click on a scroll bar must not take the keyboard focus away from the client.
  horizontal_->setFocusPolicy(Qt::NoFocus);
  vertical_->setFocusPolicy(Qt::NoFocus);
  client_->onResize = [this] { followClientSize(); };
}

void EditorFrame::applyFont(const EditorFont& font) {
  client_->setEditorFont(font);
  // The window manager snaps the client to whole cells while dragging.
  setSizeIncrement(font.cellWidth, font.cellHeight);
  // The client may keep its pixel size here and still hold another number of cells.
  followClientSize();
}

void EditorFrame::placeFromSettings() {
  int x = settingValue(&Settings::edit_x_pos), y = settingValue(&Settings::edit_y_pos);
  int w = settingValue(&Settings::edit_width), h = settingValue(&Settings::edit_height);
  if (w > 0 && h > 0) {
    resize(w, h);
    move(x, y);
  }
}

void EditorFrame::followClientSize() {
  int columns = client_->columnsFitting(), rows = client_->rowsFitting();
  // The sizes kept are those before the minimum is applied. They start at 0, so the first usable
  // size is always posted.
  if (columns <= 0 || rows <= 0 || (columns == columns_ && rows == rows_)) return;
  columns_ = columns;
  rows_ = rows;
  EditorRequest resize{RequestKind::RESIZE};
  // A client with room for 12 columns and 2 rows still asks for a grid of 20 by 3.
  resize.column = std::max(columns, 20);
  resize.row = std::max(rows, 3);
  postRequest(std::move(resize));
}

void EditorFrame::showScrollBars(const ScrollBar& horizontal, const ScrollBar& vertical) {
  auto show = [](QScrollBar* bar, const ScrollBar& s) {
    // Setting the range and value would otherwise emit the bar's signals as if the user had
    // scrolled.
    QSignalBlocker quiet(bar);
    bar->setRange(s.minimum, std::max(s.minimum, s.maximum));
    bar->setValue(s.position);
    bar->setPageStep(std::max(1, s.thumb));
  };
  show(horizontal_, horizontal);
  show(vertical_, vertical);
}

void EditorFrame::closeEvent(QCloseEvent* event) {
  // Only after allowClose() does the frame really close.
  if (closing_) return event->accept();
  // The close box quits the current buffer; the editor's end ends the program.
  event->ignore();
  KeyInputEditorLink().postMenuCommand(ctrlKey('Q'));
}

void EditorFrame::storeGeometry() {
  // A minimised or maximised frame must not replace the normal size in the settings, nor may moves
  // made before the frame is shown.
  if (isMinimized() || isMaximized() || !isVisible()) return;
  QRect g = geometry();
  updateSettings([g](Settings& s) {
    // Compared before the assignments below overwrite the old values; an event that changes
    // nothing leaves settingsUnchanged alone.
    bool changed = s.edit_x_pos != g.x() || s.edit_y_pos != g.y() || s.edit_width != g.width() ||
                   s.edit_height != g.height();
    s.edit_x_pos = static_cast<int16_t>(g.x());
    s.edit_y_pos = static_cast<int16_t>(g.y());
    s.edit_width = static_cast<int16_t>(g.width());
    s.edit_height = static_cast<int16_t>(g.height());
    if (changed) settingsUnchanged = false;
  });
}

void EditorFrame::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  storeGeometry();
}

void EditorFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  storeGeometry();
}

void EditorFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Also called when the frame is maximised, then with false.
  if (event->type() == QEvent::WindowStateChange && onMinimise) onMinimise(isMinimized());
}

}  // namespace kurvo
