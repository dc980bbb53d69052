// The PDF page's paths lose only the points where nothing turns.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gpi_recording.h"
#include "shell/pdf_output_paths.h"

namespace kurvo {
namespace {

// A stroked figure from the first point through the others.
void strokeFigure(PresentationSpace& space, const std::vector<GpiPoint>& points) {
  space.beginPath();
  space.move(points.front());
  for (size_t i = 1; i < points.size(); ++i) space.line(points[i]);
  space.endPath();
  space.strokePath();
}

std::string passedOn(const std::function<void(PresentationSpace&)>& draw) {
  RecordingPresentationSpace recording;
  StraightRunSpace space(recording);
  draw(space);
  return recording.text();
}

TEST(StraightRunSpace, LeavesOutOnlyPointsWhereNothingTurns) {
  struct Case {
    const char* what;
    std::vector<GpiPoint> points;
    std::string lines;  // the figure's lines passed on
  } cases[] = {
      {"a vertical run", {{5, 0}, {5, 3}, {5, 4}, {5, 9}}, "line 5 9\n"},
      {"a sloped run", {{0, 0}, {2, 1}, {4, 2}, {10, 5}}, "line 10 5\n"},
      {"a corner", {{0, 0}, {0, 4}, {0, 6}, {3, 6}, {7, 6}}, "line 0 6\nline 7 6\n"},
      // Going back along the same line draws the stretch twice and the
      // turning point's cap or join: it stays.
      {"a turn back", {{0, 0}, {0, 8}, {0, 3}}, "line 0 8\nline 0 3\n"},
      {"nearly straight", {{0, 0}, {100, 1}, {201, 2}}, "line 100 1\nline 201 2\n"},
      {"points repeated", {{1, 1}, {1, 1}, {4, 1}, {4, 1}, {4, 5}, {4, 5}}, "line 4 1\nline 4 5\n"},
      // A figure that never moves is a dot: one of its lines is kept.
      {"a dot", {{3, 3}, {3, 3}, {3, 3}}, "line 3 3\n"},
      // The turn's cross product is 2 to the 32nd.
      {"a wide turn", {{0, 0}, {65536, 0}, {65537, 65536}}, "line 65536 0\nline 65537 65536\n"},
      {"huge coordinates",
       {{-2000000000, -2000000000}, {0, 0}, {2000000000, 2000000000}, {2000000000, 0}},
       "line 2000000000 2000000000\nline 2000000000 0\n"},
  };
  for (const Case& c : cases) {
    std::string expected = "beginPath\nmove " + std::to_string(c.points[0].x) + " " +
                           std::to_string(c.points[0].y) + "\n" + c.lines + "endPath\nstrokePath\n";
    EXPECT_EQ(passedOn([&](PresentationSpace& s) { strokeFigure(s, c.points); }), expected)
        << c.what;
  }
}

// A run ends where its figure, its path or its drawing ends; lines outside
// a path are each drawn.
TEST(StraightRunSpace, RunsEndWithTheirFigure) {
  EXPECT_EQ(passedOn([](PresentationSpace& s) {
              s.beginPath();
              s.move({0, 0});
              s.line({0, 2});
              s.line({0, 4});
              s.move({0, 6});
              s.line({0, 8});
              s.line({0, 9});
              s.box({5, 5});
              s.line({0, 12});
              s.line({0, 15});
              s.endPath();
              s.fillPath(GpiFillRule::Alternate);
              s.move({1, 1});
              s.line({1, 2});
              s.line({1, 3});
              s.endDrawing();
            }),
            "beginPath\nmove 0 0\nline 0 4\nmove 0 6\nline 0 9\nbox 5 5\nline 0 15\n"
            "endPath\nfillPath alternate\nmove 1 1\nline 1 2\nline 1 3\nendDrawing\n");
}

}  // namespace
}  // namespace kurvo
