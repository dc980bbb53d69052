// Long paths stroked in pieces cover the pixels one stroke of the whole path covers.
#include "platform/qt/stroke_pieces.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <random>
#include <string>
#include <tuple>

namespace {

using namespace kurvo;

constexpr int kSide = 420;

// Rows of sharp zigzags with a little randomness, over whole pixels (at their centres, as
// the presentation space puts device points), long enough to be cut many times, with
// repeated points; apart enough that every join shows.
QPainterPath zigzags(bool closed) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> jitter(-2, 2);
  QPainterPath path;
  const int points = 8 * kStrokePieceSegments + 37;
  for (int i = 0; i < points; ++i) {
    QPointF p(10.5 + (i % 64) * 6 + jitter(random), 10.5 + (i / 64) * 12 + (i % 2) * 6);
    if (i == 0) {
      path.moveTo(p);
    } else {
      path.lineTo(p);
      if (i % 97 == 0) path.lineTo(p);  // the same point again
    }
  }
  if (closed) path.lineTo(path.elementAt(0));
  return path;
}

QImage blank() {
  QImage image(kSide, kSide, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

int differingPixels(const QImage& a, const QImage& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
  }
  return count;
}

// Pixels where stroking `path` at once and in pieces differ.
int piecesDifferFromOneStroke(const QPainterPath& path, const QPen& pen) {
  QImage whole = blank(), pieces = blank();
  {
    QPainter painter(&whole);
    painter.strokePath(path, pen);
  }
  {
    QPainter painter(&pieces);
    strokeInPieces(painter, path, pen);
  }
  return differingPixels(whole, pieces);
}

using Case = std::tuple<Qt::PenCapStyle, Qt::PenJoinStyle, bool>;

class StrokePiecesTest : public testing::TestWithParam<Case> {};

TEST_P(StrokePiecesTest, PiecesCoverWhatOneStrokeCovers) {
  auto [cap, join, closed] = GetParam();
  QPainterPath path = zigzags(closed);
  ASSERT_TRUE(worthStrokingInPieces(path));
  QPen pen(Qt::black, 5, Qt::SolidLine, cap, join);
  pen.setMiterLimit(10);

  EXPECT_EQ(piecesDifferFromOneStroke(path, pen), 0);
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
  auto [cap, join, closed] = info.param;
  const char* caps[] = {"Flat", "Square", "Round"};
  std::string name = caps[cap == Qt::FlatCap ? 0 : cap == Qt::SquareCap ? 1 : 2];
  name += join == Qt::SvgMiterJoin ? "Mitre" : join == Qt::RoundJoin ? "Round" : "Bevel";
  return name + (closed ? "Closed" : "Open");
}

INSTANTIATE_TEST_SUITE_P(CapsJoins, StrokePiecesTest,
                         testing::Combine(testing::Values(Qt::FlatCap, Qt::SquareCap, Qt::RoundCap),
                                          testing::Values(Qt::SvgMiterJoin, Qt::RoundJoin,
                                                          Qt::BevelJoin),
                                          testing::Bool()),
                         caseName);

TEST(StrokePieces, ShortPathsAndManyShortFiguresStayWhole) {
  QPainterPath path;
  for (int i = 0; i < kStrokePieceSegments; ++i) path.lineTo(i % 2 ? 50 : 0, i);
  EXPECT_FALSE(worthStrokingInPieces(path));

  // Many short figures are stroked in batches: the same pixels.
  QPainterPath figures;
  for (int i = 0; i < 4 * kStrokePieceSegments; ++i) {
    figures.moveTo(5 + i % 100, 5 + i / 10);
    figures.lineTo(15 + i % 100, 9 + i / 10);
  }
  ASSERT_TRUE(worthStrokingInPieces(figures));
  QPen pen(Qt::black, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
  EXPECT_EQ(piecesDifferFromOneStroke(figures, pen), 0);
}

}  // namespace
