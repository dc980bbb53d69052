// A picture's pixels with a palette, for writing it as PNG.
#pragma once

#include <QImage>

namespace kurvo {

// The same pixels as an indexed image when `image` (32-bit RGB) holds at most
// 256 colours, as line drawings nearly always do, smooth edges included: a
// quarter of the bytes, which the PNG encoder packs without trying its
// filters on every row.  A null image when there are more colours.
QImage withPalette(const QImage& image);

}  // namespace kurvo
