// Long paths stroked on an image by our own rasteriser cover what Qt's stroker covers.
#include "platform/qt/wide_stroke.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <random>
#include <string>
#include <tuple>

#include "canvas.h"
#include "platform/qt/stroke_pieces.h"
#include "stroke_cases.h"

namespace {

using namespace kurvo;

constexpr int kSide = 420;
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

// Zigzag rows; then, as a recording drawn at more points than pixels, columns and rows
// run up and down many times.
QPainterPath zigzagsAndRuns(bool closed) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> run(0, 30);
  QPainterPath path = kurvo::test::zigzagRows(4 * kStrokePieceSegments + 37);
  for (int column = 0; column < 6; ++column) {
    for (int i = 0; i < 40; ++i) path.lineTo(40.5 + column * 50, 250.5 + run(random) * 2);
    for (int i = 0; i < 40; ++i) path.lineTo(45.5 + column * 50 + run(random), 340.5);
  }
  if (closed) path.lineTo(path.elementAt(0));
  return path;
}

QImage blank() { return kurvo::test::blankImage(kSide); }

QImage qtStroke(const QPainterPath& path, const QPen& pen) {
  QImage image = blank();
  QPainter painter(&image);
  painter.strokePath(path, pen);
  return image;
}

QImage ownStroke(const QPainterPath& path, const QPen& pen, bool smooth) {
  QImage image = blank();
  strokeOnImage(image, path, pen, kBlack, smooth);
  return image;
}

bool inked(const QImage& image, int x, int y) {
  return x >= 0 && y >= 0 && x < image.width() && y < image.height() && image.pixel(x, y) != kWhite;
}

// Whether some pixel within `reach` of (x, y), or (x, y) itself, is inked or blank.
bool near(const QImage& image, int x, int y, int reach, bool ink) {
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      if (inked(image, x + dx, y + dy) == ink) return true;
    }
  }
  return false;
}

struct Differences {
  int count = 0;
  int inside = 0;  // pixels that differ with no edge of the reference next to them
  int inked = 0;   // pixels the reference inks
};

Differences differences(const QImage& reference, const QImage& image) {
  Differences d;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      d.inked += inked(reference, x, y);
      if (inked(reference, x, y) == inked(image, x, y)) continue;
      ++d.count;
      d.inside += !(near(reference, x, y, 1, true) && near(reference, x, y, 1, false));
    }
  }
  return d;
}

using kurvo::test::PenCase;

class WideStrokeTest : public testing::TestWithParam<PenCase> {};

// Where the pixels differ, a pixel centre lies on or next to the outline, which Qt's
// stroker also flattens (round joins and caps) by its own measure.  A missing piece, a
// wrong join or a gap would differ in a run of pixels with the outline far away.
TEST_P(WideStrokeTest, CoversWhatQtsStrokeCoversUpToTheOutline) {
  auto [cap, join, closed] = GetParam();
  QPainterPath path = zigzagsAndRuns(closed);
  ASSERT_TRUE(worthStrokingOnImage(path, blank(), true));
  for (int width : {2, 5}) {
    SCOPED_TRACE(width);
    QPen pen(Qt::black, width, Qt::SolidLine, cap, join);
    pen.setMiterLimit(10);
    Differences d = differences(qtStroke(path, pen), ownStroke(path, pen, false));
    EXPECT_EQ(d.inside, 0);
    EXPECT_LT(d.count, d.inked / 50) << d.count << " of " << d.inked;
  }
}

INSTANTIATE_TEST_SUITE_P(CapsJoins, WideStrokeTest, kurvo::test::everyPenCase(),
                         kurvo::test::penCaseName);

}  // namespace

