// The presentation space on a Qt paint device: a QImage (the plot window, --png) or a
// printer.
//
// Nothing is antialiased unless asked for.  The incremental update erases an item by
// drawing it again in white, which only leaves no trace when both drawings cover exactly
// the same pixels, and exclusive-or drawing must restore every pixel bit for bit when done
// twice: only a picture drawn once on a fresh device (a PNG file) can be antialiased, and
// exclusive-or drawing never is.
//
// Device point (x, y) is the pixel in column x and row height - 1 - y.  Cosmetic lines run
// through those pixels (on an image exactly as platform/line_raster.h walks them, on a
// printer as its own thinnest lines); stroked and filled paths are the areas their
// outlines enclose with each device point at the centre of its pixel.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <vector>

#include "platform/gpi.h"
#include "platform/qt/path_figures.h"

class QImage;
class QPaintDevice;

namespace kurvo {

class QtPresentationSpace : public PresentationSpace {
 public:
  // Draws on `device`, which must outlive the space.  When `damage` is given, every
  // drawing call unites it with the part of the device it may have changed, in the
  // device's own coordinates (row 0 at the top).
  explicit QtPresentationSpace(QPaintDevice& device, QRect* damage = nullptr);
  ~QtPresentationSpace() override;
  QtPresentationSpace(const QtPresentationSpace&) = delete;
  QtPresentationSpace& operator=(const QtPresentationSpace&) = delete;

  bool isDrawing() const { return painter_.isActive(); }
  // Smooth edges for what is drawn from now on: lines, strokes and fills are then
  // covered in proportion to their area on each pixel, keeping their width and place.
  void setAntialiased(bool on);
  // Device points become the device's own coordinates instead of the centres of its
  // pixels: for a vector file whose units are far finer than anything drawn, so that
  // whole device points stay whole numbers in the file.
  void placePointsOnCoordinates() { onCoordinates_ = true; }
  // The colour of an entry of the logical colour table (0 to 15).
  QColor colour(int index) const;

  bool beginDrawing() override;
  void endDrawing() override;
  void loadColourTable(const ColourTable& table) override;
  void setLineAttrs(int colour, Mix mix) override;
  void setAreaAttrs(int colour, Mix mix) override;
  void setLineWidth(int width) override;
  void setGeometricLineWidth(int width) override;
  void setLineEnd(LineEnd end) override;
  void setLineJoin(LineJoin join) override;
  void beginPath() override;
  void endPath() override;
  void move(GpiPoint to) override;
  void line(GpiPoint to) override;
  void strokePath() override;
  void fillPath(GpiFillRule rule) override;
  void setClipPath(GpiFillRule rule) override;
  void resetClipPath() override;
  void suspendClipPath() override;
  void resumeClipPath() override;
  void box(GpiPoint corner) override;

 private:
  struct Bundle {
    int colour = 0;
    Mix mix = Mix::Overpaint;
  };
  // A clip path as set, in painter coordinates for a device of `height` rows.
  struct Clip {
    QPainterPath path;
    int height = 0;
  };

  bool ready() { return painter_.isActive() || beginDrawing(); }
  bool smooth() const { return antialiased_ && painterMix_ == Mix::Overpaint; }
  QRgb ink(int index) const;
  QPointF linePoint(GpiPoint p) const;
  QPointF pathPoint(GpiPoint p) const;
  void drawLine(GpiPoint from, GpiPoint to);
  void drawLinePixels(GpiPoint from, GpiPoint to);
  void startFigure(GpiPoint at);
  void endFigure();
  void addBoxFigure(GpiPoint a, GpiPoint b);
  void fillBox(GpiPoint a, GpiPoint b);
  bool takePath(PathFigures& path);
  bool takePath(QPainterPath& path);
  bool ownPixels(Mix mix) const;
  void useLinePen();
  void useMix(Mix mix);
  void useRenderHint();
  void applyClip(const Clip& clip);
  void addDamage(const QRectF& area, qreal margin);
  void addLineDamage(GpiPoint a, GpiPoint b);
  void addDamage(QRect pixels);

  QPaintDevice& device_;
  QImage* image_;  // the device when it is an image
  QRect* damage_;
  QPainter painter_;
  int width_ = 0;
  int height_ = 0;
  bool exactPixels_ = false;  // a raster device: thin lines drawn pixel by pixel
  bool antialiased_ = false;
  bool onCoordinates_ = false;

  ColourTable table_ = kLogicalColours;
  Bundle line_;
  Bundle area_;
  int lineWidth_ = 1;
  int geometricWidth_ = 1;
  LineEnd end_ = LineEnd::Flat;
  LineJoin join_ = LineJoin::Mitre;
  bool linePenSet_ = false;  // the painter's pen is that of line_ and lineWidth_
  Mix painterMix_ = Mix::Overpaint;

  GpiPoint current_;
  bool inPath_ = false;
  bool figureOpen_ = false;
  bool pathReady_ = false;
  PathFigures path_;
  struct Figure {
    GpiPoint start;
    bool lines = false;   // it has lines
    bool length = false;  // one of them ends elsewhere than the start
  };
  Figure figure_;                      // the figure being added to path_
  std::vector<QPointF> pointFigures_;  // figures of path_ that have no length
  std::vector<QPoint> linePixels_;

  std::vector<Clip> clips_;
  std::vector<Clip> suspendedClips_;  // the clip path while it is suspended
  QRect clipRect_;  // the pixels the clip path may reach, while clips_ is not empty
};

}  // namespace kurvo
