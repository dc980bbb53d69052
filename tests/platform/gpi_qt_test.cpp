// The Qt presentation space, checked by the pixels it draws.
#include "platform/qt/gpi_qt.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QMarginsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "canvas.h"
#include "support/run_program.h"

namespace {

using namespace kurvo;
using kurvo::test::Canvas;
using kurvo::test::Extent;
using kurvo::test::fillPolygon;
using kurvo::test::polyline;
using kurvo::test::strokePolyline;

constexpr RgbColour kWhite{255, 255, 255};

// A regular polygon (or, stepping by 2 around 5 corners, a pentagram).
std::vector<GpiPoint> starPoints(GpiPoint centre, double radius, int corners, int step) {
  std::vector<GpiPoint> points;
  for (int i = 0; i < corners; ++i) {
    // Corner 0 points straight up and the angles grow counterclockwise. With 5 corners and a step
    // of 2 the order is 0, 2, 4, 1, 3, which makes the edges cross.
    double angle = M_PI / 2 + 2 * M_PI * ((i * step) % corners) / corners;
    points.push_back({centre.x + static_cast<int32_t>(std::lround(radius * std::cos(angle))),
                      centre.y + static_cast<int32_t>(std::lround(radius * std::sin(angle)))});
  }
  return points;
}

// The box is larger than the canvases it is used on, so whatever stays white afterwards was kept
// out by the clip path.
void fillDevice(PresentationSpace& space, int colour) {
  space.setAreaAttrs(colour, Mix::Overpaint);
  space.move({0, 0});
  space.box({1000, 1000});
}

// A box from a point to itself covers one pixel, because both corners belong to it. In an image of
// 10 rows, y = 0 is row 9 and y = 8 is row 1; the five red pixels and the black one make 6.
TEST(QtPresentationSpace, DevicePointsCountFromTheLowerLeft) {
  Canvas canvas(20, 10);
  canvas.space().setAreaAttrs(0, Mix::Overpaint);
  canvas.space().move({0, 0});
  canvas.space().box({0, 0});
  EXPECT_EQ(canvas.image().pixel(0, 9), qRgb(0, 0, 0));
  EXPECT_EQ(canvas.extent().count, 1);

  canvas.space().setLineAttrs(4, Mix::Overpaint);
  polyline(canvas.space(), {{3, 8}, {7, 8}});
  for (int x = 3; x <= 7; ++x) EXPECT_EQ(canvas.image().pixel(x, 1), qRgb(255, 0, 0)) << x;
  EXPECT_EQ(canvas.extent().count, 6);
}

TEST(QtPresentationSpace, ColourTableEntries) {
  Canvas canvas(kColourTableSize, 1);
  for (int i = 0; i < kColourTableSize; ++i) {
    canvas.space().setAreaAttrs(i, Mix::Overpaint);
    canvas.space().move({i, 0});
    canvas.space().box({i, 0});
  }
  for (int i = 0; i < kColourTableSize; ++i) EXPECT_EQ(canvas.at(i, 0), kLogicalColours[i]) << i;
  // The loop above compares with kLogicalColours itself and would follow a change to that table;
  // these literal values pin some entries independently.
  EXPECT_EQ(canvas.at(6, 0), (RgbColour{255, 255, 0}));  // pure yellow
  EXPECT_EQ(canvas.at(1, 0), (RgbColour{0, 0, 255}));
  EXPECT_EQ(canvas.at(8, 0), kWhite);
}

// Entry 6 is replaced, so the result shows that the loaded table is the one read. The same pixel
// is painted twice to expose an Xor wrongly kept from the refused call: the second box would undo
// the first and bring the white back.
TEST(QtPresentationSpace, LoadedTableAndIndicesOutsideIt) {
  Canvas canvas(4, 1);
  ColourTable table = kLogicalColours;
  table[6] = {10, 20, 30};
  canvas.space().loadColourTable(table);
  canvas.space().setAreaAttrs(6, Mix::Overpaint);
  canvas.space().setAreaAttrs(16, Mix::Overpaint);  // ignored: colour 6 stays
  canvas.space().setAreaAttrs(-1, Mix::Xor);        // ignored with its mix
  canvas.space().move({0, 0});
  canvas.space().box({0, 0});
  canvas.space().box({0, 0});  // overpaint twice: still the colour
  EXPECT_EQ(canvas.at(0, 0), (RgbColour{10, 20, 30}));
}

// For a one-pixel line with both ends drawn, the rows are |dy| + 1, the columns |dx| + 1 and the
// pixels the larger of the two. From (40, 4) to (10, 14) that gives 11 rows, 31 columns and 31
// pixels.
struct ThinCase {
  GpiPoint from, to;
  int pixels, rows, columns;
};

TEST(QtPresentationSpace, ThinLinesAreOnePixelWithBothEnds) {
  const ThinCase cases[] = {
      {{5, 5}, {20, 5}, 16, 1, 16},                                // horizontal
      {{7, 30}, {7, 3}, 28, 28, 1},                                // vertical, downwards
      {{5, 5}, {20, 20}, 16, 16, 16},                              // diagonal
      {{40, 4}, {10, 14}, 31, 11, 31}, {{9, 9}, {9, 9}, 1, 1, 1},  // a dot
  };
  for (const ThinCase& c : cases) {
    Canvas canvas;
    canvas.space().setGeometricLineWidth(9);  // only strokes use it
    canvas.space().setLineAttrs(0, Mix::Overpaint);
    polyline(canvas.space(), {c.from, c.to});
    Extent e = canvas.extent();
    SCOPED_TRACE(testing::Message()
                 << c.from.x << "," << c.from.y << " " << c.to.x << "," << c.to.y);
    EXPECT_EQ(e.count, c.pixels);
    EXPECT_EQ(e.top - e.bottom + 1, c.rows);
    EXPECT_EQ(e.right - e.left + 1, c.columns);
    EXPECT_TRUE(canvas.inked(c.from.x, c.from.y));
    EXPECT_TRUE(canvas.inked(c.to.x, c.to.y));
  }
}

// Width 0 still draws one row, like width 1. For width 3 the rows must include row 20, but the
// test leaves open how they are spread around it.
TEST(QtPresentationSpace, CosmeticLineWidth) {
  for (int width : {0, 1, 3}) {
    Canvas canvas;
    canvas.space().setLineAttrs(0, Mix::Overpaint);
    canvas.space().setLineWidth(width);
    polyline(canvas.space(), {{10, 20}, {40, 20}});
    Extent e = canvas.extent();
    EXPECT_EQ(e.top - e.bottom + 1, std::max(width, 1)) << width;
    EXPECT_LE(e.bottom, 20);
    EXPECT_GE(e.top, 20);
  }
}

// The low and high values bound the first and last inked column. A flat end cuts through the pixel
// centre of its end point, so either that column or the next one inwards is accepted.
struct EndCase {
  LineEnd end;
  int leftLow, leftHigh, rightLow, rightHigh;
  bool cornerInked;  // the pixel 3 right and 3 up from the start, outside a round cap
};

TEST(QtPresentationSpace, WideLineEnds) {
  // 7 wide from (20, 20) to (40, 20): 3.5 on each side of the points' pixel centres.
  const EndCase cases[] = {
      {LineEnd::Flat, 20, 21, 39, 40, false},
      {LineEnd::Square, 17, 17, 43, 43, true},
      {LineEnd::Round, 17, 17, 43, 43, false},
  };
  for (const EndCase& c : cases) {
    Canvas canvas;
    strokePolyline(canvas.space(), {{20, 20}, {40, 20}}, 7, c.end, LineJoin::Mitre);
    Extent e = canvas.extent();
    SCOPED_TRACE(static_cast<int>(c.end));
    // Half of 7 is 3.5, which reaches three whole pixels beyond the centre row: 20 - 3 = 17 and 20
    // + 3 = 23.
    EXPECT_EQ(e.bottom, 17);
    EXPECT_EQ(e.top, 23);
    EXPECT_GE(e.left, c.leftLow);
    EXPECT_LE(e.left, c.leftHigh);
    EXPECT_GE(e.right, c.rightLow);
    EXPECT_LE(e.right, c.rightHigh);
    // This pixel is 3 left and 3 up from the start, about 4.24 away, so a cap of radius 3.5 misses
    // it while a square end covers it. The pixel (18, 22), about 2.83 away, lies inside the round
    // cap.
    EXPECT_EQ(canvas.inked(17, 23), c.cornerInked);
    EXPECT_TRUE(canvas.inked(21, 23));
    if (c.end == LineEnd::Round) {
      EXPECT_TRUE(canvas.inked(18, 22));
    }
  }
}

// The count is for one dot. The square gives 9 * 9 = 81 pixels, while a flat end adds nothing to a
// line without length and so leaves no ink.
struct DotCase {
  LineEnd end;
  int pixels;  // inked pixels around the point
  bool cornerInked;
};

TEST(QtPresentationSpace, FiguresWithNoLengthAreDotsByTheirEnds) {
  // 9 wide: a disc or a 9 by 9 square around the point, as PostScript draws them.
  const DotCase cases[] = {
      {LineEnd::Flat, 0, false},
      {LineEnd::Square, 81, true},
      {LineEnd::Round, 61, false},
  };
  for (const DotCase& c : cases) {
    Canvas canvas;
    // One figure of a line that does not move, one of two, and a lone move (no figure).
    strokePolyline(canvas.space(), {{12, 12}, {12, 12}}, 9, c.end, LineJoin::Round);
    strokePolyline(canvas.space(), {{40, 30}, {40, 30}, {40, 30}}, 9, c.end, LineJoin::Mitre);
    canvas.space().beginPath();
    canvas.space().move({25, 40});
    canvas.space().endPath();
    canvas.space().strokePath();
    SCOPED_TRACE(static_cast<int>(c.end));
    // Two dots are expected, one for each stroked figure: the repeated point in the second figure
    // adds nothing, and neither does the lone move.
    EXPECT_EQ(canvas.extent().count, 2 * c.pixels);
    EXPECT_EQ(canvas.inked(12, 12), c.pixels > 0);
    EXPECT_EQ(canvas.inked(40, 30), c.pixels > 0);
    // (16, 16) is the corner of the 9 by 9 square around (12, 12), about 5.66 from its centre and
    // so outside a disc of radius 4.5. (17, 12) is 5 away, just beyond both shapes.
    EXPECT_EQ(canvas.inked(16, 16), c.cornerInked);
    EXPECT_FALSE(canvas.inked(17, 12));
    EXPECT_FALSE(canvas.inked(25, 40));
  }
}

// Pixels that are neither white nor the ink's black.
int partlyCovered(Canvas& canvas) {
  int count = 0;
  for (int y = 0; y < canvas.image().height(); ++y) {
    for (int x = 0; x < canvas.image().width(); ++x) {
      RgbColour c = canvas.at(x, y);
      count += !(c == kWhite) && !(c == RgbColour{0, 0, 0});
    }
  }
  return count;
}

// The same calls are drawn with and without antialiasing and compared pixel by pixel. The level
// line must come out equally sharp in both, while the slanted stroke may only soften at its edges.
TEST(QtPresentationSpace, AntialiasedDrawingKeepsWidthAndPlace) {
  Canvas smooth, exact;
  smooth.space().setAntialiased(true);
  for (Canvas* canvas : {&smooth, &exact}) {
    canvas->space().setLineAttrs(0, Mix::Overpaint);
    polyline(canvas->space(), {{5, 40}, {55, 40}});  // level: its row, nothing else
    strokePolyline(canvas->space(), {{8, 6}, {50, 30}}, 5, LineEnd::Round, LineJoin::Round);
  }
  EXPECT_GT(partlyCovered(smooth), 20);
  EXPECT_EQ(partlyCovered(exact), 0);
  for (int x = 5; x <= 55; ++x) {
    EXPECT_EQ(smooth.at(x, 40), (RgbColour{0, 0, 0})) << x;
    EXPECT_EQ(smooth.at(x, 41), kWhite) << x;
    EXPECT_EQ(smooth.at(x, 39), kWhite) << x;
  }
  // Every exact pixel is ink in the smooth picture, and smooth ink lies next to exact ink.
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      if (exact.inked(x, y)) {
        EXPECT_TRUE(smooth.inked(x, y)) << x << "," << y;
      }
      // Smooth ink may spread by one pixel at most: some pixel of the 3 by 3 block around it must
      // be inked in the exact picture. The figures stay clear of the borders, so the neighbours
      // looked up lie inside the image.
      if (!smooth.inked(x, y)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) near = near || exact.inked(x + dx, y + dy);
      }
      EXPECT_TRUE(near) << x << "," << y;
    }
  }
}

