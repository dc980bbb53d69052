#include "shell/qt/png_output.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphics/backend/backend.h"
#include "graphics/pages.h"
#include "graphics/view.h"
#include "graphics/window_state.h"
#include "platform/qt/gpi_qt.h"
#include "plotwindow/base_view.h"
#include "plotwindow/views.h"
#include "screen_backend/screen_backend.h"
#include "shell/batch_run.h"
#include "shell/qt/png_palette.h"

namespace kurvo {

namespace {

// The image as the screen for as long as it lives: the client box, the back
// end and the unzoomed view, as the plot window sets them up for the page's
// shape, the whole page for any other; afterwards the screen is the device
// that draws nothing again.  A screen `unseen` until the picture is drawn
// afresh has a back end that leaves drawing out meanwhile: the image's back
// end has its hit grid allocated, and nothing draws on it.
class ImageScreen {
 public:
  ImageScreen(ScreenBackend& screen, ImageSize size, bool unseen) {
    DrawingLock lock;
    setScreenBackend(&screen);
    windowState.clientBox = ClientBox{0, 0, size.width, size.height};
    ok_ = selectDevice(DEVICE_SCREEN) == 0;
    if (unseen) setScreenBackend(&unseen_);
    // Kept as the window's base zoom, which the run's full reset restores;
    // an image of another shape shows the whole page.
    viewState.baseZoom = baseZoomForShape(size.width, size.height);
    viewState.wholePage = true;
    applyBaseView(viewState.baseZoom);
    if (viewState.baseZoom.x != 1.0 || viewState.baseZoom.y != 1.0) applyWholePageView();
  }
  ~ImageScreen() {
    DrawingLock lock;
    setScreenBackend(nullptr);
    windowState.clientBox = ClientBox{};
    viewMapping = defaultView();
    viewState.baseZoom = ZoomFactors{};
    viewState.wholePage = false;
  }
  ImageScreen(const ImageScreen&) = delete;
  ImageScreen& operator=(const ImageScreen&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
  NullBackend unseen_;
};

// The finished picture drawn once on the fresh image, the image's back end
// the screen from now on.
void drawAfresh(ScreenBackend& screen) {
  DrawingLock lock;
  setScreenBackend(&screen);
  setAllStates(STATE_TO_DRAW);
  drawPending();
}

// The part of the image that holds ink, with the EPS file's margin of 20
// points around it; all of it when there is none.
QRect inkBox(const QImage& image) {
  const QRgb white = qRgb(255, 255, 255);
  int left = image.width(), right = -1, top = image.height(), bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if ((row[x] | 0xff000000u) == white) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = y;
    }
  }
  if (right < 0) return image.rect();
  constexpr double kMarginCm = 20 / 72.0 * 2.54;
  int margin = std::max(1, int(std::lround(kMarginCm / viewMapping.ux)));
  QRect box(QPoint(left, top), QPoint(right, bottom));
  return box.adjusted(-margin, -margin, margin, margin) & image.rect();
}

int saveImage(const QImage& picture, const std::string& out) {
  QImage indexed = withPalette(picture);
  const QImage& image = indexed.isNull() ? picture : indexed;
  // Written beside the file and put in its place once whole, so that a
  // failed write (a full disk, a size limit) leaves any old file as it was;
  // the image writer itself does not see such a failure in the buffer.
  QByteArray bytes;
  QBuffer encoded(&bytes);
  QSaveFile file(QString::fromStdString(out));
  if (encoded.open(QIODevice::WriteOnly) && image.save(&encoded, "PNG") &&
      file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
      file.write(bytes) == bytes.size() && file.commit())
    return 0;
  std::fprintf(stderr, "kurvo: cannot write %s\n", out.c_str());
  return 2;
}

}  // namespace

int writePngOfScript(const std::string& out, const PngOptions& options, const std::string& script,
                     const std::function<void()>& beforeSave) {
  const ImageSize size = options.size;
  QImage image(size.width, size.height, QImage::Format_RGB32);
  if (image.isNull()) {
    std::fprintf(stderr, "kurvo: no memory for an image of %dx%d pixels\n", size.width,
                 size.height);
    return 2;
  }
  image.fill(Qt::white);
  QtPresentationSpace space(image);
  space.setAntialiased(!options.aliased);
  // The screen's pixels are those the run draws as it goes, erasing included;
  // smooth edges and a cropped image need the finished picture drawn afresh,
  // so then the run draws through the back end that draws nothing.
  const bool afresh = !options.aliased || options.crop;
  ScreenBackend screen(space);
  if (!options.hitGrid) screen.keepNoHitGrid();
  ImageScreen selected(screen, size, afresh);
  if (!selected.ok()) {
    std::fprintf(stderr, "kurvo: no memory for the picture's hit grid\n");
    return 2;
  }
  return runScriptFile(script, [&](int status) {
    if (afresh) drawAfresh(screen);
    if (beforeSave) beforeSave();
    {
      DrawingLock lock;
      space.endDrawing();
    }
    int saved = saveImage(options.crop ? image.copy(inkBox(image)) : image, out);
    return saved != 0 ? saved : status;
  });
}

}  // namespace kurvo
