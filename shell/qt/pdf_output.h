// kurvo --pdf: a script's picture drawn once through the screen back end on
// a PDF page whose box is the EPS file's bounding box.
#pragma once

#include <string>

namespace kurvo {

// Writes the displayed picture to `path` as PDF, `title` as its title;
// false with a message when the file could not be written.
bool writePdfFile(const std::string& path, const std::string& title, std::string& message);

// The PDF file's "/CreationDate (D:...)" value replaced in place by the time
// of SOURCE_DATE_EPOCH (UTC) in a form of the same length, so that the
// cross-reference offsets stay valid; nothing changes when the variable is
// not set or the date is not found.
void setPdfCreationDate(std::string& pdf);

// Runs SCRIPT and writes its picture to OUT; the exit status.
int writePdfOfScript(const std::string& out, const std::string& script);

}  // namespace kurvo
