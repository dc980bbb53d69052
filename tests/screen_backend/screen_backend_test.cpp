// The screen back end checked by the pixels it draws.
#include <QImage>
#include <vector>

#include "graphics/items.h"
#include "graphics/pages.h"
#include "graphics/view.h"
#include "graphics/window_state.h"
#include "plotwindow/readout.h"
#include "screen_backend/hit_grid.h"
#include "screen_backend/hit_test.h"
#include "screen_fixture.h"

namespace kurvo::test {

namespace {

// Option numbers of set(): LINECAP 12, LINECOLOUR 13, LINEJOIN 14,
// LINEWIDTH 16, FILLRULE 3.
std::string mainWith(const std::string& body) { return "main()\n{\n" + body + "\n}\n"; }

using ScreenBackendTest = ScreenTest;

// How many pixels across a horizontal line is, in the middle of it.
struct WidthCase {
  int width, height;
  int across;
};

class LineWidthTest : public ScreenTest, public testing::WithParamInterface<WidthCase> {};

TEST_P(LineWidthTest, DefaultLineIsThinOrWideByItsRoundedWidth) {
  useImage(GetParam().width, GetParam().height);
  ASSERT_EQ(run(mainWith("moveto(2, 10); lineto(18, 10); stroke();")), "");
  GpiPoint mid = device(10, 10);
  int across = 0;
  for (int y = mid.y - 5; y <= mid.y + 5; ++y) across += inked(mid.x, y);
  EXPECT_EQ(across, GetParam().across);
  EXPECT_EQ(at(mid.x, mid.y), (RgbColour{0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LineWidthTest,
    testing::Values(WidthCase{601, 781, 1},      // 0.05 cm is exactly 1.5 pixels: thin
                    WidthCase{800, 1040, 2},     // 2.0 pixels: stroked as a wide path
                    WidthCase{2000, 2600, 5}));  // 5 pixels

TEST_F(ScreenBackendTest, CapsReachBeyondTheEndByTheirKind) {
  // A 1 cm wide line (40 pixels) ending at x = 10 cm: a flat cap stops
  // there, a square one goes on by half the width, a round one as far on
  // its centre line but not at its corners.
  struct Case {
    int cap;
    bool centreBeyond, cornerBeyond;
  };
  for (Case c : {Case{0, false, false}, Case{1, true, false}, Case{2, true, true}}) {
    SCOPED_TRACE(c.cap);
    useImage(800, 1040);
    ASSERT_EQ(run(mainWith("set(16, 1); set(12, " + std::to_string(c.cap) +
                           "); moveto(4, 10); lineto(10, 10); stroke();")),
              "");
    GpiPoint end = device(10, 10);
    GpiPoint corner = device(10.45, 10.45);
    EXPECT_TRUE(inked(end.x - 2, end.y));
    EXPECT_EQ(inked(end.x + 15, end.y), c.centreBeyond);
    EXPECT_EQ(inked(corner.x, corner.y), c.cornerBeyond);
  }
}

TEST_F(ScreenBackendTest, JoinsShapeTheOuterCorner) {
  // A right angle at (10, 10), 1 cm wide: the mitre fills the outer corner
  // square, the bevel cuts it along the diagonal, the round join between.
  struct Case {
    int join;
    bool farCorner, nearDiagonal;
  };
  for (Case c : {Case{3, true, true}, Case{4, false, true}, Case{5, false, false}}) {
    SCOPED_TRACE(c.join);
    useImage(800, 1040);
    ASSERT_EQ(run(mainWith("set(16, 1); set(14, " + std::to_string(c.join) +
                           "); moveto(4, 10); lineto(10, 10); lineto(10, 4); stroke();")),
              "");
    GpiPoint far = device(10.45, 10.45);
    GpiPoint near = device(10.3, 10.3);
    EXPECT_EQ(inked(far.x, far.y), c.farCorner);
    EXPECT_EQ(inked(near.x, near.y), c.nearDiagonal);
  }
}

TEST_F(ScreenBackendTest, WidePolylineIsOneStrokedPath) {
  // Three segments stroked as one path: no seams and no overlapping caps,
  // so the outer corner of a mitre joint is filled, solid.
  ASSERT_EQ(run(mainWith("set(16, 0.5); moveto(4, 4); lineto(10, 4); lineto(10, 10);"
                         " lineto(4, 10); stroke();")),
            "");
  GpiPoint outer = device(10.2, 3.8);
  EXPECT_TRUE(inked(outer.x, outer.y));
  GpiPoint inside = device(7, 7);
  EXPECT_FALSE(inked(inside.x, inside.y));
}

TEST_F(ScreenBackendTest, FillRulesOnASelfIntersectingStar) {
  // A five-pointed star drawn in one stroke: its centre is wound twice,
  // filled by the winding rule and left empty by the even-odd rule.
  const std::string star =
      "moveto(10, 18); lineto(12.94, 8.95); lineto(5.24, 14.55); lineto(14.76, 14.55);"
      " lineto(7.06, 8.95); closepath(); fill();";
  for (int rule : {0, 1}) {
    SCOPED_TRACE(rule);
    useImage(800, 1040);
    ASSERT_EQ(run(mainWith("set(3, " + std::to_string(rule) + "); " + star)), "");
    GpiPoint centre = device(10, 12.5);
    GpiPoint point = device(10, 17);
    EXPECT_EQ(inked(centre.x, centre.y), rule == 0);
    EXPECT_TRUE(inked(point.x, point.y));
  }
}

TEST_F(ScreenBackendTest, ClipToACircleBoundsAFill) {
  ASSERT_EQ(run(mainWith("arc(10, 13, 4, 0, 360); clip(); newpath();"
                         " box(1, 1, 19, 25); fill();")),
            "");
  InkExtent e = extent();
  GpiPoint left = device(6, 13), right = device(14, 13);
  GpiPoint bottom = device(10, 9), top = device(10, 17);
  EXPECT_NEAR(e.left, left.x, 2);
  EXPECT_NEAR(e.right, right.x, 2);
  EXPECT_NEAR(e.bottom, bottom.y, 2);
  EXPECT_NEAR(e.top, top.y, 2);
  GpiPoint corner = device(13.5, 16.5);  // inside the box, outside the circle
  EXPECT_FALSE(inked(corner.x, corner.y));
  GpiPoint centre = device(10, 13);
  EXPECT_TRUE(inked(centre.x, centre.y));
}

TEST_F(ScreenBackendTest, ColourTableOnTheScreen) {
  // Colour 6 (brown by its keyword) is pure yellow on the screen.
  struct Case {
    int colour;
    RgbColour rgb;
  };
  for (Case c : {Case{1, {0, 0, 255}}, Case{4, {255, 0, 0}}, Case{6, {255, 255, 0}}}) {
    useImage(800, 1040);
    ASSERT_EQ(run(mainWith("set(13, " + std::to_string(c.colour) + "); box(5, 5, 8, 8); fill();")),
              "");
    GpiPoint p = device(6.5, 6.5);
    EXPECT_EQ(at(p.x, p.y), c.rgb) << c.colour;
  }
}

TEST_F(ScreenBackendTest, HighlightTwiceRestoresEveryPixel) {
  ASSERT_EQ(run(mainWith("moveto(2, 2); lineto(18, 24); stroke();"
                         " set(16, 0.3); moveto(2, 24); lineto(18, 2); stroke();"
                         " box(4, 4, 16, 8); stroke(); arc(10, 13, 5, 0, 360); fill();"
                         " moveto(-5, 3); lineto(30, 5); stroke();")),
            "");
  QImage before = image().copy();
  auto highlightAll = [] {
    DrawingLock lock;
    for (DisplayNode* n = displayedList.first(); n; n = displayedList.after(n))
      n->item->highlight(8);
  };
  highlightAll();
  EXPECT_NE(image(), before);
  highlightAll();
  EXPECT_EQ(image(), before);
}

// A script that ends inside a clip: the blink of an item drawn before the
// clip and a double click's marker show outside it, and the clip is in force
// again after them.
TEST_F(PlottingScreenTest, BlinksAndMarkersShowOutsideTheClipInForce) {
  ASSERT_EQ(run(mainWith("moveto(2, 10); lineto(18, 10); stroke();"
                         " box(12, 1, 19, 25); clip(); newpath();")),
            "");
  QImage before = image().copy();
  auto changedLeftOfTheClip = [&] {
    const QImage& now = image();
    int edge = device(11, 0).x, changed = 0;
    for (int y = 0; y < now.height(); ++y)
      for (int x = 0; x < edge; ++x) changed += now.pixel(x, y) != before.pixel(x, y);
    return changed;
  };
  GpiPoint on = device(5, 10);
  Blink blink = beginItemBlink(findHit(*screen_, on.x, on.y).item);
  ASSERT_TRUE(blink.shown);
  EXPECT_GT(changedLeftOfTheClip(), 100);
  endBlink(blink);
  EXPECT_EQ(image(), before);

  GpiPoint marked = device(5, 20);
  markPointer({double(marked.x), double(marked.y)});
  EXPECT_GT(changedLeftOfTheClip(), 10);
  removeMarkers();
  EXPECT_EQ(image(), before);

  // The clip is back: a line across the page inks only inside it.
  {
    DrawingLock lock;
    GpiPoint from = device(1, 15), to = device(19, 15);
    space_->setLineAttrs(0, Mix::Overpaint);
    space_->move(from);
    space_->line(to);
  }
  EXPECT_EQ(changedLeftOfTheClip(), 0);
  EXPECT_TRUE(inked(device(15, 15).x, device(15, 15).y));
}

TEST_F(ScreenBackendTest, HitTestNamesTheLineOfMain) {
  ASSERT_EQ(run("side()\n"
                "{\n"
                "  moveto(2, 2); lineto(18, 2); stroke();\n"
                "}\n"
                "main()\n"
                "{\n"
                "  moveto(2, 10); lineto(18, 10); stroke();\n"
                "  side();\n"
                "}\n"),
            "");
  QImage before = image().copy();
  GpiPoint direct = device(10, 10), called = device(10, 2), empty = device(10, 20);
  EXPECT_EQ(hitTest(*screen_, direct.x, direct.y), 7);
  EXPECT_EQ(hitTest(*screen_, called.x, called.y), 8);
  EXPECT_EQ(hitTest(*screen_, empty.x, empty.y), -1);
  EXPECT_EQ(hitTest(*screen_, -400, 5000), -1);
  // The blink draws the highlight twice.
  EXPECT_EQ(image(), before);
}

// A click names the item drawn last where it falls: inside an area and a wide
// line as on their edges, nothing where a clip hid what was drawn.
TEST_F(ScreenBackendTest, HitTestNamesTheTopmostItemShownAtThePoint) {
  ASSERT_EQ(run("main()\n"
                "{\n"
                "  box(2, 2, 8, 8); fill();\n"
                "  box(11, 2, 18, 8); gsave(); set(13, 4); fill(); grestore(); stroke();\n"
                "  set(16, 1); moveto(1, 5); lineto(19, 5); stroke();\n"
                "  box(5, 3, 6, 4); fill();\n"
                "  moveto(2, 10); lineto(8, 10); lineto(8, 16); lineto(2, 16); closepath();\n"
                "  moveto(4, 12); lineto(6, 12); lineto(6, 14); lineto(4, 14); closepath();\n"
                "  set(3, 1); set(13, 2); fill(); set(3, 0);\n"
                "  gsave(); box(11, 11, 14, 17); clip(); newpath();\n"
                "  box(10, 10, 18, 24); fill();\n"
                "  grestore();\n"
                "  moveto(10, 19); lineto(18, 19); stroke();\n"
                "}\n"),
            "");
  struct Click {
    double x, y;
    int line;
  } clicks[] = {
      {5, 7, 3},       // inside a fill
      {2, 7, 3},       // inside, at its edge
      {14.5, 7, 4},    // inside a fill that is stroked too
      {6.5, 5, 5},     // inside a wide line, drawn over the fill
      {5.5, 3.5, 6},   // a fill drawn over the fill
      {3, 13, 7},      // inside an even-odd area...
      {5, 13, -1},     // ...not in its hole
      {12.5, 14, 11},  // a fill where its clip shows it
      {16, 14, -1},    // hidden by the clip
      {18, 22, -1},    // the hidden part of its edge
      {15, 19, 13},    // drawn after the clip was taken back
      {9.5, 13, -1},   // white
  };
  for (const Click& c : clicks) {
    GpiPoint p = device(c.x, c.y);
    EXPECT_EQ(hitTest(*screen_, p.x, p.y), c.line) << c.x << "," << c.y;
  }
  // An area's outline is recorded at truncated coordinates: x 79.9 is 79.
  GpiPoint fillEdge = device(2, 4);
  EXPECT_EQ(hitTest(*screen_, fillEdge.x - 1, fillEdge.y), 3);
}

// A file's picture keeps no hit grid, and its pixels are the same.
TEST_F(ScreenBackendTest, WithoutAHitGridThePictureIsTheSame) {
  const std::string script = mainWith(
      "moveto(2, 10); lineto(18, 10); stroke(); set(16, 0.5); moveto(2, 5); lineto(18, 5);"
      " stroke(); box(3, 14, 9, 20); fill();");
  ASSERT_EQ(run(script), "");
  QImage withGrid = image().copy();
  // On the thin line, the wide line's outline and the area's outline (recorded at
  // truncated coordinates, as in HitTestNamesTheTopmostItemShownAtThePoint).
  GpiPoint thin = device(10, 10), wide = device(10, 5.25), filled = device(3, 17);
  filled.x -= 1;
  for (GpiPoint p : {thin, wide, filled}) ASSERT_NE(findHit(*screen_, p.x, p.y).item, nullptr);

  useImage(800, 1040);
  screen_->keepNoHitGrid();
  ASSERT_EQ(run(script), "");
  EXPECT_EQ(image(), withGrid);
  for (GpiPoint p : {thin, wide, filled}) EXPECT_EQ(findHit(*screen_, p.x, p.y).item, nullptr);
}

TEST_F(ScreenBackendTest, ClearListsEmptiesTheHitGrid) {
  ASSERT_EQ(run(mainWith("moveto(2, 10); lineto(18, 10); stroke();")), "");
  GpiPoint p = device(10, 10);
  ASSERT_NE(screen_->hitGrid().at(p.x, p.y), nullptr);
  clearLists();
  EXPECT_EQ(screen_->hitGrid().at(p.x, p.y), nullptr);
  EXPECT_EQ(hitTest(*screen_, p.x, p.y), -1);
}

// An isolated stroke changed with inc_update on is erased without a trace:
// the picture equals a fresh drawing of the new script.
class EraseTest : public ScreenTest, public testing::WithParamInterface<const char*> {};

TEST_P(EraseTest, ChangedStrokeLeavesNoTrace) {
  const std::string width = GetParam();
  auto script = [&](const std::string& to) {
    return "main()\n{\n  set(16, " + width + ");\n  moveto(3, 3);\n  " + to +
           "\n  stroke();\n  box(12, 18, 17, 23); fill();\n}\n";
  };
  useImage(601, 781);
  setIncUpdate(true);
  ASSERT_EQ(run(script("lineto(17, 15.3);")), "");
  ASSERT_EQ(runEdited(5, "  lineto(8, 16.7);"), "");
  QImage edited = image().copy();
  GpiPoint old = device(15, 13.5);
  EXPECT_EQ(hitTest(*screen_, old.x, old.y), -1);  // the erase emptied its cells

  useImage(601, 781);
  ASSERT_EQ(run(script("lineto(8, 16.7);")), "");
  EXPECT_EQ(edited, image());
}

INSTANTIATE_TEST_SUITE_P(Widths, EraseTest, testing::Values("0.01", "0.05", "0.4"));

// An incremental update whose erase wipes pixels of items that stay draws
// them again, and what lies over them, in the order of the list: the picture
// equals a fresh drawing of the edited script.
struct OverlapCase {
  const char* name;
  std::vector<std::string> lines;  // main's body, from line 3
  int edited;                      // the body's line changed, from 0
  std::string replacement;
};

void PrintTo(const OverlapCase& c, std::ostream* out) { *out << c.name; }

class OverlapEraseTest : public PlottingScreenTest,
                         public testing::WithParamInterface<OverlapCase> {};

TEST_P(OverlapEraseTest, PictureEqualsAFreshDrawing) {
  const OverlapCase& c = GetParam();
  auto script = [](const std::vector<std::string>& lines) {
    std::string body;
    for (const std::string& line : lines) body += "  " + line + "\n";
    return "main()\n{\n" + body + "}\n";
  };
  std::vector<std::string> edited = c.lines;
  edited[c.edited] = c.replacement;
  useImage(401, 521);
  setIncUpdate(true);
  ASSERT_EQ(run(script(c.lines)), "");
  QImage before = image().copy();
  ASSERT_EQ(runEdited(c.edited + 3, "  " + c.replacement), "");
  QImage incremental = image().copy();
  EXPECT_NE(incremental, before);

  useImage(401, 521);
  ASSERT_EQ(run(script(edited)), "");
  QImage fresh = image().copy();
  int differing = 0;
  for (int y = 0; y < fresh.height(); ++y)
    for (int x = 0; x < fresh.width(); ++x)
      differing += incremental.pixel(x, y) != fresh.pixel(x, y);
  EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OverlapEraseTest,
    testing::Values(
        // A wide stroke across a frame's edge, the frame drawn before it.
        OverlapCase{"RemovedOverAKeptFrame",
                    {"set(16, 0.3); box(2, 2, 18, 18); stroke();",
                     "set(16, 0.4); moveto(1, 10); lineto(10, 19); stroke();"},
                    1,
                    ";"},
        // The same stroke drawn before the frame, then moved away from it.
        OverlapCase{"ChangedUnderAKeptFrame",
                    {"set(16, 0.4); moveto(1, 10); lineto(10, 19); stroke();",
                     "set(16, 0.3); box(2, 2, 18, 18); stroke();"},
                    0,
                    "set(16, 0.4); moveto(5, 10); lineto(10, 15); stroke();"},
        // The erase wipes part of a fill; the fill drawn again covers a
        // stroke across it that the erase never touched, which follows.
        OverlapCase{"FillDrawnAgainCoversTheStrokeAfterIt",
                    {"set(13, 4); box(2, 2, 12, 12); fill();",
                     "set(13, 1); set(16, 0.4); moveto(1, 9); lineto(13, 9); stroke();",
                     "set(16, 0.6); moveto(3, 3); lineto(5, 5); stroke();"},
                    2,
                    ";"},
        // A plot's frame kept while its tick marks go and its scale changes.
        OverlapCase{"TicksRemovedFromAKeptFrame",
                    {"abox(12, 16);", "ascale(6, 0, 0, 6, 12);", "tickmarks(5, 2);",
                     "moveto(0, 0); lineto(6, 12); stroke();"},
                    2,
                    ";"},
        // A stroke under a clip changed; the clip is taken back before the
        // stroke after it: each is drawn again under its own clip.
        OverlapCase{"ChangedUnderAClip",
                    {"gsave(); box(4, 4, 14, 14); clip(); newpath();",
                     "set(16, 0.4); moveto(1, 6); lineto(19, 12); stroke();", "grestore();",
                     "set(16, 0.3); moveto(1, 16); lineto(19, 16); stroke();"},
                    1,
                    "set(16, 0.4); moveto(1, 9); lineto(19, 7); stroke();"},
        // A stroke before any clip changed while the script ends inside one:
        // the old stroke goes wholly and the new one is not clipped.
        OverlapCase{
            "ChangedBeforeAClipInForceAtTheEnd",
            {"set(16, 0.4); moveto(1, 6); lineto(19, 12); stroke();",
             "box(4, 4, 14, 14); clip(); newpath();", "set(13, 4); box(2, 8, 18, 10); fill();"},
            0,
            "set(16, 0.4); moveto(1, 12); lineto(19, 6); stroke();"},
        // A dashed stroke changed between two others: it and the stroke
        // after it take up the dash pattern where the strokes before them
        // left it.
        OverlapCase{
            "DashedStrokeChangedBetweenOthers",
            {"set(15, 0.3, 0.15); set(16, 0.1); moveto(1, 3); lineto(13.7, 3); stroke();",
             "moveto(1, 8); lineto(19, 8); stroke();", "moveto(1, 12); lineto(19, 12); stroke();"},
            1,
            "moveto(1, 9); lineto(19, 9); stroke();"},
        // A dashed stroke made longer: the kept dashed strokes after it
        // take up the pattern where it now leaves it.
        OverlapCase{
            "DashedStrokeLengthenedBeforeOthers",
            {"set(15, 0.3, 0.15); set(16, 0.1); moveto(1, 3); lineto(13.7, 3); stroke();",
             "moveto(1, 8); lineto(19, 8); stroke();", "moveto(1, 12); lineto(19, 12); stroke();"},
            0,
            "set(15, 0.3, 0.15); set(16, 0.1); moveto(1, 3); lineto(13.9, 3); stroke();"},
        // A dashed stroke taken away: the pattern of those after it starts
        // where the strokes before it leave it.
        OverlapCase{"DashedStrokeRemovedBetweenOthers",
                    {"set(15, 0.3, 0.15); set(16, 0.1); moveto(1, 3); lineto(13.7, 3); stroke();",
                     "moveto(1, 5); lineto(10.1, 5); stroke();",
                     "set(13, 4); moveto(1, 12); lineto(19, 12); stroke();"},
                    1,
                    ";"},
        // An invisible dashed stroke after it across a fill: it left
        // nothing, so nothing of the fill is erased for it.
        OverlapCase{"InvisibleDashedStrokeAfterALengthenedOne",
                    {"set(15, 0.3, 0.15); set(16, 0.1); moveto(1, 3); lineto(13.7, 3); stroke();",
                     "set(13, 4); box(6, 6, 12, 10); fill();",
                     "set(13, -1); moveto(1, 8); lineto(19, 8); stroke();"},
                    0,
                    "set(15, 0.3, 0.15); set(16, 0.1); moveto(1, 3); lineto(13.9, 3); stroke();"},
        // The data of the first of two frames plotted anew, clipped to
        // their frame although the other frame was drawn last.
        OverlapCase{
            "DataOfTheFirstOfTwoFramesChanged",
            {"double *d;", "readdata(\"" KURVO_SOURCE_DIR "/examples/spring.dat\", d); set(0, 1);",
             "translate(-4, 2); abox(6, 6); ascale(6, 0, 0, 3, 6);", "set(16, 0.3); plotdata(d);",
             "translate(8, 0); set(16, 0.05); abox(6, 6); ascale(6, 0, 0, 6, 12);"
             " plotdata(d);"},
            3,
            "set(16, 0.05); plotdata(d);"},
        // A fill under the first of two nested clips changed.
        OverlapCase{
            "FillChangedUnderTheOuterOfNestedClips",
            {"box(2, 2, 12, 18); clip(); newpath();", "set(13, 2); box(1, 4, 19, 8); fill();",
             "box(6, 2, 18, 18); clip(); newpath();",
             "set(13, 0); set(16, 0.3); moveto(1, 12); lineto(19, 12); stroke();"},
            1,
            "set(13, 2); box(1, 5, 19, 9); fill();"}),
    [](const testing::TestParamInfo<OverlapCase>& info) { return std::string(info.param.name); });

TEST(HitGridTest, SizeFollowsTheDeviceBox) {
  HitGrid grid;
  ASSERT_TRUE(grid.allocate({0, 799, 0, 1039}));
  EXPECT_EQ(grid.columns(), 201);
  EXPECT_EQ(grid.rows(), 265);
  int item = 0;
  const auto* mark = reinterpret_cast<const DisplayItem*>(&item);
  // A line far outside on both sides records only its part inside.
  grid.recordLine({-100000, 8}, {100000, 8}, mark);
  EXPECT_EQ(grid.at(0, 9), mark);
  EXPECT_EQ(grid.at(799, 11), mark);
  EXPECT_EQ(grid.at(400, 12), nullptr);
  EXPECT_EQ(grid.at(800, 8), nullptr);
  grid.recordLine({10, 2000}, {30, 3000}, mark);  // wholly above
  grid.clear();
  EXPECT_EQ(grid.at(0, 9), nullptr);
}

// A wide line's outline gives the cells its four sides give, also where the short sides
// are left out because the long ones hold their cells.
TEST(HitGridTest, QuadrilateralGivesTheCellsOfItsSides) {
  using Corners = GpiPoint[4];
  const Corners cases[] = {
      {{100, 100}, {101, 160}, {103, 160}, {102, 100}},      // a 2-pixel line upright
      {{10, 10}, {11, 11}, {12, 10}, {11, 9}},               // within a cell or two
      {{200, 300}, {260, 340}, {240, 370}, {180, 330}},      // 36 pixels wide, slanting
      {{7, 500}, {600, 507}, {600, 519}, {7, 512}},          // level, short sides of 3 cells
      {{-50, 40}, {40, -10}, {44, -6}, {-46, 44}},           // partly outside the box
      {{790, 1030}, {799, 1039}, {805, 1033}, {796, 1024}},  // at the box's corner
  };
  int item = 0;
  const auto* mark = reinterpret_cast<const DisplayItem*>(&item);
  for (const Corners& c : cases) {
    SCOPED_TRACE(testing::Message() << c[0].x << "," << c[0].y);
    HitGrid whole, sides;
    ASSERT_TRUE(whole.allocate({0, 799, 0, 1039}));
    ASSERT_TRUE(sides.allocate({0, 799, 0, 1039}));
    whole.recordQuadrilateral(c, mark);
    for (int i = 0; i < 4; ++i) sides.recordLine(c[i], c[(i + 1) % 4], mark);
    int marked = 0;
    for (int y = 0; y < 1040; y += 4) {
      for (int x = 0; x < 800; x += 4) {
        ASSERT_EQ(whole.at(x, y), sides.at(x, y)) << x << "," << y;
        marked += whole.at(x, y) != nullptr;
      }
    }
    EXPECT_GT(marked, 0);
  }
}

TEST_F(ScreenBackendTest, SelectDeviceReportsAGridThatCannotBeHad) {
  DrawingLock lock;
  windowState.clientBox = ClientBox{0, 0, 2000000000, 2000000000};
  EXPECT_EQ(selectDevice(DEVICE_SCREEN), 1);
  windowState.clientBox = ClientBox{0, 0, 800, 1040};
  EXPECT_EQ(selectDevice(DEVICE_SCREEN), 0);
}

}  // namespace

}  // namespace kurvo::test

namespace kurvo::test {
namespace {

class PlotImageTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    usePlotImage(200, 260);
  }
};

// The window shows the front image only: a run's picture reaches it when
// the drawing ends, and a blink's highlight between its two halves.
TEST_F(PlotImageTest, TheDrawingObserverPublishesRunsAndBlinks) {
  ASSERT_EQ(run("main()\n{\n  set(16, 0.5); moveto(2, 10); lineto(18, 10); stroke();\n}\n"), "");
  QImage shown = plot_->frontImage();
  EXPECT_EQ(shown, plot_->backImage());
  GpiPoint on = device(10, 10);
  EXPECT_NE(shown.pixel(on.x, shown.height() - 1 - on.y), qRgb(255, 255, 255));

  Hit hit = findHit(*screen_, on.x, on.y);
  ASSERT_NE(hit.item, nullptr);
  EXPECT_EQ(hit.line, 3);
  Blink blink = beginItemBlink(hit.item);
  ASSERT_TRUE(blink.shown);
  QImage highlighted = plot_->frontImage();
  EXPECT_NE(highlighted, shown);
  EXPECT_EQ(highlighted, plot_->backImage());
  endBlink(blink);
  EXPECT_EQ(plot_->frontImage(), shown);
}

// A blink whose picture was drawn anew meanwhile leaves that picture alone.
TEST_F(PlotImageTest, ABlinkEndsWithThePictureItBegan) {
  ASSERT_EQ(run("main()\n{\n  set(16, 0.5); moveto(2, 10); lineto(18, 10); stroke();\n}\n"), "");
  QImage shown = plot_->frontImage();
  GpiPoint on = device(10, 10);
  Blink blink = beginItemBlink(findHit(*screen_, on.x, on.y).item);
  ASSERT_TRUE(blink.shown);
  {
    DrawingLock lock;
    clearView();
    setAllStates(STATE_TO_DRAW);
    drawPending();
  }
  endBlink(blink);
  EXPECT_EQ(plot_->frontImage(), shown);
}

}  // namespace
}  // namespace kurvo::test
