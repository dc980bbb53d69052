// The plot window's client: shows the published front image, draws the zoom
// box as an overlay of its own (never into the picture), and turns size
// changes and the mouse into device pixels (the device pixel ratio applied,
// y upwards) for the window to hand to its worker.
#pragma once

#include <QImage>
#include <QWidget>
#include <atomic>
#include <functional>

#include "graphics/geometry.h"

namespace kurvo {

class PlotImage;

class PlotCanvas : public QWidget {
 public:
  struct Handlers {
    std::function<void(int width, int height)> resized;  // device pixels
    std::function<void(DevicePoint)> moved;
    std::function<void(DevicePoint)> leftPressed;
    std::function<void(DevicePoint)> leftReleased;
    std::function<void(DevicePoint)> doubleClicked;
    std::function<void(DevicePoint)> rightPressed;
    std::function<void(const QKeyEvent&)> keyPressed;
  };

  PlotCanvas(PlotImage& image, QWidget* parent = nullptr);

  void setHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
  // Told by the image's listener (any thread): a repaint is queued once.
  void frontImageChanged();
  // The zoom box outline between two device points; none when `shown` is false.
  void showBox(bool shown, DevicePoint corner1 = {}, DevicePoint corner2 = {});

  // The client's size in device pixels.
  QSize deviceSize() const;
  DevicePoint devicePoint(QPointF position) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void tellSize();

  PlotImage& image_;
  Handlers handlers_;
  std::atomic<bool> updateQueued_{false};
  bool boxShown_ = false;
  DevicePoint corner1_, corner2_;
  QSize toldSize_;
};

}  // namespace kurvo
