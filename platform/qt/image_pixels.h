// Painting an image's pixels directly, beside the painter that draws on it.
#pragma once

#include <QImage>
#include <QRgb>

namespace kurvo {

// Whether the pixels of `image` are written here directly: 32-bit opaque formats.
inline bool paintsPixelsDirectly(const QImage& image) {
  QImage::Format f = image.format();
  return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

// Row r of the image.  The painter draws into the same pixels; scanLine() could detach
// the image from them.
inline QRgb* pixelRow(QImage& image, int r) {
  return reinterpret_cast<QRgb*>(const_cast<uchar*>(image.constScanLine(r)));
}

// The rows of an image found once, for walks that touch a few pixels of many rows.
class PixelRows {
 public:
  explicit PixelRows(QImage& image)
      : bits_(const_cast<uchar*>(image.constBits())),
        stride_(image.bytesPerLine()),
        width_(image.width()),
        height_(image.height()) {}
  QRgb* row(int r) const { return reinterpret_cast<QRgb*>(bits_ + r * stride_); }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  uchar* bits_;
  qsizetype stride_;
  int width_, height_;
};

// Blends `colour` by coverage 0..1 into a pixel.
inline QRgb blend(QRgb under, QRgb colour, double cover) {
  auto mix = [cover](int a, int b) { return int(a + (b - a) * cover + 0.5); };
  return qRgb(mix(qRed(under), qRed(colour)), mix(qGreen(under), qGreen(colour)),
              mix(qBlue(under), qBlue(colour)));
}

}  // namespace kurvo
