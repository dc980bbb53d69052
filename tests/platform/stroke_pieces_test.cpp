// Long paths stroked in pieces cover the pixels one stroke of the whole path covers.
#include "platform/qt/stroke_pieces.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <random>
#include <string>
#include <tuple>

#include "stroke_cases.h"

namespace {

using namespace kurvo;

constexpr int kSide = 420;

// Zigzag rows long enough to be cut many times.
QPainterPath zigzags(bool closed) {
  QPainterPath path = kurvo::test::zigzagRows(8 * kStrokePieceSegments + 37);
  if (closed) path.lineTo(path.elementAt(0));
  return path;
}

QImage blank() { return kurvo::test::blankImage(kSide); }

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

using kurvo::test::PenCase;

class StrokePiecesTest : public testing::TestWithParam<PenCase> {};

TEST_P(StrokePiecesTest, PiecesCoverWhatOneStrokeCovers) {
  auto [cap, join, closed] = GetParam();
  QPainterPath path = zigzags(closed);
  ASSERT_TRUE(worthStrokingInPieces(path));
  QPen pen(Qt::black, 5, Qt::SolidLine, cap, join);
  pen.setMiterLimit(10);

  EXPECT_EQ(piecesDifferFromOneStroke(path, pen), 0);
}

INSTANTIATE_TEST_SUITE_P(CapsJoins, StrokePiecesTest, kurvo::test::everyPenCase(),
                         kurvo::test::penCaseName);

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
