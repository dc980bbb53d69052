/*
 * Writes the displayed picture as an SVG document. The bounding box sets the page size in the
 * header, the back end then draws through a callback that writes to the same open file, and the
 * closing tag comes last. A failed step doesn't stop the later ones, but the document as a whole
 * reports failure.
 */
#include "shell/svg_output.h"

#include <cstdio>

#include "graphics/backend/svg_backend.h"
#include "plotwindow/picture_box.h"
#include "shell/batch.h"
#include "shell/picture_file.h"

namespace kurvo {

namespace {

// The length of the UTF-8 sequence at `at`, or 0 when it is not one.
size_t utf8Length(const std::string& text, size_t at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  // C0 and C1 could only start overlong forms, and F5 upwards lies beyond U+10FFFF, so none of
  // them counts as a lead byte.
  size_t length = lead < 0x80                   ? 1
                  : lead >= 0xC2 && lead < 0xE0 ? 2
                  : lead >= 0xE0 && lead < 0xF0 ? 3
                  : lead >= 0xF0 && lead < 0xF5 ? 4
                                                : 0;
  // Checked before the loop, so a sequence cut off by the end of the text gives 0 without a read
  // past it.
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = at + 1; i < at + length; ++i)
    if ((byte(i) & 0xC0) != 0x80) return 0;
  return length;
}

// Size and viewBox share the same numbers, so one user unit is one point.
std::string header(const PointBox& page, const std::string& title) {
  std::string width = std::to_string(page.right - page.left);
  std::string height = std::to_string(page.top - page.bottom);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
         "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
         "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
         width + "pt\" height=\"" + height + "pt\" viewBox=\"0 0 " + width + " " + height +
         "\" stroke-miterlimit=\"10\">\n<title>" + xmlText(title) + "</title>\n<desc>" +
         kVersionText + "</desc>\n";
}

}  // namespace

std::string xmlText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    size_t length = utf8Length(text, i);
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (length == 0 || (length == 1 && static_cast<unsigned char>(c) < 0x20)) {
      out += '?';
    } else {
      out.append(text, i, length);
    }
    // A bad byte is stepped over alone, which keeps the text after it: C3 followed by "A" gives
    // "?A".
    i += length == 0 ? 1 : length;
  }
  return out;
}

bool writeSvgFile(const std::string& path, const std::string& title, std::string& message) {
  PointBox page = pictureBoundingBox();
  auto document = [&](FILE* out) {
    auto write = [out](std::string_view text) {
      return std::fwrite(text.data(), 1, text.size(), out) == text.size();
    };
    bool written = write(header(page, title));
    SvgBackend svg(write, double(page.top - page.bottom) * kFileUnitsPerPoint);
    // The call stands left of && so that it runs even when the header failed; the other order
    // would skip it.
    written = drawOnFilePage(svg, page) && written;
    written = svg.finish() && written;
    return write("</svg>\n") && written;
  };
  return writePictureFile(path, document, message);
}

int writeSvgOfScript(const std::string& out, const std::string& script) {
  return writePictureOfScript(
      script, [&](std::string& message) { return writeSvgFile(out, script, message); });
}

}  // namespace kurvo
