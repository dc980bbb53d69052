// EPS files written by `kurvo --eps`, read back as text and by Ghostscript.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/backend/postscript_backend.h"
#include "graphics/display_list.h"
#include "graphics/items.h"
#include "graphics/pages.h"
#include "graphics/setup.h"
#include "graphics/view.h"
#include "graphics/window_state.h"
#include "plotwindow/eps_writer.h"
#include "support/ghostscript.h"
#include "support/run_program.h"
#include "support/test_windows.h"
#include "text/files.h"

namespace kurvo {
namespace {

using test::readFile;
using test::runKurvo;
using test::TempDir;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The page body: the lines between the two reset lines.
std::vector<std::string> pageBody(const std::string& eps) {
  std::vector<std::string> lines = linesOf(eps), body;
  bool in = false;
  for (const auto& l : lines) {
    if (l == "1 w 0 j 0 c 0 0 m") {
      if (in) return body;
      in = true;
      continue;
    }
    if (in) body.push_back(l);
  }
  return {};
}

struct Picture {
  int status;
  std::string eps;
  std::string path;
};

// Runs `script` (with the constants included) and writes its picture.
Picture draw(const TempDir& dir, const std::string& script, const char* name = "out.eps") {
  std::string source = dir.write("s.kvs", "#include <kurvo.h>\n" + script);
  std::string out = dir.file(name);
  auto r = runKurvo({"--eps", out, source});
  return {r.status, readFile(out), out};
}

// `draw`, expecting the run to succeed and Ghostscript to read the file,
// cropped to its box, without an error.
Picture drawnCleanly(const TempDir& dir, const std::string& script) {
  Picture p = draw(dir, script);
  EXPECT_EQ(p.status, 0);
  std::string log;
  EXPECT_TRUE(test::rendersCleanly(p.path, true, &log)) << log;
  return p;
}

std::string boundingBoxLine(const std::string& eps) { return linesOf(eps).at(1); }

// Checks that the declared box holds what Ghostscript paints and, with a
// `slack`, that no side of it lies farther than that from the ink.
void expectBoxHoldsInk(const Picture& p, const std::string& what,
                       std::optional<double> slack = std::nullopt) {
  auto ink = test::measuredInk(p.path);
  ASSERT_TRUE(ink) << what;
  int l, b, r, t;
  ASSERT_EQ(
      std::sscanf(boundingBoxLine(p.eps).c_str(), "%%%%BoundingBox: %d %d %d %d", &l, &b, &r, &t),
      4);
  EXPECT_LE(l, ink->left) << what;
  EXPECT_LE(b, ink->bottom) << what;
  EXPECT_GE(r, ink->right) << what;
  EXPECT_GE(t, ink->top) << what;
  if (!slack) return;
  EXPECT_GE(l, ink->left - *slack) << what;
  EXPECT_GE(b, ink->bottom - *slack) << what;
  EXPECT_LE(r, ink->right + *slack) << what;
  EXPECT_LE(t, ink->top + *slack) << what;
}

TEST(EpsFile, TheSquareGivesItsSevenBodyLines) {
  TempDir dir;
  Picture p = draw(dir,
                   "main() { moveto(2,2); lineto(3,2); lineto(3,3); lineto(2,3); closepath(); "
                   "stroke(); }");
  ASSERT_EQ(p.status, 0);
  EXPECT_EQ(pageBody(p.eps), (std::vector<std::string>{"5 w", "200 200 m", "300 200 l", "300 300 l",
                                                       "200 300 l", "200 200 l", "202 200 l s"}));
  std::vector<std::string> lines = linesOf(p.eps);
  EXPECT_EQ(lines[0], "%!PS-Adobe-2.0 EPSF-1.2");
  EXPECT_EQ(lines[2], "%%Title: " + dir.file("s.kvs"));
  EXPECT_EQ(lines[3].rfind("%%CreationDate: ", 0), 0u);
  EXPECT_EQ(lines[4], "");  // the date's own line feed
  EXPECT_EQ(lines[5], "%%EndComments");
  EXPECT_EQ(lines.back(), "end");

  // Ghostscript paints the outline where it belongs, inside the declared box.
  expectBoxHoldsInk(p, "the square");
  test::GreyPage page = test::renderPage(p.path);
  ASSERT_GT(page.width, 0);
  // 2 cm on the page is 200 units: 0.28346 * 200 + 21 = 77.7 points.
  EXPECT_LT(page.at(78, 92), 128);   // on the left edge
  EXPECT_GT(page.at(92, 92), 128);   // inside
  EXPECT_LT(page.at(92, 106), 128);  // on the top edge
}

TEST(EpsFile, DeclaredBoxesHoldTheInk) {
  const char* scripts[] = {
      // caps and joins on wide lines
      "main() { set(LINEWIDTH, 0.4); set(LINECAP, ROUNDCAP); set(LINEJOIN, BEVELJOIN);"
      " moveto(3,3); lineto(8,9); lineto(12,3); stroke();"
      " set(LINECAP, PROJCAP); set(LINEJOIN, MITERJOIN); moveto(3,12); lineto(9,14); lineto(3,16);"
      " stroke(); }",
      // dashes
      "main() { set(LINESTYLE, DASHED); moveto(1,1); lineto(19,25); stroke(); }",
      // fills with both rules on a self-intersecting star
      "star(double x) { moveto(x,2); lineto(x+2,8); lineto(x+4,2); lineto(x-1,6);"
      " lineto(x+5,6); closepath(); }\n"
      "main() { star(2); fill(); set(FILLRULE, EVENODD); star(10); fill(); }",
      // clip to a circle, then strokes, then the clip reset by grestore
      "main() { gsave(); arc(10,13,3,0,360); clip(); newpath(); moveto(0,0); lineto(20,26);"
      " stroke(); grestore(); moveto(0,26); lineto(20,0); stroke(); }",
  };
  TempDir dir;
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    expectBoxHoldsInk(drawnCleanly(dir, script), script);
  }
}

// Paths that run off the page, continue from a point an earlier drawing
// left, or reach far beyond any real still give PostScript that runs.
TEST(EpsFile, PathsOffThePageOrFarAwayStillRender) {
  const char* scripts[] = {
      // a closed path that starts off the page: its closing join follows a
      // piece whose stroke ended
      "main() { moveto(50,50); lineto(80,80); lineto(5,20); closepath(); stroke(); }",
      // paths that start at the point text and tick marks left
      "main() { moveto(5,5); lineto(3,1); text(\"abc\"); lineto(8,8); lineto(3,8); clip();"
      " newpath(); moveto(0,0); lineto(20,26); stroke(); }",
      "main() { abox(15, 10, 3, 3); moveto(5,5); lineto(3,1); tickmarks(BOTTOM, 2);"
      " lineto(8,8); lineto(3,8); closepath(); stroke(); }",
      // coordinates beyond what PostScript's reals hold
      "main() { moveto(5,5); rarrowto(1e300, 15); fill(); }",
      "main() { arc(12, 1e308, 8, 150, 30); fill(); moveto(1,1); lineto(1e300, -1e300); stroke();"
      " moveto(1,1); lineto(5,5); stroke(); }",
      // widths beyond any real
      "main() { set(LINEWIDTH, 1e308); moveto(1,1); lineto(5,5); stroke();"
      " set(LINEWIDTH, -1e308); moveto(5,5); lineto(6,5); stroke(); }",
  };
  TempDir dir;
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    Picture p = drawnCleanly(dir, script);
    EXPECT_EQ(p.eps.find("inf"), std::string::npos) << script;
    EXPECT_EQ(p.eps.find("nan"), std::string::npos) << script;
  }
}

