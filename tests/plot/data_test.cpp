// Data files, readdata and its data sets, data plots, fits, error bars and symbols.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "graphics/state.h"
#include "plot/axes.h"
#include "plot/data_file.h"
#include "plot/data_plot.h"
#include "plot_fixture.h"
#include "script/errors.h"
#include "script/runner.h"
#include "support/script_runner.h"
#include "text/settings.h"

namespace kurvo {
namespace {

TEST(DataLines, WhichLinesCountAndHowTheyScan) {
  for (const char* line : {"1 2", "  .5", "\t+3", "-4,5"}) EXPECT_TRUE(isDataLine(line)) << line;
  for (const char* line : {"", "   ", "# 1 2", "x 1", "e5"}) EXPECT_FALSE(isDataLine(line)) << line;
  EXPECT_EQ(countTokens("1, 2,3\t4  5"), 5);
  struct Case {
    const char* line;
    std::vector<double> want;
  } cases[] = {
      {"1 2 3", {1, 2, 3}},
      {"1,2,3", {1, 2, 3}},
      {"1\t2\t3", {1, 2, 3}},                  // a tab is 8 blanks
      {"1 abc 3", {1, 1, 3}},                  // a token that is no number repeats the one before
      {"1.5e1x 2 3 4", {15, 2, 3}},            // the rest of a token is passed over; extras ignored
      {"7", {7, 0, 0}},                        // unset cells stay 0
      {"inf -nan 0x10", {INFINITY, NAN, 16}},  // what %lf accepts
  };
  for (const auto& c : cases) {
    double row[3] = {0, 0, 0}, last = 0;
    scanDataLine(c.line, row, 3, last);
    for (int i = 0; i < 3; ++i) {
      if (std::isnan(c.want[i]))
        EXPECT_TRUE(std::isnan(row[i])) << c.line;
      else
        EXPECT_EQ(row[i], c.want[i]) << c.line << " #" << i;
    }
  }
}

using DataFiles = test::PlotTest;

TEST_F(DataFiles, ShapesOfTables) {
  DataTable t = readDataFile(dataFile("one.dat", "heading\n5\n6\n\n7\n"));
  ASSERT_EQ(t.rows, 3);
  ASSERT_EQ(t.cols, 2);
  EXPECT_EQ(std::vector<double>(t.values, t.values + 6), (std::vector<double>{0, 5, 1, 6, 2, 7}));
  std::free(t.values);
  t = readDataFile(dataFile("mixed.dat", "1,2,3\n# a comment\n4 5 6\n"));
  ASSERT_EQ(t.rows, 2);
  ASSERT_EQ(t.cols, 3);
  EXPECT_EQ(t.values[5], 6);
  std::free(t.values);
}

TEST_F(DataFiles, FilesThatCannotBeUsed) {
  std::string wide(2 * 40000, ' ');
  for (size_t i = 0; i < wide.size(); i += 2) wide[i] = '1';
  struct Case {
    std::string path;
    int error;
  } cases[] = {{dir.file("missing.dat"), ERR_FILE_NOT_FOUND},
               {dataFile("empty.dat", "# nothing\n\nx y\n"), ERR_NO_DATA},
               {dataFile("wide.dat", wide + "\n"), ERR_OUT_OF_RESOURCE}};
  for (const auto& c : cases) {
    int error = 0;
    try {
      std::free(readDataFile(c.path).values);
    } catch (const ScriptError& e) {
      error = e.code();
    }
    EXPECT_EQ(error, c.error) << c.path;
  }
}

TEST_F(DataFiles, ReaddataKeepsTheSetUntilAFullReset) {
  updateSettings([](Settings& s) { s.always_load = 0; });
  std::string path = dataFile("d.dat", "1 10\n2 20\n");
  std::string script = "double *d;\nmain()\n{\n  readdata(\"" + path +
                       "\", d);\n  first = d[0];\n}\ndouble first;\n";
  ASSERT_EQ(runSource(script), 0);
  EXPECT_EQ(test::globalValue("first"), 1);
  dataFile("d.dat", "3 30\n4 40\n");
  ASSERT_EQ(runSource(script), 0);  // the data set is reused
  EXPECT_EQ(test::globalValue("first"), 1);
  ASSERT_EQ(runSource(script + "\n"), 0);  // so it is after an edit
  EXPECT_EQ(test::globalValue("first"), 1);
  requestFullReset();
  ASSERT_EQ(runSource(script), 0);
  EXPECT_EQ(test::globalValue("first"), 3);
  // With always_load on every run reads the file.
  updateSettings([](Settings& s) { s.always_load = 1; });
  dataFile("d.dat", "5 50\n");
  ASSERT_EQ(runSource(script), 0);
  EXPECT_EQ(test::globalValue("first"), 5);
}

// A local array that readdata filled shares the data set: the set keeps
// its table when the function returns, for the arrays that share it later.
TEST_F(DataFiles, ALocalArrayLeavesTheDataSetItSharedWhole) {
  for (int alwaysLoad : {0, 1}) {
    updateSettings([&](Settings& s) { s.always_load = alwaysLoad; });
    std::string path = dataFile("s.dat", "1 10\n2 20\n");
    std::string script =
        "double g[1]; char *m; double first, second;\n"
        "load() { double d[1]; readdata(\"" +
        path +
        "\", d); }\n"
        "main()\n{\n  load(); m = malloc(0); load(); m = malloc(8); m[0] = 7;\n"
        "  readdata(\"" +
        path + "\", g);\n  first = g[1]; second = m[0];\n}\n";
    ASSERT_EQ(runSource(script), 0) << alwaysLoad;
    EXPECT_EQ(test::globalValue("first"), 10) << alwaysLoad;
    EXPECT_EQ(test::globalValue("second"), 7) << alwaysLoad;
  }
}

using DataPlots = test::PlotTest;

TEST_F(DataPlots, PlotdataMakesAndDecoratesAFrame) {
  std::string path = dataFile("p.dat", "0.3 1\n7.2 90\n");
  std::string read = "double *p; readdata(\"" + path + "\", p);\n";
  ASSERT_EQ(runMain(read + "plotdata(p);"), 0);
  const AxesPart& a = frame()->axes;
  EXPECT_EQ(a.left, 4);
  EXPECT_EQ(a.right, 16);
  EXPECT_EQ(a.bottom, 5);
  EXPECT_EQ(a.top, 21);
  EXPECT_EQ(a.xhi, 8);
  EXPECT_EQ(a.yhi, 90);
  EXPECT_EQ(itemsOf(ItemClass::TickMarks).size(), 4u);
  EXPECT_LT(a.outerBottom, 5);
  EXPECT_LT(a.outerLeft, 4);
  size_t glyphs = itemsOf(ItemClass::Polygon).size();
  EXPECT_GT(glyphs, 0u);
  // A second plot on the frame keeps the ranges and adds nothing around it.
  ASSERT_EQ(runMain(read + "plotdata(p); plotdata(p, 1, 0);"), 0);
  EXPECT_EQ(frame()->axes.xhi, 8);
  EXPECT_EQ(itemsOf(ItemClass::TickMarks).size(), 4u);
  EXPECT_EQ(itemsOf(ItemClass::Polygon).size(), glyphs);
  EXPECT_EQ(itemsOf(ItemClass::DataPlot).size(), 2u);
  // abox leaves the ranges to plotdata; axes_box fixes them.
  ASSERT_EQ(runMain(read + "abox(10, 8); plotdata(p);"), 0);
  EXPECT_EQ(frame()->axes.xhi, 8);
  ASSERT_EQ(runMain(read + "axes_box(10, 8, 0, 0, 20, 200); plotdata(p);"), 0);
  EXPECT_EQ(frame()->axes.xhi, 20);
}

// A NaN row is a gap in the plot, whether the range is chosen or fixed.
TEST_F(DataPlots, NaNRowsAreGapsForTheAutomaticRange) {
  std::string path = dataFile("n.dat", "0.3 1\n1 nan\n2 nan\n7.2 90\n8 50\n");
  ASSERT_EQ(runMain("double *p; readdata(\"" + path + "\", p); plotdata(p);"), 0);
  const AxesPart& a = frame()->axes;
  EXPECT_EQ(a.xhi, 8);
  EXPECT_EQ(a.ylo, 0);
  EXPECT_EQ(a.yhi, 90);
  auto* plot = static_cast<DataPlotItem*>(itemsOf(ItemClass::DataPlot).at(0));
  EXPECT_EQ(plot->inside, (std::vector<uint8_t>{1, 0, 0, 1, 1}));
}

// Error bars on a frame 2..12 by 3..13: on a logarithmic axis the part of a
// bar at or below 0 runs down to the frame without a cap there; with
// axesclip on, bars and caps are cut at the frame.
TEST_F(DataPlots, ErrorBarsStayOnTheirAxes) {
  const struct {
    const char* setup;  // the frame and the errorbars call
    const char* row;
    std::vector<std::array<double, 4>> lines;  // x0 y0 x1 y1
  } cases[] = {
      // 1..100 on y: the bar from -3 to 7 starts at the bottom edge.
      {"set(AXESTYPE, LOGY); axes_box(10, 10, 0, 1, 10, 100, 2, 3);\n"
       "errorbars(YVALS, b, 0, 1, 2);",
       "1 2 5",
       {{3, 3, 3, 3 + 5 * std::log10(7.0)},
        {3 - 0.175, 3 + 5 * std::log10(7.0), 3 + 0.175, 3 + 5 * std::log10(7.0)}}},
      // An end exactly at 0 is not an error.
      {"set(AXESTYPE, LOGY); axes_box(10, 10, 0, 1, 10, 100, 2, 3);\n"
       "errorbars(YVALS, b, 0, 1, 2);",
       "1 2 2",
       {{3, 3, 3, 3 + 5 * std::log10(4.0)},
        {3 - 0.175, 3 + 5 * std::log10(4.0), 3 + 0.175, 3 + 5 * std::log10(4.0)}}},
      // Wholly at or below 0: nothing.
      {"set(AXESTYPE, LOGY); axes_box(10, 10, 0, 1, 10, 100, 2, 3);\n"
       "errorbars(YVALS, b, 0, 1, 2);",
       "1 -5 1",
       {}},
      // Along a logarithmic x axis the same, towards the left edge.
      {"set(AXESTYPE, LOGX); axes_box(10, 10, 1, 0, 100, 10, 2, 3);\n"
       "errorbars(XVALS, b, 0, 1, 2);",
       "10 5 20",
       {{2, 8, 2 + 5 * std::log10(30.0), 8},
        {2 + 5 * std::log10(30.0), 8 - 0.175, 2 + 5 * std::log10(30.0), 8 + 0.175}}},
      // axesclip: the bar 6..12 is cut at the top, its top cap dropped.
      {"set(AXESCLIP, 1); axes_box(10, 10, 0, 0, 10, 10, 2, 3);\n"
       "errorbars(YVALS, b, 0, 1, 2);",
       "5 9 3",
       {{7, 9, 7, 13}, {7 - 0.175, 9, 7 + 0.175, 9}}},
      // A bar beside the frame is dropped whole; a cap at the edge is cut.
      {"set(AXESCLIP, 1); axes_box(10, 10, 0, 0, 10, 10, 2, 3);\n"
       "errorbars(YVALS, b, 0, 1, 2);",
       "11 5 1",
       {}},
      {"set(AXESCLIP, 1); axes_box(10, 10, 0, 0, 10, 10, 2, 3);\n"
       "errorbars(YVALS, b, 0, 1, 2);",
       "10 5 1",
       {{12, 7, 12, 9}, {11.825, 7, 12, 7}, {11.825, 9, 12, 9}}},
  };
  for (const auto& c : cases) {
    std::string path = dataFile("b.dat", std::string(c.row) + "\n");
    std::string body = std::string("double *b; readdata(\"") + path + "\", b);\n" + c.setup;
    ASSERT_EQ(runMain(body), 0) << body;
    auto lines = itemsOf(ItemClass::Line);
    ASSERT_EQ(lines.size(), c.lines.size()) << body;
    for (size_t i = 0; i < lines.size(); ++i) {
      const auto& want = c.lines[i];
      EXPECT_NEAR(lines[i]->p0.x, want[0], 1e-9) << body << " line " << i;
      EXPECT_NEAR(lines[i]->p0.y, want[1], 1e-9) << body << " line " << i;
      EXPECT_NEAR(lines[i]->p1.x, want[2], 1e-9) << body << " line " << i;
      EXPECT_NEAR(lines[i]->p1.y, want[3], 1e-9) << body << " line " << i;
    }
  }
}

TEST_F(DataPlots, RangesBreakTheLineAndAxesCheckEveryRow) {
  std::string path = dataFile("r.dat", "1 1\n2 2\n6 3\n3 4\n4 5\n");
  std::string read = "double *r; readdata(\"" + path + "\", r);\n";
  ASSERT_EQ(runMain(read + "axes_box(10, 10, 0, 0, 10, 10); set(XRANGE, 0, 5); drawdata(r);"), 0);
  auto* plot = static_cast<DataPlotItem*>(itemsOf(ItemClass::DataPlot).at(0));
  EXPECT_EQ(plot->inside, (std::vector<uint8_t>{1, 1, 0, 1, 1}));
  // Segments 1-2 and 4-5 are drawn, the ones touching the point outside not.
  EXPECT_EQ(segments().size(), 4u + 2u);
  EXPECT_EQ(runMain(read + "set(AXESTYPE, LOGX); axes_box(10, 10, 1, 1, 10, 10);\n"
                           "set(XRANGE, 2, 5); r[0] = 0; drawdata(r);"),
            ERR_ZERO_DATA);
  EXPECT_EQ(runMain(read + "drawdata(r);"), ERR_NO_CURRENT_AXES);
  EXPECT_EQ(runMain(read + "abox(5, 5); drawdata(r, 0, 2);"), ERR_OUT_OF_RANGE);
  EXPECT_EQ(runMain("double x; abox(5, 5); drawdata(x);"), ERR_TYPE_MISMATCH);
}

TEST_F(DataPlots, FitlineOnKnownLines) {
  std::string path = dataFile("f.dat", "0 1\n1 3\n");
  auto run = [&](const std::string& body) {
    return runSource("double *f; double a[1], b[1], ia, sb;\nmain()\n{\nreaddata(\"" + path +
                     "\", f);\n" + body + "\n}\n");
  };
  ASSERT_EQ(run("axes_box(10, 10, 0, 0, 1, 5); fitline(f, 0, 1, a, b); ia = a[0]; sb = b[0];"), 0);
  EXPECT_DOUBLE_EQ(test::globalValue("ia"), 1);
  EXPECT_DOUBLE_EQ(test::globalValue("sb"), 2);
  EXPECT_EQ(itemsOf(ItemClass::Line).size(), 1u);
  // One x value: no line, non-finite results.
  ASSERT_EQ(run("f[2] = 0; axes_box(10, 10, 0, 0, 1, 5); fitline(f, 0, 1, a, b); sb = b[0];"), 0);
  EXPECT_FALSE(std::isfinite(test::globalValue("sb")));
  EXPECT_TRUE(itemsOf(ItemClass::Line).empty());
  EXPECT_EQ(run("int i[1]; abox(5, 5); fitline(f, 0, 1, i, b);"), ERR_PARAMETER);
}

TEST_F(DataPlots, ErrorBarsAndSymbols) {
  std::string path = dataFile("e.dat", "1 2 0.5\n");
  ASSERT_EQ(runMain("double *e; readdata(\"" + path +
                    "\", e);\n"
                    "axes_box(10, 10, 0, 0, 10, 10, 0, 0); errorbars(YVALS, e, 0, 1, 2);"),
            0);
  auto lines = itemsOf(ItemClass::Line);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_DOUBLE_EQ(lines[0]->p0.y, 1.5);
  EXPECT_DOUBLE_EQ(lines[0]->p1.y, 2.5);
  EXPECT_DOUBLE_EQ(lines[1]->p1.x - lines[1]->p0.x, 0.35);
  EXPECT_EQ(runMain("double *e; readdata(\"" + path +
                    "\", e); abox(5, 5);\n"
                    "errorbars(2, e, 0, 1, 2);"),
            ERR_OUT_OF_RANGE);
  ASSERT_EQ(runMain("symbol(3, 4, 15);"), 0);
  EXPECT_TRUE(itemsOf(ItemClass::Polygon).empty());
  EXPECT_EQ(currentState.currentPoint.x, 3);
  EXPECT_EQ(runMain("symbol(2);"), ERR_NO_CURRENT_POINT);
  ASSERT_EQ(runMain("symbol(3, 4, TRIANGLE);"), 0);
  auto symbols = itemsOf(ItemClass::Polygon);
  ASSERT_EQ(symbols.size(), 1u);
  auto* triangle = static_cast<PolygonItem*>(symbols[0]);
  EXPECT_TRUE(triangle->filled);
  // The apex points up the page.
  double top = -1e9;
  for (const LineItem& e : triangle->edges) top = std::max({top, e.p0.y, e.p1.y});
  EXPECT_GT(top, 4.1);
}

}  // namespace
}  // namespace kurvo
