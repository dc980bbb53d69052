// SVG files rendered by a real SVG renderer (rsvg-convert), and the ink of
// two renderings compared.
#pragma once

#include <string>

#include "support/ghostscript.h"

namespace kurvo::test {

// The SVG file rendered in grey at `dpi` on white (rsvg-convert of
// librsvg2-bin); an empty page when that fails.
GreyPage renderSvg(const std::string& svg, int dpi = 72);

// Where two antialiased renderings of one picture differ, allowing one
// pixel of antialiasing at edges: `missing` counts ink (darker than 224)
// with no ink within a pixel of it in the other picture, `wrongGrey` the
// pixels inside areas that are even in both whose greys differ by more than
// 16.
struct InkDifference {
  bool sameSize = false;
  int missing = 0;
  int wrongGrey = 0;
  bool none() const { return sameSize && missing == 0 && wrongGrey == 0; }
};
InkDifference compareInk(const GreyPage& a, const GreyPage& b);

// Whether xmllint validates the file against its document type with the
// catalogue's local copy (package w3c-sgml-lib); the messages in `log`.
bool validXml(const std::string& file, std::string& log);

}  // namespace kurvo::test