// The declared box holds the ink and little more: the margin, mitres only
// where mitre joins are written, and only ink inside the clip in force.
TEST(EpsFile, DeclaredBoxesAreTight) {
  const char* scripts[] = {
      // wide lines with round and bevel joins, and a sharp mitre
      "main() { set(LINEWIDTH, 0.8); set(LINEJOIN, ROUNDJOIN); moveto(3,3); lineto(8,12);"
      " lineto(13,3); stroke(); }",
      "main() { set(LINEWIDTH, 0.8); set(LINEJOIN, BEVELJOIN); moveto(3,3); lineto(8,20);"
      " lineto(13,3); stroke(); }",
      "main() { set(LINEWIDTH, 0.8); moveto(3,3); lineto(8,20); lineto(13,3); stroke(); }",
      // closed shapes with mitre joins
      "main() { set(LINEWIDTH, 0.5); moveto(4,4); lineto(10,4); lineto(7,12); closepath(); "
      "stroke(); }",
      // a line cut by a clip, and a fill that covers the clip
      "main() { box(5,5,8,8); clip(); newpath(); set(LINEWIDTH, 0.3); moveto(0,6); lineto(20,7);"
      " stroke(); }",
      "main() { box(5,5,8,8); clip(); newpath(); box(0,0,20,26); fill(); }",
  };
  TempDir dir;
  // The margin of 20 points, a point of rounding and one of Ghostscript's pixels.
  constexpr double kSlack = 22;
  for (const char* script : scripts) expectBoxHoldsInk(drawnCleanly(dir, script), script, kSlack);
  std::string out = dir.file("clipping.eps");
  ASSERT_EQ(runKurvo({"--eps", out, "examples/clipping.kvs"}).status, 0);
  expectBoxHoldsInk({0, readFile(out), out}, "examples/clipping.kvs", kSlack);
}

