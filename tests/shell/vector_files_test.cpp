// `kurvo --pdf` and `kurvo --svg`: the EPS file's picture on a page of its
// bounding box, checked by Ghostscript and by an SVG renderer against the
// EPS file's rendering.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/qt/pdf_output.h"
#include "shell/svg_output.h"
#include "support/ghostscript.h"
#include "support/run_program.h"
#include "support/vector_pictures.h"

namespace kurvo {
namespace {

using test::readFile;
using test::runKurvo;
using test::TempDir;

// A page box in points. All zeros means that no box was read, which the width check in
// expectTheEpsPicture turns into a failure instead of comparing empty pages.
struct Box {
  int left = 0, bottom = 0, right = 0, top = 0;
  int width() const { return right - left; }
  int height() const { return top - bottom; }
};

// Takes the first BoundingBox comment with four whole numbers. In the sscanf format each %%
// matches one percent sign, so four of them stand for the two in the file.
Box epsBox(const std::string& eps) {
  Box b;
  size_t at = eps.find("%%BoundingBox: ");
  if (at != std::string::npos)
    std::sscanf(eps.c_str() + at, "%%%%BoundingBox: %d %d %d %d", &b.left, &b.bottom, &b.right,
                &b.top);
  return b;
}

// The PDF's MediaBox and the SVG's viewBox: origin 0, the page's size.
Box pdfPage(const std::string& pdf) {
  // The sizes may be written with decimals, so they are read as doubles and cut to whole points.
  // Unless both are read, the box stays zero.
  Box b;
  double w = 0, h = 0;
  size_t at = pdf.find("/MediaBox [");
  if (at != std::string::npos &&
      std::sscanf(pdf.c_str() + at, "/MediaBox [0 0 %lf %lf", &w, &h) == 2)
    b = {0, 0, int(w), int(h)};
  return b;
}

// %d accepts whole numbers only: a width written as 12.5 would stop the scan at the point, leave
// the height 0 and fail the comparison with the EPS box.
Box svgPage(const std::string& svg) {
  Box b;
  size_t at = svg.find("viewBox=\"");
  if (at != std::string::npos)
    std::sscanf(svg.c_str() + at, "viewBox=\"0 0 %d %d", &b.right, &b.top);
  return b;
}

// One script's picture as EPS, PDF and SVG.
struct Files {
  // These are the paths of the files, not their contents. The statuses follow the same order, EPS,
  // PDF, SVG, and -1 marks a run not yet made.
  std::string eps, pdf, svg;
  int status[3] = {-1, -1, -1};
};

// Runs the program once for each format, with `modes` and `outs` matched by index. The runs start
// in the source directory so that "examples/..." scripts are found. A message on standard error
// fails the test here, but the statuses are left to the caller, since the tests expect different
// things of them.
Files writeAll(const TempDir& dir, const std::string& script) {
  Files f{dir.file("out.eps"), dir.file("out.pdf"), dir.file("out.svg")};
  const char* modes[] = {"--eps", "--pdf", "--svg"};
  const std::string* outs[] = {&f.eps, &f.pdf, &f.svg};
  for (int i = 0; i < 3; ++i) {
    auto r = runKurvo({modes[i], *outs[i], script}, KURVO_SOURCE_DIR);
    f.status[i] = r.status;
    EXPECT_EQ(r.err, "") << modes[i] << " " << script;
  }
  return f;
}

std::string describe(const test::InkDifference& d) {
  return "same size " + std::to_string(d.sameSize) + ", missing ink " + std::to_string(d.missing) +
         ", other grey " + std::to_string(d.wrongGrey);
}

// The page box is the EPS file's, and both renderings show the EPS file's
// ink at 72 dpi.
void expectTheEpsPicture(const Files& f, const std::string& what) {
  // ASSERT_GT returns from this helper only, so the calling test goes on to its next script after
  // a failure.
  Box eps = epsBox(readFile(f.eps));
  ASSERT_GT(eps.width(), 0) << what;
  Box pdf = pdfPage(readFile(f.pdf)), svg = svgPage(readFile(f.svg));
  EXPECT_EQ(pdf.width(), eps.width()) << what;
  EXPECT_EQ(pdf.height(), eps.height()) << what;
  EXPECT_EQ(svg.width(), eps.width()) << what;
  EXPECT_EQ(svg.height(), eps.height()) << what;
  // The EPS page is rendered cropped and the PDF page is not, because the PDF page itself already
  // has the size of the bounding box. At 72 dpi one pixel is one point, so the renderings can be
  // compared pixel against pixel.
  test::GreyPage expected = test::renderPage(f.eps, 72, {.crop = true, .antialias = true});
  ASSERT_GT(expected.width, 0) << what;
  test::InkDifference pdfInk =
      test::compareInk(expected, test::renderPage(f.pdf, 72, {.antialias = true}));
  EXPECT_TRUE(pdfInk.none()) << what << " PDF: " << describe(pdfInk);
  test::InkDifference svgInk = test::compareInk(expected, test::renderSvg(f.svg));
  EXPECT_TRUE(svgInk.none()) << what << " SVG: " << describe(svgInk);
  std::string log;
  EXPECT_TRUE(test::validXml(f.svg, log)) << what << ": " << log;
}

TEST(VectorFiles, EveryExampleGivesTheEpsPicture) {
  int drawn = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KURVO_SOURCE_DIR "/examples")) {
    if (entry.path().extension() != ".kvs") continue;
    std::string script = "examples/" + entry.path().filename().string();
    TempDir dir;
    Files f = writeAll(dir, script);
    // The EPS run sets the standard here: the other two must end with its status, whatever that
    // is.
    EXPECT_EQ(f.status[1], f.status[0]) << script;
    EXPECT_EQ(f.status[2], f.status[0]) << script;
    Box eps = epsBox(readFile(f.eps));
    // Such a page has no ink to compare, so only one side of each page is checked and the example
    // doesn't count as drawn.
    if (eps.width() == 1) {
      // Nothing drawn: the EPS file's page of one point.
      EXPECT_EQ(svgPage(readFile(f.svg)).width(), 1) << script;
      EXPECT_EQ(pdfPage(readFile(f.pdf)).height(), 1) << script;
      continue;
    }
    ++drawn;
    expectTheEpsPicture(f, script);
  }
  // Without this lower limit the test would pass with nothing compared if the examples were
  // missing or all came out blank.
  EXPECT_GE(drawn, 10);
}

