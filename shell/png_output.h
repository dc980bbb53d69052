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

// Runs SCRIPT with an image of `size` selected as the screen, then saves the
// image (also after a script error) to OUT.  Returns the exit status.
// `beforeSave` runs after the run, with the picture still displayed.
int writePngOfScript(const std::string& out, ImageSize size, const std::string& script,
                     const std::function<void()>& beforeSave = {});

}  // namespace kurvo