TEST(EpsFile, LeavesTheOperandStackAsItFoundIt) {
  TempDir dir;
  Picture p = draw(dir, "main() { moveto(1,1); lineto(5,5); stroke(); }");
  ASSERT_EQ(p.status, 0);
  EXPECT_EQ(test::operandsLeft(p.path), 0);
}

TEST(EpsFile, BackEndWritesStateChangesOnce) {
  TempDir dir;
  Picture p = draw(dir,
                   "main() { set(LINECOLOUR, RED); moveto(1,1); lineto(2,1); stroke();"
                   " moveto(1,2); lineto(2,2); stroke(); box(3,3,4,4); fill(); }");
  ASSERT_EQ(p.status, 0);
  std::vector<std::string> body = pageBody(p.eps);
  auto count = [&](const std::string& text) {
    int n = 0;
    for (const auto& l : body) n += l == text;
    return n;
  };
  EXPECT_EQ(count("0.25 g"), 1) << p.eps;  // red, once for both strokes and the fill
  EXPECT_EQ(count("5 w"), 1);
  EXPECT_EQ(count("f n"), 1);
}

TEST(EpsFile, ClipsAreResetBeforeEachClipPath) {
  TempDir dir;
  Picture p = draw(dir,
                   "main() { box(1,1,5,5); clip(); newpath(); moveto(0,0); lineto(6,6); stroke();"
                   " box(2,2,4,4); clip(); newpath(); moveto(0,6); lineto(6,0); stroke(); }");
  ASSERT_EQ(p.status, 0);
  std::vector<std::string> body = pageBody(p.eps);
  // Each clip path ("cl n" ends it) is begun after a reset ("ic") that no
  // earlier clip path has used.
  int clips = 0;
  bool reset = false;
  for (const std::string& line : body) {
    if (line == "ic") reset = true;
    if (line != "cl n") continue;
    ++clips;
    EXPECT_TRUE(reset) << "clip path " << clips << " without a reset before it:\n" << p.eps;
    reset = false;
  }
  EXPECT_EQ(clips, 2) << p.eps;
}