// What the examples leave out: clips nested by gsave and grestore, both
// fill rules, caps, joins, dashes, greys, a turned page, ink off the sheet.
TEST(VectorFiles, AttributesAndClipsAsInTheEpsFile) {
  // Each script aims at one way the formats could part. In the first, grestore drops the circle,
  // so the second diagonal is cut by the box alone. In the second, the same self-crossing star is
  // filled under both rules, which treat its centre differently. In the last, the line climbs in
  // steps of 0.25 to 11.75 before going back to 6: losing that turning point would lose ink.
  const char* scripts[] = {
      "main() { box(2,2,12,12); clip(); gsave(); arc(7,7,4,0,360); clip();"
      " set(LINEWIDTH, 0.3); moveto(0,0); lineto(14,14); stroke(); grestore();"
      " moveto(0,14); lineto(14,0); stroke(); }",
      "main() { set(FILLRULE, 1); moveto(3,3); lineto(9,15); lineto(15,3); lineto(2,11);"
      " lineto(16,11); closepath(); set(LINECOLOUR, 2); fill();"
      " set(FILLRULE, 0); translate(0, 13); moveto(3,3); lineto(9,15); lineto(15,3);"
      " lineto(2,11); lineto(16,11); closepath(); set(LINECOLOUR, 5); fill(); }",
      "main() { set(LINEWIDTH, 0.5); set(LINECAP, ROUNDCAP); set(LINEJOIN, BEVELJOIN);"
      " moveto(2,2); lineto(8,10); lineto(14,2); stroke(); set(LINECAP, PROJCAP);"
      " set(LINEJOIN, ROUNDJOIN); set(LINESTYLE, DASHED); moveto(2,14); lineto(8,20);"
      " lineto(14,14); stroke(); set(LINEWIDTH, 0); set(LINESTYLE, SOLID);"
      " moveto(2,24); lineto(18,24); stroke(); }",
      "main() { set(PAGEROT, 1); box(1,1,25,19); stroke(); set(LINECOLOUR, 4);"
      " moveto(3,3); lineto(23,17); stroke(); }",
      "main() { set(LINEWIDTH, 0.4); moveto(-5,5); lineto(30,5); stroke(); box(4,8,8,12); fill(); "
      "}",
      // Lines that go on straight, and back on themselves, in one polyline.
      "main() { int i; moveto(3,2); for (i = 0; i < 40; i++) lineto(3, 2 + i * 0.25);"
      " lineto(3,6); lineto(12,6); lineto(12,20); lineto(12,14); stroke(); }",
  };
  for (const char* body : scripts) {
    TempDir dir;
    // The scripts use names such as LINEWIDTH and ROUNDCAP, so the header that goes in front of
    // each body must supply them.
    std::string script = dir.write("s.kvs", std::string("#include <kurvo.h>\n") + body + "\n");
    Files f = writeAll(dir, script);
    for (int status : f.status) EXPECT_EQ(status, 0) << body;
    expectTheEpsPicture(f, body);
  }
}

