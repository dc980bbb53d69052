/*
 * Runs rsvg-convert and xmllint through the shell and judges their results. renderSvg writes a PNG
 * into a temporary directory and copies it into a GreyPage. compareInk walks two such pages of
 * equal size, using the lightest and darkest grey around each pixel to forgive edges shifted by
 * one.
 */
#include "support/vector_pictures.h"

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/run_program.h"

namespace kurvo::test {

namespace {

constexpr int kInk = 224;
// Largest spread of greys around a pixel at which its surroundings still count as even.
constexpr int kEven = 8;
constexpr int kGreyTolerance = 16;

// Appends to `output`; the result is the wait status, 0 for a command that exited with 0.
int run(const std::string& command, std::string& output) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  return pclose(pipe);
}

// The lightest and darkest grey around (x, y), the pixel itself included.
std::pair<int, int> around(const GreyPage& p, int x, int y) {
  int low = 255, high = 0;
  for (int v = std::max(y - 1, 0); v <= std::min(y + 1, p.height - 1); ++v)
    for (int u = std::max(x - 1, 0); u <= std::min(x + 1, p.width - 1); ++u) {
      int g = p.at(u, v);
      low = std::min(low, g);
      high = std::max(high, g);
    }
  return {low, high};
}

}  // namespace

GreyPage renderSvg(const std::string& svg, int dpi) {
  TempDir dir;
  std::string png = dir.file("page.png"), output;
  std::string resolution = std::to_string(dpi);
  if (run("rsvg-convert -d " + resolution + " -p " + resolution + " -b white -o '" + png + "' '" +
              svg + "'",
          output) != 0)
    return {};
  QImage image(QString::fromStdString(png));
  if (image.isNull()) return {};
  image = image.convertToFormat(QImage::Format_Grayscale8);
  GreyPage page;
  page.width = image.width();
  page.height = image.height();
  page.pixels.resize(size_t(page.width) * page.height);
  // QImage pads its scan lines to 4 bytes: a picture 10 wide has lines of 12, so rows are copied
  // singly.
  for (int row = 0; row < page.height; ++row)
    std::memcpy(&page.pixels[size_t(row) * page.width], image.constScanLine(row), page.width);
  return page;
}

InkDifference compareInk(const GreyPage& a, const GreyPage& b) {
  InkDifference d;
  d.sameSize = a.width == b.width && a.height == b.height && a.width > 0;
  if (!d.sameSize) return d;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      auto [aLow, aHigh] = around(a, x, y);
      auto [bLow, bHigh] = around(b, x, y);
      // A 200 in `a` is missing when `b` has 224 or more all around; one 223 there is enough.
      if ((a.at(x, y) < kInk && bLow >= kInk) || (b.at(x, y) < kInk && aLow >= kInk)) ++d.missing;
      if (aHigh - aLow <= kEven && bHigh - bLow <= kEven &&
          std::abs(a.at(x, y) - b.at(x, y)) > kGreyTolerance)
        ++d.wrongGrey;
    }
  return d;
}

bool validXml(const std::string& file, std::string& log) {
  // As run appends, `log` must come in empty for a valid file to pass.
  return run("xmllint --noout --nonet --valid '" + file + "'", log) == 0 && log.empty();
}

}  // namespace kurvo::test
