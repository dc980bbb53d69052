/*
 * Paints the front image with the zoom box over it, and turns Qt's logical coordinates, which run
 * downwards, into device pixels counted up from the bottom row. Input goes to the handlers, and an
 * unset one is skipped. Resize, screen change and paint events all meet in tellSize, which reports
 * a size only when it differs from the last one.
 */
#include "plotwindow/qt/plot_canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>

#include "platform/qt/plot_image.h"
#include "ui/gui_thread.h"

namespace kurvo {

PlotCanvas::PlotCanvas(PlotImage& image, QWidget* parent) : QWidget(parent), image_(image) {
  setObjectName("KurvoClient");
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlotCanvas::frontImageChanged() {
  // The first caller queues the repaint and later ones return until it has run, so a burst of
  // images costs one update.
  if (updateQueued_.exchange(true)) return;
  QPointer<PlotCanvas> self(this);
  queueToGui([self] {
    if (!self) return;
    // Cleared before update(), so that an image published from here on queues a repaint of its
    // own.
    self->updateQueued_ = false;
    self->update();
  });
}

void PlotCanvas::showBox(bool shown, DevicePoint corner1, DevicePoint corner2) {
  boxShown_ = shown;
  corner1_ = corner1;
  corner2_ = corner2;
  update();
}

QSize PlotCanvas::deviceSize() const {
  qreal ratio = devicePixelRatioF();
  // At ratio 1.5 a width of 401 gives 601.5, rounded to 602; a width of 0 still gives 1.
  return QSize(std::max(1, int(std::lround(width() * ratio))),
               std::max(1, int(std::lround(height() * ratio))));
}

DevicePoint PlotCanvas::devicePoint(QPointF position) const {
  qreal ratio = devicePixelRatioF();
  double x = std::floor(position.x() * ratio);
  double row = std::floor(position.y() * ratio);
  // With a device height of 300, row 0 becomes y 299 and row 299 becomes y 0.
  return {x, deviceSize().height() - 1 - row};
}

void PlotCanvas::paintEvent(QPaintEvent*) {
  tellSize();
  QPainter painter(this);
  QImage front = image_.frontImage();
  // Device pixels onto the logical client, one to one at ratio 1.
  painter.drawImage(QRectF(rect()), front, QRectF(front.rect()));
  if (!boxShown_) return;
  qreal ratio = devicePixelRatioF();
  int height = deviceSize().height();
  auto logical = [&](DevicePoint d) {
    // The 0.5 aims at the pixel's centre, so devicePoint leads back to the same pixel: at ratio 1
    // and height 300, y 299 gives 0.5, which floors to row 0.
    return QPointF((d.x + 0.5) / ratio, (height - 1 - d.y + 0.5) / ratio);
  };
  // XOR with white inverts the pixels beneath, so the outline shows on black as on white.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.setPen(QPen(Qt::white, 0));
  painter.drawRect(QRectF(logical(corner1_), logical(corner2_)));
}

void PlotCanvas::resizeEvent(QResizeEvent*) { tellSize(); }

// A change of the device pixel ratio (another screen) is a resize in device
// pixels.
void PlotCanvas::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ScreenChangeInternal) tellSize();
  QWidget::changeEvent(event);
}

void PlotCanvas::tellSize() {
  QSize size = deviceSize();
  // toldSize_ starts as an invalid size, so the first real one always differs. The handlers must
  // be set before it comes, as it is not told twice.
  if (size == toldSize_) return;
  toldSize_ = size;
  if (handlers_.resized) handlers_.resized(size.width(), size.height());
}

void PlotCanvas::mouseMoveEvent(QMouseEvent* event) {
  if (handlers_.moved) handlers_.moved(devicePoint(event->position()));
}

void PlotCanvas::mousePressEvent(QMouseEvent* event) {
  DevicePoint at = devicePoint(event->position());
  if (event->button() == Qt::LeftButton && handlers_.leftPressed) handlers_.leftPressed(at);
  if (event->button() == Qt::RightButton && handlers_.rightPressed) handlers_.rightPressed(at);
}

void PlotCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && handlers_.leftReleased)
    handlers_.leftReleased(devicePoint(event->position()));
}

void PlotCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && handlers_.doubleClicked)
    handlers_.doubleClicked(devicePoint(event->position()));
}

// Keys are the window's: accelerators, or typing for the editor.
void PlotCanvas::keyPressEvent(QKeyEvent* event) {
  if (handlers_.keyPressed) handlers_.keyPressed(*event);
}

}  // namespace kurvo