TEST(EpsFile, EmptyPictureAndClamps) {
  TempDir dir;
  Picture empty = draw(dir, "main() { }");
  ASSERT_EQ(empty.status, 0);
  // A one-point box at the page's origin: tools that crop to the box take it.
  EXPECT_EQ(boundingBoxLine(empty.eps), "%%BoundingBox: 21 21 22 22");
  EXPECT_TRUE(pageBody(empty.eps).empty());
  EXPECT_TRUE(test::rendersCleanly(empty.path, false));
  EXPECT_TRUE(test::rendersCleanly(empty.path, true));

  Picture beyond = draw(dir, "main() { moveto(-5,-5); lineto(40,40); stroke(); }");
  ASSERT_EQ(beyond.status, 0);
  EXPECT_EQ(boundingBoxLine(beyond.eps), "%%BoundingBox: 20 20 590 770");

  // Ink wholly beyond one edge of the sheet shows nothing there.
  Picture off = draw(dir, "main() { moveto(50,50); lineto(80,80); lineto(30,80); stroke(); }");
  ASSERT_EQ(off.status, 0);
  EXPECT_EQ(boundingBoxLine(off.eps), "%%BoundingBox: 21 21 22 22");
  EXPECT_TRUE(test::rendersCleanly(off.path, true));

  // A script that stops before it draws still gives a file the tools crop.
  Picture early = draw(dir, "main() { x = y; }");
  EXPECT_EQ(early.status, 1);
  EXPECT_TRUE(test::rendersCleanly(early.path, true));
}

TEST(EpsFile, TheSameScriptGivesTheSameBytesWithSourceDateEpoch) {
  TempDir dir;
  setenv("SOURCE_DATE_EPOCH", "86400", 1);
  Picture a = draw(dir, "main() { moveto(1,1); lineto(5,5); stroke(); }", "a.eps");
  Picture b = draw(dir, "main() { moveto(1,1); lineto(5,5); stroke(); }", "b.eps");
  unsetenv("SOURCE_DATE_EPOCH");
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(a.eps.substr(a.eps.find("%%CreationDate")), b.eps.substr(b.eps.find("%%CreationDate")));
  EXPECT_NE(a.eps.find("%%CreationDate: Fri Jan 02 00:00:00 1970\n"), std::string::npos);
}

TEST(EpsFile, ErrorsAndFailures) {
  TempDir dir;
  // A script error still writes what was drawn before it.
  Picture p = draw(dir, "main() { moveto(1,1); lineto(5,5); stroke(); x = y; }");
  EXPECT_EQ(p.status, 1);
  EXPECT_FALSE(pageBody(p.eps).empty());
  // A file that cannot be written.
  std::string source = dir.write("ok.kvs", "main() { }");
  auto r = runKurvo({"--eps", dir.file("no/such/dir/out.eps"), source});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("unable to open file " + dir.file("no/such/dir/out.eps")),
            std::string::npos);
}

// The writer called as the plot window calls it.
class EpsWriter : public testing::Test {
 protected:
  void SetUp() override {
    installGraphics();
    kurvo::test::answerQuestionsWith(nullptr);
  }
  void TearDown() override {
    windows::install(nullptr);
    releaseGraphics();
  }
};

TEST_F(EpsWriter, DecliningTheOverwriteLeavesTheFile) {
  TempDir dir;
  std::string path = dir.write("old.eps", "keep me");
  std::string question;
  kurvo::test::answerQuestionsWith([&](const std::string& q) {
    question = q;
    return false;
  });
  std::string message;
  EXPECT_EQ(writeEpsFile(path, "t", message), EPS_DECLINED);
  EXPECT_EQ(message, "File not writen");
  EXPECT_EQ(question, "File already exists continue?");
  EXPECT_EQ(readFile(path), "keep me");
  kurvo::test::answerQuestionsWith([](const std::string&) { return true; });
  EXPECT_EQ(writeEpsFile(path, "t", message), EPS_WRITTEN);
  EXPECT_NE(readFile(path), "keep me");
}

TEST_F(EpsWriter, AnExportKeepsTheScreensView) {
  ViewMapping before;
  {
    DrawingLock lock;
    viewMapping.x0 = 3;
    viewMapping.y0 = 4;
    viewMapping.x1 = 7;
    viewMapping.y1 = 9;
    viewMapping.ux = 0.005;
    viewMapping.uy = 0.006;
    before = viewMapping;
  }
  TempDir dir;
  std::string message;
  ASSERT_EQ(writeEpsFile(dir.file("v.eps"), "t", message), EPS_WRITTEN) << message;
  DrawingLock lock;
  EXPECT_EQ(viewMapping.x0, before.x0);
  EXPECT_EQ(viewMapping.y1, before.y1);
  EXPECT_EQ(viewMapping.ux, before.ux);
  EXPECT_EQ(viewMapping.box.xMax, before.box.xMax);
  EXPECT_TRUE(windowState.clearMark);
}