// Curves are cut into the EPS file's chords: the same points, in points
// instead of 0.1 mm.
TEST(VectorFiles, CurvesHaveTheEpsFilesChords) {
  TempDir dir;
  std::string script = dir.write("arc.kvs", "main() { arc(10, 13, 6, 0, 300); stroke(); }\n");
  Files f = writeAll(dir, script);
  std::string eps = readFile(f.eps), svg = readFile(f.svg);
  size_t epsPoints = 0, svgPoints = 0;
  // Each " l" counts as one line operator, so the equality below relies on no other word in the
  // EPS file starting with l after a space.
  for (size_t at = eps.find(" l"); at != std::string::npos; at = eps.find(" l", at + 1))
    ++epsPoints;
  // Counts the L commands between the quotes of each path's data, so an L in the title or in
  // another attribute isn't taken for a chord. The 9 is the length of the text searched for.
  for (size_t at = svg.find("<path d=\""); at != std::string::npos;
       at = svg.find("<path d=\"", at + 1))
    for (size_t i = at + 9; svg[i] != '"'; ++i) svgPoints += svg[i] == 'L';
  // Two counts of zero would also be equal; this makes sure that a curve was really cut up.
  EXPECT_GT(epsPoints, 20u);
  EXPECT_EQ(svgPoints, epsPoints);
}

TEST(VectorFiles, TheSameScriptGivesTheSameBytes) {
  TempDir dir;
  std::string script = dir.write("s.kvs", "main() { arc(10, 13, 6, 0, 300); stroke(); }\n");
  // A PDF carries its creation time, so two runs could differ by the clock alone. The variable
  // pins it for the child processes: 1700000000 seconds is 2023-11-14 22:13:20 UTC.
  setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  for (const char* mode : {"--pdf", "--svg"}) {
    std::string first = dir.file("first"), second = dir.file("second");
    ASSERT_EQ(runKurvo({mode, first, script}).status, 0);
    ASSERT_EQ(runKurvo({mode, second, script}).status, 0);
    EXPECT_EQ(readFile(first), readFile(second)) << mode;
    if (std::string(mode) == "--pdf") {
      // The text searched for stops before the time zone, so both the Z form and the +00'00' form
      // are accepted.
      EXPECT_NE(readFile(first).find("/CreationDate (D:20231114221320"), std::string::npos);
    }
  }
  // The environment belongs to the whole test process, and tests that run later must not inherit
  // the fixed time.
  unsetenv("SOURCE_DATE_EPOCH");
}