// The pixels follow from the half width of 4.5. A mitre fills the square corner, so 4 is inside
// and 5 outside. A round join reaches 4.5 from the point: 3 diagonally is about 4.24 and inside, 4
// is about 5.66 and outside. A bevel keeps what has dx + dy up to 4.5: 2 + 2 is inside, 3 + 3 is
// not.
struct JoinCase {
  LineJoin join;
  bool at4, at3, at2;  // pixels 4, 3, 2 diagonally beyond the corner's point
};

TEST(QtPresentationSpace, WideLineJoins) {
  // 9 wide, right then down, turning at (30, 30): the outer corner points up and right.
  const JoinCase cases[] = {
      {LineJoin::Mitre, true, true, true},
      {LineJoin::Round, false, true, true},
      {LineJoin::Bevel, false, false, true},
  };
  for (const JoinCase& c : cases) {
    Canvas canvas;
    strokePolyline(canvas.space(), {{10, 30}, {30, 30}, {30, 10}}, 9, LineEnd::Flat, c.join);
    SCOPED_TRACE(static_cast<int>(c.join));
    EXPECT_EQ(canvas.inked(34, 34), c.at4);
    EXPECT_EQ(canvas.inked(33, 33), c.at3);
    EXPECT_EQ(canvas.inked(32, 32), c.at2);
    EXPECT_FALSE(canvas.inked(35, 35));
  }
}

