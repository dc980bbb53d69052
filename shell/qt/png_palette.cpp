/*
 * Gives each pixel the index of its colour, found through a small hash table on the stack, with
 * the palette built in order of first appearance; the 257th colour ends the work with a null
 * image.
 */
#include "shell/qt/png_palette.h"

#include <QList>
#include <algorithm>

namespace kurvo {

QImage withPalette(const QImage& image) {
  QImage indexed(image.size(), QImage::Format_Indexed8);
  if (indexed.isNull()) return indexed;
  constexpr int kSlots = 1024;  // open addressing, at most a quarter full
  QRgb colourAt[kSlots];
  int indexAt[kSlots];
  std::fill(indexAt, indexAt + kSlots, -1);
  QList<QRgb> table;
  QRgb last = 0;
  int lastIndex = -1;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    uchar* to = indexed.scanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      QRgb c = from[x] | 0xff000000u;
      if (c != last || lastIndex < 0) {
        // The product's top ten bits give a slot from 0 to 1023, which matches kSlots. With 256
        // slots taken at most, probing always ends.
        unsigned slot = (c * 2654435761u) >> 22;
        while (indexAt[slot] >= 0 && colourAt[slot] != c) slot = (slot + 1) % kSlots;
        if (indexAt[slot] < 0) {
          if (table.size() == 256) return QImage();
          colourAt[slot] = c;
          indexAt[slot] = int(table.size());
          table.append(c);
        }
        last = c;
        lastIndex = indexAt[slot];
      }
      to[x] = uchar(lastIndex);
    }
  }
  indexed.setColorTable(table);
  return indexed;
}

}  // namespace kurvo
