// kurvo --svg: a script's picture drawn once through the SVG back end on a
// page whose box is the EPS file's bounding box.
#pragma once

#include <string>

namespace kurvo {

// Writes the displayed picture to `path` as an SVG 1.1 document, `title` as
// its title; false with a message when the file could not be written.
bool writeSvgFile(const std::string& path, const std::string& title, std::string& message);

// `text` as XML character data: markup characters escaped, bytes that are
// not UTF-8 (or are control characters) as "?".
std::string xmlText(const std::string& text);

// Runs SCRIPT and writes its picture to OUT; the exit status.
int writeSvgOfScript(const std::string& out, const std::string& script);

}  // namespace kurvo