TEST(QtPresentationSpace, MitresBeyondTenWidthsBecomeBevels) {
  // Arms meeting at (60, 45).  At half an angle of atan(10/50) the mitre is 5.1 widths
  // long; at atan(5/50) it would be 10.05.
  Canvas sharp(120, 90);
  strokePolyline(sharp.space(), {{10, 35}, {60, 45}, {10, 55}}, 8, LineEnd::Flat, LineJoin::Mitre);
  // The tip lies half the mitre length beyond the point: 8 * 5.1 / 2 is about 20, so the ink ends
  // near column 80. A bevel would end close to column 60, which the bound of 72 tells apart.
  EXPECT_GE(sharp.extent().right, 72);

  Canvas tooSharp(120, 90);
  strokePolyline(tooSharp.space(), {{10, 40}, {60, 45}, {10, 50}}, 8, LineEnd::Flat,
                 LineJoin::Mitre);
  // Just over the limit of ten widths, the join must be cut off near column 60; a mitre here would
  // reach about column 100.
  EXPECT_LE(tooSharp.extent().right, 64);
}

// Line and area colours differ, so red ink shows that strokePath() takes the area attributes. The
// move that begins each polyline starts a new figure within the one path.
TEST(QtPresentationSpace, StrokedPathOfManyFiguresUsesTheAreaColour) {
  Canvas canvas;
  canvas.space().setLineAttrs(1, Mix::Overpaint);
  canvas.space().setAreaAttrs(4, Mix::Overpaint);
  canvas.space().setGeometricLineWidth(3);
  canvas.space().setLineEnd(LineEnd::Flat);
  canvas.space().beginPath();
  polyline(canvas.space(), {{5, 5}, {20, 5}});
  polyline(canvas.space(), {{5, 30}, {20, 30}});
  canvas.space().endPath();
  canvas.space().strokePath();
  EXPECT_EQ(canvas.at(12, 5), (RgbColour{255, 0, 0}));
  EXPECT_EQ(canvas.at(12, 30), (RgbColour{255, 0, 0}));
  EXPECT_FALSE(canvas.inked(3, 17));  // no line between the figures
}

