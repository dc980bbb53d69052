// The ink box of strokes with mitre joins, as the PostScript back end
// measures it for the EPS file's bounding box.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "graphics/backend/ink_extent.h"
#include "graphics/backend/postscript_backend.h"

namespace kurvo {
namespace {

using Polyline = std::vector<DevicePoint>;

DevicePoint unit(DevicePoint a, DevicePoint b) {
  double dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
  return {dx / length, dy / length};
}

// Strokes the polyline with butt caps and mitre joins; a clip box first
// where one is given.
PsBoundingBox measured(const Polyline& line, double width, const PsBoundingBox* clip) {
  PostScriptBackend ps;
  if (clip) {
    ps.beginClipPath();
    ps.markNewSubpath();
    ps.emitPathSegment({clip->minX, clip->minY}, {clip->maxX, clip->maxY});
    ps.endClipPath(FILL_WINDING);
  }
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    SegmentRecord s;
    s.start = line[i];
    s.end = line[i + 1];
    s.length = std::hypot(s.end.x - s.start.x, s.end.y - s.start.y);
    s.width = width;
    s.startCode = i == 0 ? CODE_BUTT : CODE_MITER;
    s.endCode = i + 2 == line.size() ? CODE_BUTT : CODE_MITER;
    ps.drawSegment(s);
  }
  return ps.boundingBox();
}

// What the stroke paints, piece by piece: each piece's rectangle and the
// mitre at its start, cut to the clip.
PsBoundingBox expected(const Polyline& line, double width, const PsBoundingBox* clip) {
  double half = width / 2;
  PsBoundingBox ink;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    DevicePoint d = unit(line[i], line[i + 1]);
    PsBoundingBox piece;
    for (DevicePoint p : {line[i], line[i + 1]}) {
      piece.add(DevicePoint{p.x - d.y * half, p.y + d.x * half});
      piece.add(DevicePoint{p.x + d.y * half, p.y - d.x * half});
    }
    if (i > 0)
      if (auto tip = mitreTip(line[i], unit(line[i - 1], line[i]), d, half)) piece.add(*tip);
    if (clip) piece.intersect(*clip);
    ink.add(piece);
  }
  return ink;
}

void expectSameBox(const PsBoundingBox& a, const PsBoundingBox& b, const char* name) {
  EXPECT_NEAR(a.minX, b.minX, 1e-6) << name;
  EXPECT_NEAR(a.minY, b.minY, 1e-6) << name;
  EXPECT_NEAR(a.maxX, b.maxX, 1e-6) << name;
  EXPECT_NEAR(a.maxY, b.maxY, 1e-6) << name;
}

// Long polylines of gentle turns (whose mitres mostly stay inside the ink
// so far), of sharp ones near the mitre limit (whose tips reach far out),
// and random ones.
std::vector<std::pair<const char*, Polyline>> polylines() {
  std::vector<std::pair<const char*, Polyline>> cases;
  Polyline spiral, zigzag, sharp, rising, random, back;
  for (int i = 0; i < 2000; ++i) {
    double a = i * 0.01;
    spiral.push_back({5000 + (100 + i) * std::cos(a), 5000 + (100 + i) * std::sin(a)});
    rising.push_back({1000 + 1.8 * (i % 500), 1000 + 0.0024 * i});
  }
  for (int i = 0; i < 200; ++i) {
    zigzag.push_back({1000.0 + 50 * i, i % 2 ? 3000.0 : 1000.0});
    // Turns of about 12 degrees: just within the limit, tips ten half widths out.
    sharp.push_back({1000.0 + 21 * i, i % 2 ? 1200.0 : 1000.0});
    // Back and forth along one line: turns of 180 degrees, bevelled.
    back.push_back({i % 2 ? 9000.0 : 1000.0 + i, 4000.0});
  }
  std::mt19937 r(7);
  std::uniform_real_distribution<double> place(0, 20000);
  for (int i = 0; i < 3000; ++i) random.push_back({place(r), place(r)});
  cases = {{"spiral", spiral}, {"rising", rising}, {"zigzag", zigzag},
           {"sharp", sharp},   {"back", back},     {"random", random}};
  return cases;
}

TEST(PostScriptInk, MitreJoinsReachAsFarAsTheyPaint) {
  for (auto& [name, line] : polylines())
    for (double width : {0.5, 5.0, 60.0})
      expectSameBox(measured(line, width, nullptr), expected(line, width, nullptr), name);
}

TEST(PostScriptInk, UnderAClipOnlyWhatTheClipShowsCounts) {
  for (auto& [name, line] : polylines()) {
    // The vertices' box a little grown: every piece lies inside, some
    // mitres reach out of it.
    PsBoundingBox clip;
    for (DevicePoint p : line) clip.add(p, 3);
    for (double width : {5.0, 60.0})
      expectSameBox(measured(line, width, &clip), expected(line, width, &clip), name);
  }
}

}  // namespace
}  // namespace kurvo
