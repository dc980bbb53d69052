// The plot image: painting the back image, publishing its damaged rows.
#include "platform/qt/plot_image.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <vector>

namespace {

using namespace kurvo;

// The row counts from the top of the image, while drawing coordinates count y from the bottom: row
// = height - 1 - y. Any colour but white counts as ink.
bool inkedAt(const QImage& image, int x, int row) {
  return image.pixel(x, row) != qRgb(255, 255, 255);
}

// The move sets one corner and the box call the opposite one; both corners are painted, so equal
// points give a single pixel.
void drawBox(PresentationSpace& space, GpiPoint a, GpiPoint b) {
  space.setAreaAttrs(0, Mix::Overpaint);
  space.move(a);
  space.box(b);
}

struct Published {
  std::vector<QRect> changes;
  // The returned function holds a pointer to this object, which must therefore stay in place for
  // as long as the plot may call it.
  PlotImage::Listener listener() {
    return [this](const QRect& changed) { changes.push_back(changed); };
  }
};

TEST(PlotImage, PublishShowsWhatWasPainted) {
  PlotImage plot(40, 30);
  Published published;
  plot.setListener(published.listener());
  drawBox(plot.space(), {5, 5}, {10, 8});
  EXPECT_FALSE(inkedAt(plot.frontImage(), 5, 24));  // not yet published
  EXPECT_TRUE(plot.publish());
  ASSERT_EQ(published.changes.size(), 1u);
  const QRect& changed = published.changes[0];
  // Damage is kept as whole rows, so the rectangle spans the full width. Box y from 5 to 8 means
  // rows 21 to 24, which must be included; a few more rows are allowed, but not the whole image.
  EXPECT_EQ(changed.left(), 0);
  EXPECT_EQ(changed.width(), 40);
  EXPECT_LE(changed.top(), 30 - 1 - 8);
  EXPECT_GE(changed.bottom(), 30 - 1 - 5);
  EXPECT_LT(changed.height(), 30);
  EXPECT_EQ(plot.frontImage(), plot.backImage());

  EXPECT_FALSE(plot.publish());  // nothing new
  EXPECT_EQ(published.changes.size(), 1u);
}

// Whatever is drawn, publishing after it leaves the front image equal to the back one:
// the damage covers every pixel a call may change.
TEST(PlotImage, DamageCoversEveryPaintedPixel) {
  PlotImage plot(80, 60);
  PresentationSpace& space = plot.space();
  std::mt19937 random(11);
  // Reaches past all four sides of the 80 by 60 image, so damage that has to be cut to the image
  // is tried too.
  std::uniform_int_distribution<int> coordinate(-30, 110);
  std::uniform_int_distribution<int> choice(0, 99);
  auto point = [&] { return GpiPoint{coordinate(random), coordinate(random)}; };
  for (int i = 0; i < 400; ++i) {
    Mix mix = choice(random) < 30 ? Mix::Xor : Mix::Overpaint;
    int colour = mix == Mix::Xor ? 8 : choice(random) % 8;
    switch (choice(random) % 4) {
      case 0:
        space.setLineAttrs(colour, mix);
        space.setLineWidth(choice(random) % 3);
        space.move(point());
        space.line(point());
        break;
      case 1:
        space.setAreaAttrs(colour, mix);
        // Wide strokes with varied ends and joins can paint beyond the path's own points, so
        // damage taken from the points alone would be too small.
        space.setGeometricLineWidth(1 + choice(random) % 16);
        space.setLineEnd(static_cast<LineEnd>(choice(random) % 3));
        space.setLineJoin(static_cast<LineJoin>(choice(random) % 3));
        space.beginPath();
        space.move(point());
        space.line(point());
        space.line(point());
        space.endPath();
        space.strokePath();
        break;
      case 2:
        space.setAreaAttrs(colour, mix);
        space.beginPath();
        space.move(point());
        space.line(point());
        space.line(point());
        space.line(point());
        space.endPath();
        space.fillPath(choice(random) % 2 ? GpiFillRule::Winding : GpiFillRule::Alternate);
        break;
      default:
        space.setAreaAttrs(colour, mix);
        space.move(point());
        space.box(point());
        break;
    }
    // The result is ignored because a shape may fall wholly outside the image and change nothing.
    plot.publish();
    // A painted row missing from the damage would keep its old pixels in the front image.
    // Comparing after every call names the first one at fault.
    ASSERT_EQ(plot.frontImage(), plot.backImage()) << "call " << i;
  }
}

TEST(PlotImage, AHeldFrontImageKeepsItsPixels) {
  PlotImage plot(20, 20);
  // Copying a QImage shares its pixels until one side is written to, so publishing must not write
  // into memory that this copy still uses.
  QImage before = plot.frontImage();
  drawBox(plot.space(), {0, 0}, {19, 19});
  plot.publish();
  EXPECT_FALSE(inkedAt(before, 10, 10));
  EXPECT_TRUE(inkedAt(plot.frontImage(), 10, 10));
}

TEST(PlotImage, ListenerMayReadTheFrontImage) {
  PlotImage plot(20, 20);
  bool seen = false;
  // The front image has to be up to date before the listener is called. Drawing y = 3 is row 20 -
  // 1 - 3 = 16.
  plot.setListener([&](const QRect&) { seen = inkedAt(plot.frontImage(), 3, 16); });
  drawBox(plot.space(), {3, 3}, {3, 3});
  plot.publish();
  EXPECT_TRUE(seen);
}

TEST(PlotImage, ResizeGivesWhiteImagesOfTheNewShape) {
  PlotImage plot(20, 20);
  drawBox(plot.space(), {0, 0}, {19, 19});
  plot.publish();
  plot.resize(30, 12);
  EXPECT_EQ(plot.width(), 30);
  EXPECT_EQ(plot.height(), 12);
  EXPECT_EQ(plot.frontImage().size(), QSize(30, 12));
  // This pixel was inked before the resize, so white here shows that the old drawing was not
  // carried over.
  EXPECT_FALSE(inkedAt(plot.frontImage(), 5, 5));
  drawBox(plot.space(), {0, 0}, {0, 0});  // the lower left of the new shape
  EXPECT_TRUE(plot.publish());
  // The height is now 12, so y = 0 lands in row 11.
  EXPECT_TRUE(inkedAt(plot.frontImage(), 0, 11));
  EXPECT_EQ(plot.frontImage(), plot.backImage());
}

TEST(PlotImage, AnEmptyImageDrawsNothing) {
  PlotImage plot(20, 20);
  plot.resize(0, 0);
  plot.publish();
  drawBox(plot.space(), {0, 0}, {5, 5});
  // Drawing on an image without pixels must not leave a drawing open.
  EXPECT_FALSE(plot.space().isDrawing());
  EXPECT_FALSE(plot.publish());
  // The same plot must work again once it has a size.
  plot.resize(10, 10);
  drawBox(plot.space(), {0, 0}, {5, 5});
  EXPECT_TRUE(plot.publish());
  EXPECT_TRUE(inkedAt(plot.frontImage(), 0, 9));
}

TEST(PlotImage, PublishIfDue) {
  PlotImage plot(20, 20);
  // Publishing first makes sure that the hour below cannot have passed since the last time.
  plot.publish();
  drawBox(plot.space(), {1, 1}, {2, 2});
  EXPECT_FALSE(plot.publishIfDue(std::chrono::hours(1)));
  EXPECT_FALSE(inkedAt(plot.frontImage(), 1, 18));
  // The refused call must keep the damage pending, since nothing is drawn in between; an interval
  // of zero is already over.
  EXPECT_TRUE(plot.publishIfDue(std::chrono::milliseconds(0)));
  EXPECT_TRUE(inkedAt(plot.frontImage(), 1, 18));
}

}  // namespace
