/*
 * Reads the words after the PNG file's name into options and a script path. The script must be the
 * last word, and reaching it is the only way to succeed.
 */
#include "shell/png_arguments.h"

#include <charconv>

namespace kurvo {

namespace {

bool parseSide(const char* first, const char* last, int& side) {
  // The number must fill the whole range: "800px", "+800" and an empty side are all refused.
  auto [end, error] = std::from_chars(first, last, side);
  return error == std::errc() && end == last && side >= kMinImageSide && side <= kMaxImageSide;
}

}  // namespace

bool parseImageSize(const std::string& text, ImageSize& size) {
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const char* first = text.data();
  // Split at the first x, so "8x9x2" fails on its second side, "9x2". The width may already be
  // changed when the height is refused.
  return parseSide(first, first + x, size.width) &&
         parseSide(first + x + 1, first + text.size(), size.height);
}

bool parsePngArguments(int count, char** args, PngOptions& options, std::string& script,
                       std::string& error) {
  for (int i = 0; i < count; ++i) {
    std::string arg = args[i];
    if (arg == "--aliased") {
      options.aliased = true;
    } else if (arg == "--crop") {
      options.crop = true;
    } else if (arg == "--size" && i + 1 < count) {
      if (!parseImageSize(args[++i], options.size)) {
        error = "--size needs WxH, each 2 to 16384";
        return false;
      }
    } else if (i == count - 1 && arg.compare(0, 2, "--") != 0) {
      script = arg;
      return true;
    } else {
      break;
    }
  }
  error = "--png needs OUT.png, optionally --size WxH, --aliased, --crop, and SCRIPT";
  return false;
}

}  // namespace kurvo