// The edges of a pentagram go round its centre twice. The winding rule counts 2 as inside, while
// the alternate rule takes an even number of crossings as outside and leaves a hole.
struct RuleCase {
  GpiFillRule rule;
  bool centreInked;
};

TEST(QtPresentationSpace, FillRulesOnASelfIntersectingStar) {
  const RuleCase cases[] = {{GpiFillRule::Winding, true}, {GpiFillRule::Alternate, false}};
  for (const RuleCase& c : cases) {
    Canvas canvas(100, 100);
    fillPolygon(canvas.space(), starPoints({50, 50}, 40, 5, 2), c.rule, 0);
    SCOPED_TRACE(static_cast<int>(c.rule));
    EXPECT_EQ(canvas.inked(50, 50), c.centreInked);
    EXPECT_TRUE(canvas.inked(50, 80));   // in the top point
    EXPECT_FALSE(canvas.inked(50, 95));  // beyond it
    EXPECT_FALSE(canvas.inked(20, 80));  // between points
  }
}

// Neither triangle returns to its start, so the fill has to supply the closing edge, for the first
// one from (25, 25) back to (5, 5). (10, 20) lies beyond that edge, and (32, 10) lies between the
// two figures.
TEST(QtPresentationSpace, FillClosesEachFigure) {
  Canvas canvas;
  canvas.space().setAreaAttrs(2, Mix::Overpaint);
  canvas.space().beginPath();
  polyline(canvas.space(), {{5, 5}, {25, 5}, {25, 25}});  // an open triangle
  polyline(canvas.space(), {{40, 5}, {60, 5}, {60, 25}});
  canvas.space().endPath();
  canvas.space().fillPath(GpiFillRule::Alternate);
  EXPECT_EQ(canvas.at(20, 10), (RgbColour{0, 255, 0}));
  EXPECT_EQ(canvas.at(55, 10), (RgbColour{0, 255, 0}));
  EXPECT_FALSE(canvas.inked(10, 20));
  EXPECT_FALSE(canvas.inked(32, 10));
}