// Status 2 stands for a run that couldn't start properly: an output that can't be opened, a
// missing argument or a script that isn't there. Status 1 stands for an error in the script
// itself, and then the picture must still be written.
TEST(VectorFiles, ExitStatusAndMessagesAsEps) {
  TempDir dir;
  std::string good = dir.write("good.kvs", "main() { moveto(1,1); lineto(5,5); stroke(); }\n");
  // The faulty call is put on the second line, so the ":2:" looked for below can't come from the
  // drawing calls on the first.
  std::string bad =
      dir.write("bad.kvs", "main() { moveto(1,1); lineto(5,5); stroke();\n  undefined(); }\n");
  for (const char* mode : {"--pdf", "--svg"}) {
    std::string nowhere = dir.file("missing/out");
    auto r = runKurvo({mode, nowhere, good});
    EXPECT_EQ(r.status, 2) << mode;
    EXPECT_EQ(r.err, "kurvo: unable to open file " + nowhere + "\n") << mode;

    // A script error keeps the picture drawn so far.
    std::string out = dir.file(std::string("after-error") + mode);
    r = runKurvo({mode, out, bad});
    EXPECT_EQ(r.status, 1) << mode;
    EXPECT_NE(r.err.find(bad + ":2:"), std::string::npos) << r.err;
    EXPECT_GT(readFile(out).size(), 100u) << mode;

    r = runKurvo({mode, dir.file("x")});
    EXPECT_EQ(r.status, 2) << mode;
    EXPECT_NE(r.err.find(std::string(mode) + " needs"), std::string::npos) << r.err;

    r = runKurvo({mode, dir.file("y"), dir.file("no-such-script.kvs")});
    EXPECT_EQ(r.status, 2) << mode;
  }
}

// A PDF's cross-reference table holds byte offsets, so a date of another length would shift the
// objects after it and make the table wrong. The new time is in UTC, which is why a +01'00' zone
// becomes +00'00', just as long.
TEST(PdfCreationDate, IsRewrittenAtTheSameLength) {
  struct Case {
    const char* epoch;
    std::string before, after;
  } cases[] = {
      {"1700000000", "<< /CreationDate (D:20261220183436Z) >>",
       "<< /CreationDate (D:20231114221320Z) >>"},
      {"1700000000", "<< /CreationDate (D:20261220193436+01'00') >>",
       "<< /CreationDate (D:20231114221320+00'00') >>"},
      // An unknown form, or no time given, stays as it is.
      {"1700000000", "<< /CreationDate (D:2026) >>", "<< /CreationDate (D:2026) >>"},
      {nullptr, "<< /CreationDate (D:20261220183436Z) >>",
       "<< /CreationDate (D:20261220183436Z) >>"},
      {"", "<< /CreationDate (D:20261220183436Z) >>", "<< /CreationDate (D:20261220183436Z) >>"},
  };
  for (const Case& c : cases) {
    // A null epoch means that the variable is absent, while "" means that it is set but empty.
    // setenv can't be given a null value, so the first case has to remove the variable.
    if (c.epoch) {
      setenv("SOURCE_DATE_EPOCH", c.epoch, 1);
    } else {
      unsetenv("SOURCE_DATE_EPOCH");
    }
    std::string pdf = c.before;
    setPdfCreationDate(pdf);
    EXPECT_EQ(pdf, c.after) << c.before;
  }
  unsetenv("SOURCE_DATE_EPOCH");
}

TEST(SvgTitle, IsEscapedUtf8) {
  EXPECT_EQ(xmlText("plots/a&b <1>.kvs"), "plots/a&amp;b &lt;1&gt;.kvs");
  // The literal is split before the e because a hex escape takes every hex digit that follows:
  // \x9fe would be read as one number.
  EXPECT_EQ(xmlText("gr\xc3\xb6\xc3\x9f"
                    "e.kvs"),
            "gr\xc3\xb6\xc3\x9f"
            "e.kvs");
  // Each byte that can't stand in the XML becomes one question mark. \xff never occurs in UTF-8,
  // \xc3 needs a continuation byte but meets a dot, which is kept, and \x01 is a control character
  // that XML 1.0 forbids.
  EXPECT_EQ(xmlText("bad\xff\xc3.kvs\x01"), "bad??.kvs?");
}

}  // namespace
}  // namespace kurvo
