/*
 * Holds a table of small drawing scripts with page points that must or must not carry ink, and
 * wraps a script body into a complete program. The macros are string literals that the compiler
 * joins with their neighbours in the table. The two wrappers differ only in where the option
 * constants come from.
 */
#include "support/picture_cases.h"

#include "support/constants_prelude.h"

namespace kurvo::test {

namespace {

// A 6 cm square of 1 cm lines; (4, 4) is the closing vertex, (10, 10) one
// of the others.
#define SQUARE "moveto(4, 4); lineto(10, 4); lineto(10, 10); lineto(4, 10); closepath(); stroke();"
// A clip taken and given back again.
#define CLIP_TAKEN_BACK "gsave(); arc(10, 13, 3, 0, 360); clip(); newpath(); grestore();"

}  // namespace

// The table is built on the first call and lives until the program ends, so references to its
// cases stay valid. Probes lie close to the edge they test: the circle of radius 4 around (10, 16)
// with line width 0.2 reaches x = 14.1, so (14, 16) is inked. (14.5, 16) would be inked only if
// the later width of 1.5 were applied to it, reaching 14.75.
const std::vector<PictureCase>& pictureCases() {
  // The join probes lie on the diagonal through the corner (4, 4) at line width 1. A mitre reaches
  // 3.5, a round join about 3.65 and a bevel 3.75, hence 3.6 inked only for the mitre. Dashes of 1
  // from x = 2 cover 4 to 5; round caps of radius 0.2 stretch that to 3.8 to 5.2, so 3.88 and 5.12
  // are inked and 5.5 is not.
  static const std::vector<PictureCase> cases = {
      {"closed circle drawn last",
       "set(LINEWIDTH, 0.2); arc(10, 16, 4, 0, 360); closepath(); stroke();",
       {{14, 16, true}, {6, 16, true}, {10, 20, true}, {10, 16, false}}},
      {"closed circle before a wide stroke",
       "set(LINEWIDTH, 0.2); arc(10, 16, 4, 0, 360); closepath(); stroke();"
       " set(LINECOLOUR, GREEN); set(LINEWIDTH, 1.5); moveto(2, 2); lineto(4, 2); stroke();",
       {{14, 16, true}, {14.5, 16, false}, {3, 2, true}}},
      {"closed curveto shape",
       "set(LINEWIDTH, 0.2); moveto(4, 4); curveto(4, 8, 8, 8, 8, 4); closepath(); stroke();",
       {{6, 7, true}, {6, 4, true}, {6, 5.5, false}}},
      {"a line wider than the page",
       "set(LINEWIDTH, 1e308); moveto(1, 1); lineto(5, 5); stroke();",
       {{3, 3, true}, {1, 4, true}, {9, 0.5, true}, {0.5, 0.5, false}, {8, 8, false}}},
      {"stroke after a clip was taken back",
       CLIP_TAKEN_BACK " set(LINEWIDTH, 0.4); moveto(2, 2); lineto(18, 2); stroke();",
       {{10, 2, true}, {3, 2, true}}},
      {"newpath and stroke after a clip was taken back",
       CLIP_TAKEN_BACK " newpath(); set(LINEWIDTH, 0.4); moveto(2, 2); lineto(18, 2); stroke();",
       {{10, 2, true}, {3, 2, true}}},
      {"fill after a clip was taken back",
       CLIP_TAKEN_BACK " box(2, 1.5, 18, 2.5); fill();",
       {{10, 2, true}, {3, 2, true}, {10, 3, false}}},
      {"stroke after reset took the clip back",
       "box(1, 1, 5, 5); clip(); newpath(); reset(); set(LINEWIDTH, 0.4); moveto(10, 10);"
       " lineto(15, 15); stroke();",
       {{12.5, 12.5, true}, {3, 3, false}}},
      {"fill after newpath in a restored clip",
       "box(1, 1, 12, 12); clip(); newpath(); gsave(); box(2, 2, 3, 3); clip(); newpath();"
       " grestore(); newpath(); box(0, 0, 20, 26); fill();",
       {{8, 8, true}, {2.5, 2.5, true}, {15, 15, false}, {0.5, 0.5, false}}},
      {"mitre joins at the closing vertex as elsewhere",
       "set(LINEWIDTH, 1); " SQUARE,
       {{3.6, 3.6, true}, {10.4, 10.4, true}}},
      {"round joins at the closing vertex as elsewhere",
       "set(LINEWIDTH, 1); set(LINEJOIN, ROUNDJOIN); " SQUARE,
       {{3.75, 3.75, true}, {10.25, 10.25, true}, {3.6, 3.6, false}, {10.4, 10.4, false}}},
      {"bevel joins at the closing vertex as elsewhere",
       "set(LINEWIDTH, 1); set(LINEJOIN, BEVELJOIN); " SQUARE,
       {{3.85, 3.85, true}, {10.15, 10.15, true}, {3.7, 3.7, false}, {10.3, 10.3, false}}},
      {"dash caps after a later linecap",
       "set(LINEWIDTH, 0.4); set(LINECAP, ROUNDCAP); set(LINESTYLE, 1, 1);"
       " moveto(2, 5); lineto(10, 5); stroke(); set(LINECAP, BUTTCAP);",
       {{4.5, 5, true}, {5.12, 5, true}, {3.88, 5, true}, {5.5, 5, false}}},
      {"even-odd clip after a later fillrule",
       "set(FILLRULE, EVENODD); box(2, 2, 8, 8); box(4, 4, 6, 6); clip(); newpath();"
       " set(FILLRULE, NONZWIND); box(0, 0, 10, 10); fill();",
       {{3, 3, true}, {5, 5, false}, {9, 9, false}}},
  };
  return cases;
}

std::string scriptIncludingConstants(const PictureCase& c) {
  return std::string("#include <kurvo.h>\nmain() { ") + c.body + " }\n";
}

std::string scriptDeclaringConstants(const PictureCase& c) {
  return constantsPrelude() + "\nmain() { " + c.body + " }\n";
}

}  // namespace kurvo::test
