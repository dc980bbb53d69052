// Pictures that once came out wrong, checked in the EPS file as Ghostscript
// renders it.
#include <gtest/gtest.h>

#include "support/ghostscript.h"
#include "support/picture_cases.h"
#include "support/run_program.h"

namespace kurvo::test {

namespace {

// Ghostscript's pixel of a page point at `dpi`: the prolog maps 1 cm to
// 28.346 points and puts the page's origin 21 points in.
uint8_t greyAt(const GreyPage& page, double x, double y, int dpi) {
  auto pixel = [dpi](double cm) { return int((cm * 28.346 + 21) * dpi / 72); };
  return page.at(pixel(x), pixel(y));
}

TEST(PictureInEps, InkLiesWhereItBelongs) {
  constexpr int kDpi = 144;
  TempDir dir;
  for (const PictureCase& c : pictureCases()) {
    SCOPED_TRACE(c.name);
    std::string source = dir.write("case.kvs", scriptIncludingConstants(c));
    std::string eps = dir.file("case.eps");
    ASSERT_EQ(runKurvo({"--eps", eps, source}).status, 0);
    GreyPage page = renderPage(eps, kDpi);
    ASSERT_GT(page.width, 0);
    for (const InkProbe& p : c.probes)
      EXPECT_EQ(greyAt(page, p.x, p.y, kDpi) < 230, p.inked) << p.x << " " << p.y;
  }
}

}  // namespace

}  // namespace kurvo::test