TEST(QtPresentationSpace, PathIsUsedOnlyWhenFinishedAndOnlyOnce) {
  Canvas canvas;
  // Exclusive-or with white makes a repeated fill visible: it would turn the black pixels white
  // again and lower the count, where an overpaint would hide the repetition.
  canvas.space().setAreaAttrs(8, Mix::Xor);
  canvas.space().beginPath();
  polyline(canvas.space(), {{5, 5}, {25, 5}, {25, 25}, {5, 25}});
  canvas.space().fillPath(GpiFillRule::Winding);  // the bracket is still open
  EXPECT_EQ(canvas.extent().count, 0);
  canvas.space().endPath();
  canvas.space().fillPath(GpiFillRule::Winding);
  int filled = canvas.extent().count;
  // The square covers roughly 20 by 20 pixels; the loose bound leaves its edge pixels open and
  // only makes sure that the later comparison is not between two empty pictures.
  EXPECT_GT(filled, 300);
  canvas.space().fillPath(GpiFillRule::Winding);  // nothing left: the fill stays
  canvas.space().strokePath();
  EXPECT_EQ(canvas.extent().count, filled);
}

// With 90 corners the edges stray from a true circle of radius 20 by only about 0.01 pixel, before
// the corners are rounded to whole points.
std::vector<GpiPoint> circle(GpiPoint centre, double radius) {
  return starPoints(centre, radius, 90, 1);
}

// The finished path becomes a clip instead of ink. Calling this again without resetClipPath()
// narrows the clip to the part common to both outlines.
void clipTo(PresentationSpace& space, const std::vector<GpiPoint>& outline, GpiFillRule rule) {
  space.beginPath();
  polyline(space, outline);
  space.endPath();
  space.setClipPath(rule);
}

TEST(QtPresentationSpace, ClipToACircleThenReset) {
  Canvas canvas;
  clipTo(canvas.space(), circle({32, 24}, 20), GpiFillRule::Winding);
  fillDevice(canvas.space(), 4);
  canvas.space().setLineAttrs(1, Mix::Overpaint);
  polyline(canvas.space(), {{0, 24}, {63, 24}});  // clipped like everything else
  Extent e = canvas.extent();
  // The ink should match the circle's area, about 1257 pixels; the margin of 60 allows for pixels
  // cut by the edge. The line drawn afterwards lies within the filled disc and only recolours it.
  EXPECT_NEAR(e.count, M_PI * 20 * 20, 60);
  EXPECT_NEAR(e.left, 12, 1);
  EXPECT_NEAR(e.right, 52, 1);
  EXPECT_EQ(canvas.at(32, 30), (RgbColour{255, 0, 0}));
  EXPECT_EQ(canvas.at(14, 24), (RgbColour{0, 0, 255}));
  EXPECT_FALSE(canvas.inked(2, 24));
  // The point is 15 right and 15 up from the centre, about 21.2 away: beyond the radius of 20 but
  // within the box from 12 to 52, so clipping to the bounding box alone would fail here.
  EXPECT_FALSE(canvas.inked(47, 39));  // inside the box around the circle, outside it

  canvas.space().resetClipPath();
  fillDevice(canvas.space(), 1);
  // The full count of 3072 pixels shows that the reset removed the clip entirely, and blue at the
  // corner shows that the new fill got there.
  EXPECT_EQ(canvas.extent().count, 64 * 48);
  EXPECT_EQ(canvas.at(0, 0), (RgbColour{0, 0, 255}));
}

TEST(QtPresentationSpace, ClipPathsIntersectAndOutliveEndDrawing) {
  Canvas canvas;
  clipTo(canvas.space(), circle({32, 24}, 20), GpiFillRule::Winding);
  clipTo(canvas.space(), {{0, 0}, {32, 0}, {32, 47}, {0, 47}}, GpiFillRule::Alternate);
  // Ending the drawing between setting the clip and filling checks that both clips are still in
  // force for whatever is drawn next.
  canvas.space().endDrawing();
  fillDevice(canvas.space(), 0);
  EXPECT_TRUE(canvas.inked(20, 24));
  EXPECT_FALSE(canvas.inked(40, 24));  // in the circle, outside the left half
  EXPECT_FALSE(canvas.inked(5, 24));   // in the left half, outside the circle
}

