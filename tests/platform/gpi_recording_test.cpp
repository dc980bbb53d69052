// The recording presentation space writes down each call as a line of text.
#include "platform/gpi_recording.h"

#include <gtest/gtest.h>

namespace {

using namespace kurvo;

// The calls go through the base class reference, as drawing code makes them, and the one expected
// string fixes both their order and the wording of each line.
TEST(RecordingPresentationSpace, WritesEveryCall) {
  RecordingPresentationSpace space;
  PresentationSpace& ps = space;
  ps.beginDrawing();
  ps.loadColourTable(kLogicalColours);
  ps.setLineAttrs(3, Mix::Overpaint);
  // Colour and mix differ from those of the line attributes above, so a mix-up of the two calls
  // would show in the text.
  ps.setAreaAttrs(8, Mix::Xor);
  ps.setLineWidth(0);
  ps.setGeometricLineWidth(5);
  ps.setLineEnd(LineEnd::Square);
  ps.setLineJoin(LineJoin::Bevel);
  ps.beginPath();
  // The negative coordinate checks that the sign is kept.
  ps.move({-1, 2});
  ps.line({30, 40});
  ps.endPath();
  ps.strokePath();
  ps.fillPath(GpiFillRule::Winding);
  ps.setClipPath(GpiFillRule::Alternate);
  ps.resetClipPath();
  ps.box({799, 1039});
  ps.endDrawing();
  EXPECT_EQ(space.text(),
            "beginDrawing\n"
            "loadColourTable #000000 #0000ff #00ff00 #00ffff #ff0000 #ff00ff #ffff00 #ffffff"
            " #ffffff #ffffff #ffffff #ffffff #ffffff #ffffff #ffffff #ffffff\n"
            "setLineAttrs 3 overpaint\n"
            "setAreaAttrs 8 xor\n"
            "setLineWidth 0\n"
            "setGeometricLineWidth 5\n"
            "setLineEnd square\n"
            "setLineJoin bevel\n"
            "beginPath\n"
            "move -1 2\n"
            "line 30 40\n"
            "endPath\n"
            "strokePath\n"
            "fillPath winding\n"
            "setClipPath alternate\n"
            "resetClipPath\n"
            "box 799 1039\n"
            "endDrawing\n");
  // One entry for each of the 18 calls made above; the colour table counts once, however many
  // colours its line lists.
  EXPECT_EQ(space.calls().size(), 18u);
  space.clear();
  EXPECT_TRUE(space.calls().empty());
}

}  // namespace