TEST_F(EpsWriter, UnwritablePathIsStatus253) {
  std::string message;
  EXPECT_EQ(writeEpsFile("/nonexistent-dir/x.eps", "t", message), EPS_CANNOT_OPEN);
  EXPECT_EQ(message, "unable to open file /nonexistent-dir/x.eps");
}

// A file that opens but cannot take the text (a full disk: /dev/full) is a
// failure, not a written file; the batch mode reports it with status 2.
TEST_F(EpsWriter, AWriteThatFailsIsStatus254) {
  {
    DrawingLock lock;
    appendNode(displayedList, new LineItem({1, 1}, {5, 5}), {});
  }
  std::string message;
  EXPECT_EQ(writeEpsFile("/dev/full", "t", message, false), EPS_WRITE_FAILED);
  EXPECT_EQ(message, "unable to write to file");

  TempDir dir;
  std::string source = dir.write("s.kvs", "main() { moveto(1,1); lineto(5,5); stroke(); }");
  auto r = runKurvo({"--eps", "/dev/full", source});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("unable to write to file"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kurvo

namespace kurvo {
namespace {

TEST(EpsFile, EveryExampleRendersInGhostscript) {
  const char* examples[] = {"house", "curves", "lines", "clipping", "rosette"};
  test::TempDir dir;
  for (const char* name : examples) {
    std::string out = dir.file(std::string(name) + ".eps");
    auto r = test::runKurvo({"--eps", out, std::string("examples/") + name + ".kvs"});
    ASSERT_EQ(r.status, 0) << name << r.err;
    std::string log;
    EXPECT_TRUE(test::rendersCleanly(out, true, &log)) << name << log;
    EXPECT_TRUE(test::measuredInk(out)) << name;
  }
}

}  // namespace
}  // namespace kurvo

namespace kurvo {
namespace {

// Sets the locale of the whole process for a test's span, as a user's
// environment would (LC_ALL=de_DE.UTF-8), and restores the old one.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) : old_(std::setlocale(LC_ALL, nullptr)) {
    set_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~ScopedLocale() { std::setlocale(LC_ALL, old_.c_str()); }
  bool set() const { return set_; }

 private:
  std::string old_;
  bool set_ = false;
};

// Numbers are written as C's "%g" writes them, whatever the locale: also
// where the locale writes a decimal comma.
TEST(PostScriptNumbers, MatchTheCFormat) {
  const double values[] = {0, 1, 5, 200, 2600, 0.5, 1234567, 0.0001234, 1e-7, 99999.95, 1.0 / 3};
  std::vector<std::string> expected;
  for (double v : values) {
    char line[64];
    std::snprintf(line, sizeof line, "%g %g m", v, -v);
    expected.push_back(line);
  }
  ScopedLocale comma("de_DE.UTF-8");
  ASSERT_TRUE(comma.set()) << "the locale de_DE.UTF-8 is missing (scripts/install-deps makes it)";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%g", 0.5);
  ASSERT_STREQ(probe, "0,5");

  std::vector<std::string> lines;
  PostScriptBackend ps([&](std::string_view l) {
    lines.emplace_back(l);
    return true;
  });
  for (size_t i = 0; i < std::size(values); ++i) {
    lines.clear();
    ps.markNewSubpath();
    ps.emitPathSegment({values[i], -values[i]}, {values[i], values[i]});
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], expected[i]);
  }
  // The state lines too: a width with a fraction.
  SegmentRecord wide;
  wide.start = {1, 1};
  wide.end = {2, 2};
  wide.width = 2.5;
  wide.length = 1.4;
  lines.clear();
  ps.drawSegment(wide);
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  EXPECT_NE(all.find("2.5 w"), std::string::npos) << all;
  EXPECT_EQ(all.find(','), std::string::npos) << all;
}

}  // namespace
}  // namespace kurvo