namespace {

// A recording drawn at more points than pixels: up and down a few columns, and to and
// fro along a few rows, thousands of times, through pixel centres.  A stroke 5 wide has
// its level and upright edges on pixel borders, where no pixel centre lies.
QPainterPath columnsAndRows() {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> step(0, 60);
  QPainterPath path;
  path.moveTo(20.5, 200.5);
  for (int column = 0; column < 8; ++column) {
    const double x = 20.5 + column * 40;
    for (int i = 0; i < 300; ++i) path.lineTo(x, 20.5 + step(random) * 3 + column * 25);
    // Every other column ends at its top.
    if (column % 2) path.lineTo(x, 20.5 + column * 25);
    // On along the row where the column's run ended.
    const double y = path.currentPosition().y();
    for (int i = 0; i < 300; ++i) path.lineTo(x + step(random) / 2, y);
    path.lineTo(x + 40, y);
  }
  return path;
}

TEST(WideStroke, RunsUpAndDownAColumnCoverExactlyWhatQtsStrokeCovers) {
  QPainterPath path = columnsAndRows();
  ASSERT_TRUE(worthStrokingOnImage(path, blank(), true));
  for (Qt::PenCapStyle cap : {Qt::FlatCap, Qt::SquareCap}) {
    QPen pen(Qt::black, 5, Qt::SolidLine, cap, Qt::SvgMiterJoin);
    pen.setMiterLimit(10);
    Differences d = differences(qtStroke(path, pen), ownStroke(path, pen, false));
    EXPECT_EQ(d.count, 0) << cap;
    EXPECT_GT(d.inked, 8000);
  }
}

}  // namespace

namespace {

int partlyCovered(const QImage& image) {
  int count = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      QRgb p = image.pixel(x, y);
      count += p != kWhite && p != kBlack;
    }
  }
  return count;
}

// Smooth edges keep the stroke's width and place: every pixel the exact stroke paints is
// ink and smooth ink lies near exact ink (a sharp mitre's thin tip runs on between the
// pixel centres); a stroke with no narrow gaps between its
// parts (level and upright lines) is solid two pixels in from its edges.
TEST(WideStroke, SmoothStrokeLiesWhereTheExactOneDoes) {
  for (bool upright : {false, true}) {
    QPainterPath path = upright ? columnsAndRows() : zigzagsAndRuns(false);
    for (Qt::PenJoinStyle join : {Qt::RoundJoin, Qt::SvgMiterJoin}) {
      SCOPED_TRACE(testing::Message() << upright << " " << join);
      QPen pen(Qt::black, 5, Qt::SolidLine, Qt::RoundCap, join);
      pen.setMiterLimit(10);
      QImage exact = ownStroke(path, pen, false), smooth = ownStroke(path, pen, true);
      EXPECT_EQ(partlyCovered(exact), 0);
      EXPECT_GT(partlyCovered(smooth), upright ? 20 : 1000);
      int lost = 0, far = 0, notSolid = 0;
      for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
          lost += inked(exact, x, y) && !inked(smooth, x, y);
          far += inked(smooth, x, y) && !near(exact, x, y, 2, true);
          notSolid += upright && !near(exact, x, y, 2, false) && smooth.pixel(x, y) != kBlack;
        }
      }
      EXPECT_EQ(lost, 0);
      EXPECT_EQ(far, 0);
      EXPECT_EQ(notSolid, 0);
    }
  }
}

// The incremental update erases by drawing again in white, and a long stroke drawn twice
// lies on itself.
TEST(WideStroke, DrawingAgainInWhiteLeavesNoTrace) {
  std::vector<GpiPoint> points;
  for (int i = 0; i < 2 * kStrokePieceSegments; ++i) points.push_back({5 + i % 50, 5 + i % 37});
  for (LineJoin join : {LineJoin::Mitre, LineJoin::Round, LineJoin::Bevel}) {
    kurvo::test::Canvas canvas;
    kurvo::test::strokePolyline(canvas.space(), points, 4, LineEnd::Square, join, 0);
    EXPECT_GT(canvas.extent().count, 1000);
    kurvo::test::strokePolyline(canvas.space(), points, 4, LineEnd::Square, join, 7);
    EXPECT_EQ(canvas.extent().count, 0);
  }
}

}  // namespace

namespace {

// Short paths, and smooth strokes on images whose samples would take too much memory, are
// left to Qt's stroker.
TEST(WideStroke, ShortPathsAndHugeSmoothImagesAreLeftToQt) {
  QPainterPath path = zigzagsAndRuns(false);
  QPainterPath shortPath = kurvo::test::zigzagRows(kStrokePieceSegments);
  EXPECT_FALSE(worthStrokingOnImage(shortPath, blank(), false));
  QImage huge(6000, 6000, QImage::Format_RGB32);  // never painted
  ASSERT_FALSE(huge.isNull());
  EXPECT_TRUE(worthStrokingOnImage(path, huge, false));
  EXPECT_FALSE(worthStrokingOnImage(path, huge, true));
  EXPECT_FALSE(worthStrokingOnImage(path, QImage(kSide, kSide, QImage::Format_Indexed8), false));
}

}  // namespace
