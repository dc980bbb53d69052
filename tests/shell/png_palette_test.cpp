// A picture of few colours is written with a palette, pixel for pixel.
#include "shell/qt/png_palette.h"

#include <gtest/gtest.h>

#include <QImage>
#include <random>
#include <set>
#include <vector>

namespace kurvo {
namespace {

// `colours` distinct random colours scattered over the image, each at least
// once: many of them meet in the palette's hash slots.
QImage scattered(int colours, unsigned seed) {
  QImage image(97, 61, QImage::Format_RGB32);
  std::mt19937 random(seed);
  std::vector<QRgb> palette;
  std::set<QRgb> seen;
  while (int(palette.size()) < colours) {
    QRgb c = qRgb(random() & 255, random() & 255, random() & 255);
    if (seen.insert(c).second) palette.push_back(c);
  }
  for (int i = 0; i < image.width() * image.height(); ++i)
    image.setPixel(i % image.width(), i / image.width(),
                   palette[i < colours ? i : random() % colours]);
  return image;
}

TEST(PngPalette, AtMost256ColoursKeepEveryPixel) {
  struct Case {
    int colours;
    bool indexed;
  } cases[] = {{1, true}, {2, true}, {17, true}, {256, true}, {257, false}, {5000, false}};
  for (const Case& c : cases) {
    QImage image = scattered(c.colours, 11);
    QImage indexed = withPalette(image);
    ASSERT_EQ(!indexed.isNull(), c.indexed) << c.colours;
    if (!c.indexed) continue;
    EXPECT_EQ(indexed.format(), QImage::Format_Indexed8);
    EXPECT_EQ(indexed.colorCount(), c.colours);
    int differ = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) differ += indexed.pixel(x, y) != image.pixel(x, y);
    EXPECT_EQ(differ, 0) << c.colours;
  }
}

// The byte no one shows (the pixel's alpha in a 32-bit RGB image) makes no
// colour of its own.
TEST(PngPalette, TheUnusedByteMakesNoColour) {
  QImage image(4, 1, QImage::Format_RGB32);
  auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(0));
  pixels[0] = 0xff102030u;
  pixels[1] = 0x00102030u;
  pixels[2] = 0x7f102030u;
  pixels[3] = 0xffffffffu;
  QImage indexed = withPalette(image);
  ASSERT_FALSE(indexed.isNull());
  EXPECT_EQ(indexed.colorCount(), 2);
  EXPECT_EQ(indexed.pixel(1, 0), qRgb(0x10, 0x20, 0x30));
}

}  // namespace
}  // namespace kurvo
