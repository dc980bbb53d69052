// The SVG back end's elements for the pieces display items hand it.
#include "graphics/backend/svg_backend.h"

#include <gtest/gtest.h>

#include <string>

namespace kurvo {
namespace {

// A back end writing into `text`, on a page 100 pt high.
struct SvgFixture : ::testing::Test {
  std::string text;
  bool writable = true;
  SvgBackend svg{[this](std::string_view t) {
                   if (writable) text.append(t);
                   return writable;
                 },
                 100000};

  std::string finished() {
    EXPECT_TRUE(svg.finish());
    return text;
  }
};

SegmentRecord piece(DevicePoint a, DevicePoint b, uint8_t startCode, uint8_t endCode,
                    double width = 2000, int colour = 0) {
  SegmentRecord s;
  s.start = a;
  s.end = b;
  s.length = std::hypot(b.x - a.x, b.y - a.y);
  s.width = width;
  s.colour = int8_t(colour);
  s.startCode = startCode;
  s.endCode = endCode;
  return s;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(SvgFixture, APolylineIsOnePathInPointsWithYDownwards) {
  svg.drawSegment(piece({1000, 2000}, {11500, 2000}, CODE_ROUND, CODE_ROUND_JOIN));
  svg.drawSegment(piece({11500, 2000}, {11500, 52000.6}, CODE_ROUND_JOIN, CODE_ROUND));
  EXPECT_EQ(finished(),
            "<path d=\"M1 98L11.5 98L11.5 47.999\" fill=\"none\" stroke=\"rgb(0%,0%,0%)\" "
            "stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/>\n");
}

TEST_F(SvgFixture, AttributesFollowThePostScriptFile) {
  // The EPS greys, butt caps and mitre joins left to SVG's defaults, a stub
  // two device units long, a hairline at one CSS pixel.
  svg.drawSegment(piece({0, 0}, {10000, 0}, CODE_BUTT, CODE_BUTT, 2000, 1));
  SegmentRecord stub = piece({0, 0}, {0, 10000}, CODE_SQUARE, CODE_SQUARE, 500, 6);
  stub.full = false;
  svg.drawSegment(stub);
  svg.drawSegment(piece({0, 0}, {10000, 0}, CODE_BUTT, CODE_BUTT, 1, 4));
  EXPECT_EQ(finished(),
            "<path d=\"M0 100L10 100\" fill=\"none\" stroke=\"rgb(15%,15%,15%)\" "
            "stroke-width=\"2\"/>\n"
            "<path d=\"M0 100L0 99.998\" fill=\"none\" stroke=\"rgb(85%,85%,85%)\" "
            "stroke-width=\"0.5\" stroke-linecap=\"square\"/>\n"
            "<path d=\"M0 100L10 100\" fill=\"none\" stroke=\"rgb(25%,25%,25%)\" "
            "stroke-width=\"0.75\"/>\n");
}

TEST_F(SvgFixture, InvisiblePiecesWriteNothing) {
  svg.drawSegment(piece({0, 0}, {10000, 0}, CODE_BUTT, CODE_BUTT, 2000, -1));
  EXPECT_EQ(finished(), "");
}

TEST_F(SvgFixture, FillsKeepTheirRuleAndSubpaths) {
  struct Case {
    FillRule rule;
    const char* attributes;
  } cases[] = {{FILL_WINDING, " fill=\"rgb(60%,60%,60%)\""},
               {FILL_EVEN_ODD, " fill=\"rgb(60%,60%,60%)\" fill-rule=\"evenodd\""}};
  for (const Case& c : cases) {
    text.clear();
    svg.beginFillGroup(2);
    svg.markNewSubpath();
    svg.emitPathSegment({0, 0}, {10000, 0});
    svg.emitPathSegment({10000, 0}, {0, 10000});
    svg.markNewSubpath();
    svg.emitPathSegment({50000, 0}, {60000, 0});
    svg.endFillGroup(2, c.rule);
    EXPECT_EQ(finished(),
              std::string("<path d=\"M0 100L10 100L0 90M50 100L60 100\"") + c.attributes + "/>\n")
        << c.rule;
  }
}

TEST_F(SvgFixture, AnOpenStrokeEndsBeforeAnArea) {
  svg.drawSegment(piece({0, 0}, {10000, 0}, CODE_BUTT, CODE_MITER));
  svg.beginFilledPolygon(0);
  svg.emitPathSegment({0, 0}, {10000, 10000});  // without the mark: still a move first
  svg.endFilledPolygon(0);
  EXPECT_EQ(finished(),
            "<path d=\"M0 100L10 100\" fill=\"none\" stroke=\"rgb(0%,0%,0%)\" "
            "stroke-width=\"2\"/>\n"
            "<path d=\"M0 100L10 90\" fill=\"rgb(0%,0%,0%)\"/>\n");
}

// Each clip intersects the ones before it: a group inside theirs; a reset
// closes them all, and the end of the document whatever is left.
TEST_F(SvgFixture, ClipsNestUntilReset) {
  auto clip = [this](FillRule rule) {
    svg.beginClipPath();
    svg.markNewSubpath();
    svg.emitPathSegment({0, 0}, {10000, 10000});
    svg.endClipPath(rule);
  };
  clip(FILL_WINDING);
  clip(FILL_EVEN_ODD);
  svg.drawSegment(piece({0, 0}, {10000, 0}, CODE_BUTT, CODE_BUTT));
  svg.resetClip();
  clip(FILL_WINDING);
  std::string out = finished();
  EXPECT_EQ(count(out, "<clipPath id=\"clip"), 3u);
  EXPECT_EQ(count(out, "<g clip-path=\"url(#clip"), 3u);
  EXPECT_EQ(count(out, "</g>"), 3u);
  EXPECT_EQ(count(out, "clip-rule=\"evenodd\""), 1u);
  // The stroke lies inside both first groups, which close right after it.
  size_t stroke = out.find("stroke=");
  EXPECT_LT(out.find("url(#clip2)"), stroke);
  EXPECT_EQ(out.substr(out.find("/>\n", stroke) + 3, 10), "</g>\n</g>\n");
  EXPECT_NE(out.find("url(#clip3)\">\n</g>\n"), std::string::npos) << out;
}

TEST_F(SvgFixture, AClipOfNoPiecesClipsEverything) {
  svg.beginClipPath();
  svg.endClipPath(FILL_WINDING);
  EXPECT_EQ(finished(),
            "<clipPath id=\"clip1\"></clipPath>\n<g clip-path=\"url(#clip1)\">\n</g>\n");
}

TEST_F(SvgFixture, AFailedWriteIsReportedAtTheEnd) {
  writable = false;
  svg.drawSegment(piece({0, 0}, {10000, 0}, CODE_BUTT, CODE_BUTT));
  EXPECT_FALSE(svg.finish());
}

}  // namespace
}  // namespace kurvo