// The rule given to setClipPath() decides about the star's centre just as it does for a fill:
// painting the whole device inks the centre under winding and leaves a hole under alternate.
TEST(QtPresentationSpace, ClipRules) {
  const RuleCase cases[] = {{GpiFillRule::Winding, true}, {GpiFillRule::Alternate, false}};
  for (const RuleCase& c : cases) {
    Canvas canvas(100, 100);
    clipTo(canvas.space(), starPoints({50, 50}, 40, 5, 2), c.rule);
    fillDevice(canvas.space(), 0);
    EXPECT_EQ(canvas.inked(50, 50), c.centreInked);
    EXPECT_TRUE(canvas.inked(50, 80));
    EXPECT_FALSE(canvas.inked(5, 5));
  }
}

// Highlights of every kind in exclusive-or mix with colour 8.
void drawHighlights(PresentationSpace& space) {
  space.setLineAttrs(8, Mix::Xor);
  space.setLineWidth(0);
  polyline(space, {{10, 10}, {50, 10}, {50, 40}, {10, 40}, {10, 10}});  // a zoom box
  polyline(space, {{0, 0}, {63, 47}});
  polyline(space, {{3, 44}, {60, 2}, {30, 30}});
  strokePolyline(space, {{5, 20}, {30, 25}, {55, 5}}, 5, LineEnd::Round, LineJoin::Round, 8,
                 Mix::Xor);
  fillPolygon(space, starPoints({32, 24}, 20, 5, 2), GpiFillRule::Winding, 8, Mix::Xor);
  space.setAreaAttrs(8, Mix::Xor);
  space.move({20, 15});
  space.box({44, 33});
}

bool sameBits(const QImage& a, const QImage& b) {
  // Size and format are compared first because memcmp() reads the byte count of a from both
  // images. Raw bytes are compared, so the unused fourth byte of each pixel has to agree as well,
  // not just the visible colour.
  return a.size() == b.size() && a.format() == b.format() &&
         std::memcmp(a.constBits(), b.constBits(), a.sizeInBytes()) == 0;
}

// Exclusive-or is its own inverse, and the order of the operations does not matter, so overlapping
// shapes cancel too, provided that each call hits the same pixels both times.
TEST(QtPresentationSpace, ExclusiveOrTwiceRestoresEveryBit) {
  Canvas canvas;
  fillPolygon(canvas.space(), starPoints({20, 20}, 18, 7, 3), GpiFillRule::Alternate, 6);
  strokePolyline(canvas.space(), {{2, 40}, {60, 30}, {40, 5}}, 6, LineEnd::Square, LineJoin::Mitre);
  canvas.space().setLineAttrs(3, Mix::Overpaint);
  polyline(canvas.space(), {{0, 47}, {63, 0}});
  // A deep copy is needed: image() returns a reference to the image that the next calls draw on,
  // which would always equal itself.
  QImage picture = canvas.image().copy();

  drawHighlights(canvas.space());
  // Without this check the test would also pass if the highlights drew nothing at all.
  EXPECT_FALSE(sameBits(canvas.image(), picture));
  drawHighlights(canvas.space());
  EXPECT_TRUE(sameBits(canvas.image(), picture));
}

// The picture underneath now has soft, partly covered edges, and the highlights must cancel over
// those blended colours as well while antialiasing stays switched on.
TEST(QtPresentationSpace, ExclusiveOrStaysExactWhenAntialiased) {
  Canvas canvas;
  canvas.space().setAntialiased(true);
  fillPolygon(canvas.space(), starPoints({20, 20}, 18, 7, 3), GpiFillRule::Alternate, 6);
  strokePolyline(canvas.space(), {{2, 40}, {60, 30}, {40, 5}}, 6, LineEnd::Round, LineJoin::Round);
  QImage picture = canvas.image().copy();
  drawHighlights(canvas.space());
  drawHighlights(canvas.space());
  EXPECT_TRUE(sameBits(canvas.image(), picture));
}

TEST(QtPresentationSpace, ExclusiveOrOutlineInvertsEachPixelOnce) {
  Canvas canvas;
  canvas.space().setLineAttrs(8, Mix::Xor);
  polyline(canvas.space(), {{10, 10}, {30, 10}, {30, 20}, {10, 20}, {10, 10}});
  Extent e = canvas.extent();
  // Each horizontal side has 21 pixels with its corners, and each vertical side adds the 9 between
  // them, rows 11 to 19, which makes 60.
  EXPECT_EQ(e.count, 2 * 21 + 2 * 9);
  // A corner belongs to two lines of the outline. Were it inverted by both, it would be white
  // again, so black shows that the joint is drawn once.
  for (GpiPoint corner : {GpiPoint{10, 10}, {30, 10}, {30, 20}, {10, 20}}) {
    EXPECT_EQ(canvas.at(corner.x, corner.y), (RgbColour{0, 0, 0}));
  }
}

