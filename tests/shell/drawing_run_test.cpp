// `kurvo --run` of scripts that draw: the engine works without a window.
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace {

using kurvo::test::runKurvo;
using kurvo::test::TempDir;

TEST(DrawingRun, ADrawingScriptRunsHeadless) {
  TempDir dir;
  std::string path = dir.write("draw.kvs",
                               "main()\n{\n  double x, y;\n"
                               "  set(16, 0.1); set(15, 0.3, 0.15);\n"
                               "  moveto(1, 1); lineto(5, 1, 5, 5); closepath(); stroke();\n"
                               "  arc(10, 10, 2, 0, 360); fill();\n"
                               "  box(2, 2, 4, 4); clip(); showpage();\n"
                               "  whereis(&x, &y); print(x, y, get(16));\n}\n");
  auto r = runKurvo({"--run", path});
  EXPECT_EQ(r.status, 0) << r.err;
  // get(16) gives back the 0.1 stored by set, and whereis fills x and y through their addresses.
  // The comparison is exact, so the drawing calls may print nothing of their own.
  EXPECT_EQ(r.out, "2 , 2 , 0.1\n");
}

TEST(DrawingRun, AGraphicsErrorIsReportedAtItsPlace) {
  TempDir dir;
  std::string path = dir.write("bad.kvs", "main()\n{\n  moveto(1, 1);\n  set(14, 2);\n}\n");
  auto r = runKurvo({"--run", path});
  EXPECT_EQ(r.status, 1);
  // The failing set is the script's fourth line, after main, the brace and moveto, so the place
  // reads as the path followed by 4. The column after it is left open.
  EXPECT_NE(r.err.find(path + ":4:"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("value out of range"), std::string::npos) << r.err;
}

}  // namespace
