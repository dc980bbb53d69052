// The arguments of kurvo --png: the image's size and how the picture
// becomes an image.
#pragma once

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

}  // namespace kurvo