// A thin line, a wide polyline and a filled star, each apart from the others.
void drawIsolatedItems(PresentationSpace& space, int colour) {
  space.setLineAttrs(colour, Mix::Overpaint);
  polyline(space, {{2, 2}, {17, 40}});
  strokePolyline(space, {{25, 5}, {35, 40}, {40, 8}}, 4, LineEnd::Round, LineJoin::Bevel, colour);
  fillPolygon(space, starPoints({54, 36}, 9, 5, 2), GpiFillRule::Winding, colour);
}

TEST(QtPresentationSpace, DrawingAgainInWhiteLeavesNoTrace) {
  Canvas canvas;
  drawIsolatedItems(canvas.space(), 0);
  // Makes sure there was ink to remove. The second pass in white must then hit every pixel of the
  // first, or the final count would not be 0.
  EXPECT_GT(canvas.extent().count, 100);
  drawIsolatedItems(canvas.space(), 7);
  EXPECT_EQ(canvas.extent().count, 0);
}

TEST(QtPresentationSpace, BoxCoversBothCornersInAnyOrder) {
  const GpiPoint corners[][2] = {
      {{10, 20}, {30, 40}}, {{30, 40}, {10, 20}}, {{30, 20}, {10, 40}}, {{10, 40}, {30, 20}}};
  for (const auto& pair : corners) {
    Canvas canvas;
    canvas.space().setAreaAttrs(5, Mix::Overpaint);
    canvas.space().move(pair[0]);
    canvas.space().box(pair[1]);
    Extent e = canvas.extent();
    // Both corners are included, so columns 10 to 30 and rows 20 to 40 are 21 each, whichever pair
    // of opposite corners is given.
    EXPECT_EQ(e.count, 21 * 21);
    EXPECT_EQ(e.left, 10);
    EXPECT_EQ(e.right, 30);
    EXPECT_EQ(e.bottom, 20);
    EXPECT_EQ(e.top, 40);
  }
}

// The line must start at (5, 5), where the last move went. Had the box left the position at its
// far corner (10, 10), the line would slope down to (50, 5) and miss the pixels at x = 11 and x =
// 30 in row 5.
TEST(QtPresentationSpace, BoxKeepsTheCurrentPosition) {
  Canvas canvas;
  canvas.space().setAreaAttrs(2, Mix::Overpaint);
  canvas.space().setLineAttrs(0, Mix::Overpaint);
  canvas.space().move({5, 5});
  canvas.space().box({10, 10});
  canvas.space().line({50, 5});
  EXPECT_EQ(canvas.at(30, 5), (RgbColour{0, 0, 0}));
  EXPECT_EQ(canvas.at(50, 5), (RgbColour{0, 0, 0}));
  EXPECT_EQ(canvas.at(11, 5), (RgbColour{0, 0, 0}));
}

TEST(QtPresentationSpace, BoxInAPathIsAFigure) {
  Canvas canvas;
  canvas.space().setAreaAttrs(0, Mix::Overpaint);
  canvas.space().beginPath();
  canvas.space().move({10, 10});
  canvas.space().box({30, 30});
  canvas.space().move({20, 20});
  canvas.space().box({40, 40});
  canvas.space().endPath();
  // Inside a path bracket box() adds a figure instead of painting, so nothing may appear before
  // fillPath(). The two squares share the area from 20 to 30, which the alternate rule leaves
  // empty.
  EXPECT_EQ(canvas.extent().count, 0);
  canvas.space().fillPath(GpiFillRule::Alternate);
  EXPECT_TRUE(canvas.inked(15, 15));
  EXPECT_FALSE(canvas.inked(25, 25));  // covered twice
  EXPECT_TRUE(canvas.inked(35, 35));
}

