// Pictures that once came out wrong, checked on the screen's pixels.
#include "support/picture_cases.h"

#include "screen_fixture.h"

namespace kurvo::test {

namespace {

using PictureOnScreen = ScreenTest;

TEST_F(PictureOnScreen, InkLiesWhereItBelongs) {
  for (const PictureCase& c : pictureCases()) {
    SCOPED_TRACE(c.name);
    useImage(800, 1040);
    ASSERT_EQ(run(scriptDeclaringConstants(c)), "");
    for (const InkProbe& p : c.probes) {
      GpiPoint at = device(p.x, p.y);
      EXPECT_EQ(inked(at.x, at.y), p.inked) << p.x << " " << p.y;
    }
  }
}

}  // namespace

}  // namespace kurvo::test
