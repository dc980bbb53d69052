#include "shell/png_output.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSaveFile>
#include <charconv>
#include <cstdio>

#include "graphics/view.h"
#include "graphics/window_state.h"
#include "platform/qt/gpi_qt.h"
#include "plotwindow/base_view.h"
#include "screen_backend/screen_backend.h"
#include "shell/batch_run.h"

namespace kurvo {

namespace {

bool parseSide(const char* first, const char* last, int& side) {
  auto [end, error] = std::from_chars(first, last, side);
  return error == std::errc() && end == last && side >= kMinImageSide && side <= kMaxImageSide;
}

// The image as the screen for as long as it lives: the client box, the back
// end and the unzoomed view of the image's shape, as the plot window sets
// them up; afterwards the screen is the device that draws nothing again.
class ImageScreen {
 public:
  ImageScreen(ScreenBackend& screen, ImageSize size) {
    DrawingLock lock;
    setScreenBackend(&screen);
    windowState.clientBox = ClientBox{0, 0, size.width, size.height};
    ok_ = selectDevice(DEVICE_SCREEN) == 0;
    applyBaseView(baseZoomForShape(size.width, size.height));
  }
  ~ImageScreen() {
    DrawingLock lock;
    setScreenBackend(nullptr);
    windowState.clientBox = ClientBox{};
    viewMapping = defaultView();
  }
  ImageScreen(const ImageScreen&) = delete;
  ImageScreen& operator=(const ImageScreen&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

int saveImage(QtPresentationSpace& space, const QImage& image, const std::string& out) {
  {
    DrawingLock lock;
    space.endDrawing();
  }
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

bool parseImageSize(const std::string& text, ImageSize& size) {
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const char* first = text.data();
  return parseSide(first, first + x, size.width) &&
         parseSide(first + x + 1, first + text.size(), size.height);
}

int writePngOfScript(const std::string& out, ImageSize size, const std::string& script,
                     const std::function<void()>& beforeSave) {
  QImage image(size.width, size.height, QImage::Format_RGB32);
  if (image.isNull()) {
    std::fprintf(stderr, "kurvo: no memory for an image of %dx%d pixels\n", size.width,
                 size.height);
    return 2;
  }
  image.fill(Qt::white);
  QtPresentationSpace space(image);
  ScreenBackend screen(space);
  ImageScreen selected(screen, size);
  if (!selected.ok()) {
    std::fprintf(stderr, "kurvo: no memory for the picture's hit grid\n");
    return 2;
  }
  return runScriptFile(script, [&](int status) {
    if (beforeSave) beforeSave();
    int saved = saveImage(space, image, out);
    return saved != 0 ? saved : status;
  });
}

}  // namespace kurvo