TEST(QtPresentationSpace, HugeCoordinates) {
  // Each coordinate fits in 32 bits, but the distance from -kFar to kFar, 4000000000, does not fit
  // in a signed 32-bit integer.
  constexpr int32_t kFar = 2000000000;
  Canvas canvas;
  canvas.space().setLineAttrs(0, Mix::Overpaint);
  polyline(canvas.space(), {{-kFar, 10}, {kFar, 10}});
  Extent line = canvas.extent();
  EXPECT_EQ(line.count, 64);
  EXPECT_EQ(line.bottom, 10);
  EXPECT_EQ(line.top, 10);

  strokePolyline(canvas.space(), {{-kFar, 30}, {kFar, 30}}, 5, LineEnd::Flat, LineJoin::Mitre);
  // The 64 pixels of the thin line in row 10 are still there, and the stroke adds five full rows
  // around row 30, which makes six.
  EXPECT_EQ(canvas.extent().count, 64 * 6);

  Canvas filled;
  fillPolygon(filled.space(), {{-kFar, -kFar}, {kFar, -kFar}, {0, kFar}}, GpiFillRule::Winding, 0);
  // At the height of the canvas the triangle is still about a thousand million points wide to each
  // side, so it covers every pixel.
  EXPECT_EQ(filled.extent().count, 64 * 48);

  Canvas boxed;
  boxed.space().setAreaAttrs(0, Mix::Overpaint);
  // The extreme values also test the inclusive corners: one more than the largest coordinate no
  // longer fits in 32 bits.
  boxed.space().move({std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()});
  boxed.space().box({std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()});
  EXPECT_EQ(boxed.extent().count, 64 * 48);
}

}  // namespace

// A printer draws through Qt's PDF engine, not the raster one: the same calls on a PDF
// page, rendered with Ghostscript, land at the same places.
TEST(QtPresentationSpace, DrawsOnAPrinterLikeDevice) {
  const std::string gs = "/usr/bin/gs";
  if (access(gs.c_str(), X_OK) != 0) GTEST_SKIP() << "no Ghostscript";
  kurvo::test::TempDir dir;
  {
    // At the end of this block the space is destroyed before the writer it draws on, and both are
    // gone before Ghostscript opens the file.
    QPdfWriter pdf(QString::fromStdString(dir.file("page.pdf")));
    // At 72 dots per inch one device point is one PostScript point. Ghostscript renders with -r72
    // as well, so the 200 by 100 page becomes an image of 200 by 100 pixels and coordinates carry
    // over unchanged.
    pdf.setResolution(72);
    pdf.setPageSize(QPageSize(QSizeF(200, 100), QPageSize::Point));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QtPresentationSpace space(pdf);
    space.setAreaAttrs(4, Mix::Overpaint);
    space.move({0, 0});
    space.box({19, 9});
    space.setLineAttrs(1, Mix::Overpaint);
    space.setLineWidth(3);
    polyline(space, {{100, 80}, {180, 80}});
    space.endDrawing();
  }
  kurvo::test::ProgramResult gsRun =
      kurvo::test::runProgram(gs, {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m",
                                   "-r72", "-o", dir.file("page.png"), dir.file("page.pdf")});
  ASSERT_EQ(gsRun.status, 0) << gsRun.err;
  QImage page(QString::fromStdString(dir.file("page.png")));
  ASSERT_EQ(page.size(), QSize(200, 100));
  // Row 95 is y = 4, inside the red box, and the line at y = 80 is row 19. The white checks at
  // rows 5 and 80 are the mirrored places, where the ink would be if the page were upside down.
  EXPECT_EQ(page.pixel(10, 95), qRgb(255, 0, 0));
  EXPECT_EQ(page.pixel(10, 5), qRgb(255, 255, 255));
  EXPECT_EQ(page.pixel(140, 19), qRgb(0, 0, 255));
  EXPECT_EQ(page.pixel(140, 80), qRgb(255, 255, 255));
}

namespace {

// A device that is not an image (a printer's page, a vector file) gets no
// exclusive-or: a line drawn twice so stays, where on the screen it would go.
TEST(QtPresentationSpace, ExclusiveOrOverpaintsOffTheScreen) {
  QPicture picture;
  // The bounding rectangle makes the picture 100 high, so y = 10 becomes row 89, the row counted
  // below.
  picture.setBoundingRect(QRect(0, 0, 100, 100));
  {
    QtPresentationSpace space(picture);
    space.setLineAttrs(1, Mix::Xor);
    polyline(space, {{10, 10}, {90, 10}});
    polyline(space, {{10, 10}, {90, 10}});
    space.endDrawing();
  }
  QImage image(100, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  picture.play(&painter);
  painter.end();
  int inked = 0;
  for (int x = 0; x < 100; ++x)
    if ((image.pixel(x, 89) & 0xFFFFFF) != 0xFFFFFF) ++inked;
  // The line spans 81 pixels, and the lower bound leaves some room at its ends. Had the second
  // pass cancelled the first, the row would be white and the count 0.
  EXPECT_GT(inked, 70);
}

}  // namespace
