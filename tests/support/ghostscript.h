// Ghostscript as the test suite's PostScript interpreter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kurvo::test {

struct InkBox {
  double left, bottom, right, top;  // points
};

// The box of what Ghostscript paints (its bbox device); none when nothing
// is painted or Ghostscript fails.
std::optional<InkBox> measuredInk(const std::string& eps);

// Whether Ghostscript interprets the file without an error; `crop` uses
// the declared bounding box as the page (-dEPSCrop).
bool rendersCleanly(const std::string& eps, bool crop, std::string* log = nullptr);

// How many objects the file leaves on Ghostscript's operand stack; none
// when Ghostscript fails.
std::optional<int> operandsLeft(const std::string& eps);

// The whole page (an EPS or PDF file's) rendered in grey at `dpi`; pixel (x, y) counts from the
// page's lower-left corner, in points at 72 dpi.
struct GreyPage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // rows from the top
  uint8_t at(int x, int y) const { return pixels[size_t(height - 1 - y) * width + x]; }
};
// How a file is rendered: cropped to its declared box (EPS), antialiased.
struct Rendering {
  bool crop = false;
  bool antialias = false;
};
GreyPage renderPage(const std::string& eps, int dpi = 72, Rendering how = {});

}  // namespace kurvo::test
