// kurvo --png: a script's picture drawn through the screen back end onto an
// image, saved as PNG.
#pragma once

#include <functional>
#include <string>

namespace kurvo {

struct ImageSize {
  int width = 800, height = 1040;  // the page's proportion
};

// Reads "WxH"; false unless both are whole numbers from kMinImageSide to
// kMaxImageSide.
inline constexpr int kMinImageSide = 2;
inline constexpr int kMaxImageSide = 16384;
bool parseImageSize(const std::string& text, ImageSize& size);

// How the picture becomes an image.  An image of another shape than the
// page's shows the whole page, centred, at equal scales.
struct PngOptions {
  ImageSize size;
  // The screen's exact pixels, as the plot window shows them, instead of
  // smooth (antialiased) edges.
  bool aliased = false;
  // Only the picture's bounding box, at the scale that `size` gives the page.
  bool crop = false;
  // The hit grid kept as the plot window keeps it for clicks (a file needs none).
  bool hitGrid = false;
};

// Reads the arguments after OUT.png: the options --size WxH, --aliased and
// --crop in any order, then SCRIPT.  False with a message for anything else.
bool parsePngArguments(int count, char** args, PngOptions& options, std::string& script,
                       std::string& error);

// Runs SCRIPT with an image of `options.size` selected as the screen, then
// saves the picture (also after a script error) to OUT.  Returns the exit
// status.  `beforeSave` runs after the run, with the picture drawn and still
// displayed.
int writePngOfScript(const std::string& out, const PngOptions& options, const std::string& script,
                     const std::function<void()>& beforeSave = {});

}  // namespace kurvo
