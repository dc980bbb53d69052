#include "platform/qt/gpi_qt.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPen>
#include <algorithm>
#include <cstdint>

#include "platform/line_raster.h"
#include "platform/qt/image_pixels.h"
#include "platform/qt/scanline_fill.h"
#include "platform/qt/smooth_line.h"
#include "platform/qt/stroke_dots.h"
#include "platform/qt/stroke_pieces.h"
#include "platform/qt/wide_stroke.h"

namespace kurvo {

namespace {

// As PostScript's default: a mitre longer than 10 line widths becomes a bevel.
constexpr qreal kMitreLimit = 10.0;

bool inTable(int index) { return index >= 0 && index < kColourTableSize; }

// Indexed by the enumerations' values.  Qt's SVG mitre join turns a mitre beyond the limit
// into a bevel, as PostScript does (the plain one cuts it off instead).
constexpr Qt::PenCapStyle kCapStyles[] = {Qt::FlatCap, Qt::RoundCap, Qt::SquareCap};
constexpr Qt::PenJoinStyle kJoinStyles[] = {Qt::SvgMiterJoin, Qt::RoundJoin, Qt::BevelJoin};

Qt::FillRule qtFillRule(GpiFillRule rule) {
  return rule == GpiFillRule::Alternate ? Qt::OddEvenFill : Qt::WindingFill;
}

// How far a stroke may reach beyond its path's points.
qreal strokeReach(int width, LineJoin join) {
  return join == LineJoin::Mitre ? width * kMitreLimit / 2 : width;
}

// A coordinate of a box held to just outside a device of `size` pixels, so that huge
// device points neither overflow nor change which pixels the box covers.
int clampToDevice(int64_t coordinate, int size) {
  return static_cast<int>(std::clamp<int64_t>(coordinate, -1, size));
}

}  // namespace

QtPresentationSpace::QtPresentationSpace(QPaintDevice& device, QRect* damage)
    : device_(device), image_(dynamic_cast<QImage*>(&device)), damage_(damage) {}

QtPresentationSpace::~QtPresentationSpace() { endDrawing(); }

QColor QtPresentationSpace::colour(int index) const {
  if (!inTable(index)) return QColor();
  const RgbColour& c = table_[index];
  return QColor(c.red, c.green, c.blue);
}

// The opaque pixel value of an entry: what colour(index).rgb() gives, without a QColor
// for every thin line.
QRgb QtPresentationSpace::ink(int index) const {
  if (!inTable(index)) return QColor().rgb();
  const RgbColour& c = table_[index];
  return qRgb(c.red, c.green, c.blue);
}

bool QtPresentationSpace::beginDrawing() {
  if (painter_.isActive()) return true;
  // An empty image (a window shrunk to nothing) has no painter: Qt would complain at
  // every call.
  if (device_.width() <= 0 || device_.height() <= 0 || !painter_.begin(&device_)) return false;
  width_ = device_.width();
  height_ = device_.height();
  exactPixels_ = painter_.paintEngine()->type() == QPaintEngine::Raster;
  painter_.setBrush(Qt::NoBrush);
  painterMix_ = Mix::Overpaint;
  useRenderHint();
  linePenSet_ = false;
  for (const Clip& clip : clips_) applyClip(clip);
  return true;
}

void QtPresentationSpace::setAntialiased(bool on) {
  antialiased_ = on;
  linePenSet_ = false;
  if (painter_.isActive()) useRenderHint();
}

void QtPresentationSpace::endDrawing() {
  if (!painter_.isActive()) return;
  painter_.end();
  // A path bracket does not outlive the painter it was begun with.
  inPath_ = pathReady_ = figureOpen_ = false;
  path_.clear();
  pointFigures_.clear();
}

void QtPresentationSpace::loadColourTable(const ColourTable& table) {
  table_ = table;
  linePenSet_ = false;
}

void QtPresentationSpace::setLineAttrs(int colour, Mix mix) {
  if (!inTable(colour) || (colour == line_.colour && mix == line_.mix)) return;
  line_ = {colour, mix};
  linePenSet_ = false;
}

void QtPresentationSpace::setAreaAttrs(int colour, Mix mix) {
  if (inTable(colour)) area_ = {colour, mix};
}

void QtPresentationSpace::setLineWidth(int width) {
  width = std::max(width, 1);
  if (width == lineWidth_) return;
  lineWidth_ = width;
  linePenSet_ = false;
}

void QtPresentationSpace::setGeometricLineWidth(int width) { geometricWidth_ = std::max(width, 0); }

void QtPresentationSpace::setLineEnd(LineEnd end) { end_ = end; }

void QtPresentationSpace::setLineJoin(LineJoin join) { join_ = join; }

void QtPresentationSpace::beginPath() {
  if (!ready()) return;
  path_.clear();
  pointFigures_.clear();
  inPath_ = true;
  figureOpen_ = pathReady_ = false;
}

void QtPresentationSpace::endPath() {
  if (!inPath_) return;
  endFigure();
  inPath_ = false;
  pathReady_ = true;
}

void QtPresentationSpace::move(GpiPoint to) {
  current_ = to;
  if (!inPath_) return;
  startFigure(to);
}

void QtPresentationSpace::line(GpiPoint to) {
  if (inPath_) {
    // A line that does not move adds nothing once the figure has lines (Qt's path
    // would leave it out too).
    if (figureOpen_ && figure_.lines && to == current_) return;
    if (!figureOpen_) startFigure(current_);
    figure_.lines = true;
    figure_.length = figure_.length || !(to == figure_.start);
    path_.lineTo(pathPoint(to));
  } else {
    drawLine(current_, to);
  }
  current_ = to;
}

void QtPresentationSpace::strokePath() {
  PathFigures path;
  if (!takePath(path)) return;
  QPen pen(colour(area_.colour), geometricWidth_, Qt::SolidLine, kCapStyles[static_cast<int>(end_)],
           kJoinStyles[static_cast<int>(join_)]);
  pen.setMiterLimit(kMitreLimit);
  useMix(area_.mix);
  // Taken before the points are worked on.
  const QRectF reach = damage_ ? path.controlPointRect() : QRectF();
  // Overlapping pieces would invert some pixels twice.
  if (ownPixels(area_.mix) && worthStrokingOnImage(path, *image_, smooth())) {
    strokeOnImage(*image_, path, pen, ink(area_.colour), smooth());
  } else if (exactPixels_ && area_.mix == Mix::Overpaint && worthStrokingInPieces(path)) {
    strokeInPieces(painter_, path.toPainterPath(), pen);
  } else {
    painter_.strokePath(path.toPainterPath(), pen);
  }
  QPainterPath dots = dotsAt(pointFigures_, pen);
  pointFigures_.clear();
  if (!dots.isEmpty()) painter_.fillPath(dots, pen.brush());
  addDamage(reach, strokeReach(geometricWidth_, join_));
}

void QtPresentationSpace::fillPath(GpiFillRule rule) {
  QPainterPath path;
  if (!takePath(path)) return;
  path.setFillRule(qtFillRule(rule));
  useMix(area_.mix);
  if (ownPixels(area_.mix) && worthFillingByScanLines(path, *image_)) {
    fillByScanLines(*image_, path, ink(area_.colour), smooth());
  } else {
    painter_.fillPath(path, colour(area_.colour));
  }
  addDamage(path.controlPointRect(), 0);
}

void QtPresentationSpace::setClipPath(GpiFillRule rule) {
  QPainterPath path;
  if (!takePath(path)) return;
  path.setFillRule(qtFillRule(rule));
  clips_.push_back({path, height_});
  applyClip(clips_.back());
}

void QtPresentationSpace::resetClipPath() {
  clips_.clear();
  if (painter_.isActive()) painter_.setClipping(false);
}

void QtPresentationSpace::suspendClipPath() {
  suspendedClips_ = std::move(clips_);
  resetClipPath();
}

void QtPresentationSpace::resumeClipPath() {
  resetClipPath();
  clips_ = std::move(suspendedClips_);
  suspendedClips_.clear();
  if (painter_.isActive())
    for (const Clip& clip : clips_) applyClip(clip);
}

void QtPresentationSpace::box(GpiPoint corner) {
  if (inPath_) {
    addBoxFigure(current_, corner);
  } else {
    fillBox(current_, corner);
  }
}

// Cosmetic lines go through Qt's line rasteriser at whole pixel coordinates, where it
// draws the pixels of the points themselves.
QPointF QtPresentationSpace::linePoint(GpiPoint p) const {
  if (onCoordinates_) return QPointF(p.x, height_ - p.y);
  return QPointF(p.x, height_ - 1.0 - p.y);
}

QPointF QtPresentationSpace::pathPoint(GpiPoint p) const {
  if (onCoordinates_) return QPointF(p.x, height_ - p.y);
  return QPointF(p.x + 0.5, height_ - 0.5 - p.y);
}

void QtPresentationSpace::drawLine(GpiPoint from, GpiPoint to) {
  if (!ready()) return;
  useLinePen();
  useMix(line_.mix);
  if (exactPixels_ && !smooth()) {
    drawLinePixels(from, to);
  } else if (smooth() && lineWidth_ <= 1 && ownPixels(line_.mix)) {
    drawSmoothLine(*image_, from.x, int64_t{height_} - 1 - from.y, to.x,
                   int64_t{height_} - 1 - to.y, ink(line_.colour));
  } else if (smooth()) {
    // Through the pixels' centres, so that a level line covers its row.
    painter_.drawLine(QLineF(pathPoint(from), pathPoint(to)));
  } else {
    painter_.drawLine(QLineF(linePoint(from), linePoint(to)));
  }
  addLineDamage(from, to);
}

// On an image thin lines are drawn pixel by pixel, so that the pixels are known exactly
// whatever the direction, and exclusive-or lines can leave out their end point.
void QtPresentationSpace::drawLinePixels(GpiPoint from, GpiPoint to) {
  LineRaster how{lineWidth_, line_.mix != Mix::Xor};
  if (ownPixels(line_.mix)) {
    // Written straight into the image: the painter's call per line costs more than its
    // few pixels.
    const QRgb pixel = ink(line_.colour);
    const PixelRows rows(*image_);
    rasterizeLine(from, to, how, width_, height_,
                  [&](int x, int y) { rows.row(height_ - 1 - y)[x] = pixel; });
    return;
  }
  linePixels_.clear();
  rasterizeLine(from, to, how, width_, height_,
                [this](int x, int y) { linePixels_.emplace_back(x, height_ - 1 - y); });
  if (!linePixels_.empty()) {
    painter_.drawPoints(linePixels_.data(), static_cast<int>(linePixels_.size()));
  }
}

void QtPresentationSpace::startFigure(GpiPoint at) {
  endFigure();
  path_.moveTo(pathPoint(at));
  figureOpen_ = true;
  figure_ = {at, false, false};
}

// Qt's path leaves out lines that do not move, so a figure of such lines is kept aside.
void QtPresentationSpace::endFigure() {
  if (figureOpen_ && figure_.lines && !figure_.length)
    pointFigures_.push_back(pathPoint(figure_.start));
  figureOpen_ = false;
}

void QtPresentationSpace::addBoxFigure(GpiPoint a, GpiPoint b) {
  endFigure();
  path_.moveTo(pathPoint(a));
  path_.lineTo(pathPoint({b.x, a.y}));
  path_.lineTo(pathPoint(b));
  path_.lineTo(pathPoint({a.x, b.y}));
  path_.closeFigure();
  figureOpen_ = false;
}

void QtPresentationSpace::fillBox(GpiPoint a, GpiPoint b) {
  if (!ready()) return;
  int left = clampToDevice(std::min(a.x, b.x), width_);
  int right = clampToDevice(std::max(a.x, b.x), width_);
  int top = clampToDevice(int64_t{height_} - 1 - std::max(a.y, b.y), height_);
  int bottom = clampToDevice(int64_t{height_} - 1 - std::min(a.y, b.y), height_);
  QRect rows(QPoint(left, top), QPoint(right, bottom));
  useMix(area_.mix);
  painter_.fillRect(rows, colour(area_.colour));
  addDamage(rows);
}

// Hands out the finished path; false when there is none.
bool QtPresentationSpace::takePath(PathFigures& path) {
  if (!pathReady_ || !ready()) return false;
  pathReady_ = false;
  path.swap(path_);
  path_.clear();
  return true;
}

bool QtPresentationSpace::takePath(QPainterPath& path) {
  PathFigures figures;
  if (!takePath(figures)) return false;
  path = figures.toPainterPath();
  return true;
}

// Overpainting without a clip on a 32-bit image can write the pixels itself.
bool QtPresentationSpace::ownPixels(Mix mix) const {
  return image_ && mix == Mix::Overpaint && clips_.empty() && paintsPixelsDirectly(*image_);
}

void QtPresentationSpace::useLinePen() {
  if (linePenSet_) return;
  // Cosmetic pens of width 0 are one pixel wide.  A square cap draws a line's last pixel
  // and single points.  On an image the pen only draws single pixels.
  int width = (exactPixels_ && !antialiased_) || lineWidth_ <= 1 ? 0 : lineWidth_;
  QPen pen(colour(line_.colour), width, Qt::SolidLine, Qt::SquareCap);
  pen.setCosmetic(true);
  painter_.setPen(pen);
  linePenSet_ = true;
}

void QtPresentationSpace::useMix(Mix mix) {
  if (mix == painterMix_) return;
  // Exclusive-or is for pixels on the screen: a printer's page or a vector
  // file overpaints.
  bool exclusiveOr = mix == Mix::Xor && exactPixels_;
  painter_.setCompositionMode(exclusiveOr ? QPainter::RasterOp_SourceXorDestination
                                          : QPainter::CompositionMode_SourceOver);
  painterMix_ = mix;
  useRenderHint();
}

void QtPresentationSpace::useRenderHint() {
  painter_.setRenderHint(QPainter::Antialiasing, smooth());
}

// Clip paths are kept in device points' terms: a device of another height since the path
// was set moves it with the origin at the bottom.
void QtPresentationSpace::applyClip(const Clip& clip) {
  QPainterPath path = clip.path.translated(0, height_ - clip.height);
  QRect bounds = path.controlPointRect().adjusted(-1, -1, 1, 1).toAlignedRect();
  bool first = !painter_.hasClipping();
  painter_.setClipPath(path, first ? Qt::ReplaceClip : Qt::IntersectClip);
  clipRect_ = first ? bounds : clipRect_.intersected(bounds);
}

void QtPresentationSpace::addDamage(const QRectF& area, qreal margin) {
  if (!damage_) return;
  QRectF reach = area.adjusted(-margin - 1, -margin - 1, margin + 1, margin + 1);
  reach = reach.intersected(QRectF(-1, -1, width_ + 2, height_ + 2));
  if (!reach.isEmpty()) addDamage(reach.toAlignedRect());
}

// Lines are the most frequent call: their damage is worked out in whole pixels.
void QtPresentationSpace::addLineDamage(GpiPoint a, GpiPoint b) {
  if (!damage_) return;
  int64_t reach = lineWidth_;
  int left = clampToDevice(std::min(a.x, b.x) - reach, width_);
  int right = clampToDevice(std::max(a.x, b.x) + reach, width_);
  int top = clampToDevice(int64_t{height_} - 1 - std::max(a.y, b.y) - reach, height_);
  int bottom = clampToDevice(int64_t{height_} - 1 - std::min(a.y, b.y) + reach, height_);
  addDamage(QRect(QPoint(left, top), QPoint(right, bottom)));
}

void QtPresentationSpace::addDamage(QRect pixels) {
  if (!damage_) return;
  if (!clips_.empty()) pixels &= clipRect_;
  pixels &= QRect(0, 0, width_, height_);
  if (!pixels.isEmpty()) *damage_ |= pixels;
}

}  // namespace kurvo
