/*
 * Draws the editor's grid of character cells into an image and shows that image in the widget. A
 * changed grid, the blink timer, a resize and a new font all end in renderNow, which takes the
 * grid, renders it, asks for a repaint and hands the same grid to onRendered. paintEvent only
 * copies the finished image and does not read the grid itself. Key, mouse and input-method events
 * go to whatever handlers have been set; an unset one is skipped.
 */
#include "shell/qt/editor_client.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "frame/editor_colours.h"
#include "ui/gui_thread.h"

namespace kurvo {

namespace {

constexpr int kBlinkMilliseconds = 500;

}  // namespace

QColor cellColour(int number) {
  uint32_t rgb = editorColour(number).rgb;
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

EditorClient::EditorClient(QWidget* parent) : QWidget(parent), blink_(new QTimer(this)) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_InputMethodEnabled);
  setMouseTracking(false);
  blink_->setInterval(kBlinkMilliseconds);
  connect(blink_, &QTimer::timeout, this, [this] {
    kurvo::screen().blinkTick();
    renderNow();
  });
}

void EditorClient::setEditorFont(const EditorFont& font) {
  font_ = font;
  renderNow();
}

int EditorClient::columnsFitting() const {
  return font_.cellWidth > 0 ? width() / font_.cellWidth : 0;
}

int EditorClient::rowsFitting() const {
  return font_.cellHeight > 0 ? height() / font_.cellHeight : 0;
}

// Not limited to the grid at the far edges. With cells of 10 by 20, the point (25, 45) gives
// column 25 / 10 + 1 = 3 and row 45 / 20 + 1 = 3.
QPoint EditorClient::cellAt(QPoint position) const {
  if (font_.cellWidth <= 0 || font_.cellHeight <= 0) return {1, 1};
  return {position.x() / font_.cellWidth + 1, position.y() / font_.cellHeight + 1};
}

void EditorClient::gridChanged() {
  // Many changes before the GUI thread gets to run share one queued repaint: only the call that
  // finds the flag clear queues it.
  if (updatePending_.exchange(true)) return;
  QPointer<EditorClient> self(this);
  queueToGui([self] {
    if (!self) return;
    // Cleared before the grid is read, so that a change arriving during the render queues another
    // repaint instead of being lost.
    self->updatePending_ = false;
    self->renderNow();
  });
}

void EditorClient::startBlinking() { blink_->start(); }
void EditorClient::stopBlinking() { blink_->stop(); }

void EditorClient::renderNow() {
  GridImage grid = kurvo::screen().image();
  render(grid);
  update();
  if (onRendered) onRendered(grid);
}

// Each cell is drawn at its own origin in device pixels, so that the grid
// stays exact whatever the font's fractional advances.
void EditorClient::render(const GridImage& grid) {
  const qreal ratio = devicePixelRatioF();
  const int cw = font_.cellWidth, ch = font_.cellHeight;
  if (cw <= 0 || ch <= 0) return;
  QSize logical(std::max(1, width()), std::max(1, height()));
  QSize pixels(int(logical.width() * ratio), int(logical.height() * ratio));
  // The image is sized in device pixels but painted in logical ones: a client of 800 by 600 at
  // ratio 1.5 gets 1200 by 900.
  if (image_.size() != pixels) {
    image_ = QImage(pixels, QImage::Format_RGB32);
    image_.setDevicePixelRatio(ratio);
  }
  QPainter p(&image_);
  p.setFont(font_.font);
  // The strip beyond the last whole cell takes the background of the bottom row's first cell. An
  // attribute holds the background in its high four bits and the text colour in the low four: 0x1F
  // is colour 15 on colour 1.
  const uint8_t background = grid.columns > 0 ? grid.at(1, grid.rows).attribute : 0;
  p.fillRect(QRect(QPoint(0, 0), logical), cellColour(background >> 4));
  char text[2] = {0, 0};
  for (int row = 1; row <= grid.rows; ++row) {
    for (int column = 1; column <= grid.columns; ++column) {
      const Cell& cell = grid.at(column, row);
      QRect box((column - 1) * cw, (row - 1) * ch, cw, ch);
      p.fillRect(box, cellColour(cell.attribute >> 4));
      if (cell.ch == ' ') continue;
      text[0] = cell.ch;
      p.setPen(cellColour(cell.attribute & 0x0F));
      p.drawText(box.left(), box.top() + font_.ascent, QString::fromLatin1(text, 1));
    }
  }
  const CursorState& cursor = grid.cursor;
  if (cursor.shown && cursor.column >= 1 && cursor.column <= grid.columns && cursor.row >= 1 &&
      cursor.row <= grid.rows) {
    QRect box((cursor.column - 1) * cw, (cursor.row - 1) * ch, cw, ch);
    // Exclusive-or with white inverts each pixel, so this has to come after the cell and its text
    // are drawn.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(box, QColor(255, 255, 255));
  }
}

void EditorClient::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (image_.isNull()) {
    p.fillRect(rect(), Qt::black);
    return;
  }
  p.drawImage(QPoint(0, 0), image_);
}

void EditorClient::resizeEvent(QResizeEvent*) {
  if (onResize) onResize();
  renderNow();
}

void EditorClient::keyPressEvent(QKeyEvent* event) {
  if (onKey) onKey(event);
}

void EditorClient::mousePressEvent(QMouseEvent* event) {
  if (onMouse) onMouse(event, false);
}

void EditorClient::mouseDoubleClickEvent(QMouseEvent* event) {
  if (onMouse) onMouse(event, true);
}

void EditorClient::inputMethodEvent(QInputMethodEvent* event) {
  if (onInputMethod) onInputMethod(event);
  event->accept();
}

QVariant EditorClient::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (query == Qt::ImEnabled) return true;
  return QWidget::inputMethodQuery(query);
}

// While the window has the focus the cursor blinks; without it the cursor
// stays visible.
void EditorClient::focusInEvent(QFocusEvent*) { startBlinking(); }

void EditorClient::focusOutEvent(QFocusEvent*) {
  stopBlinking();
  if (!kurvo::screen().cursor().shown) kurvo::screen().blinkTick();
  renderNow();
}

// Tab and Shift+Tab are the editor's keys, not the focus chain's.
bool EditorClient::focusNextPrevChild(bool) { return false; }

}  // namespace kurvo
