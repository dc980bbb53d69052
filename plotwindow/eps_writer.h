// The EPS file writer: draws the displayed picture once more through the
// PostScript back end and frames the page body with the header, prolog,
// setup and trailer of an Encapsulated PostScript file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace kurvo {

enum EpsStatus : uint8_t {
  EPS_WRITTEN = 0,
  EPS_SCRIPT_RUNNING = 251,  // "script is running"
  EPS_DECLINED = 252,        // "File not writen"
  EPS_CANNOT_OPEN = 253,     // "unable to open file " + path
  EPS_WRITE_FAILED = 254,
  EPS_OUT_OF_MEMORY = 255,
};

// Writes the picture to `path`; `title` goes into "%%Title: ".  When the file
// exists, `askOverwrite` decides whether the confirmation question is asked
// (the program asks; batch runs replace the file).
uint8_t writeEpsFile(const std::string& path, const std::string& title, std::string& message,
                     bool askOverwrite = true);

// Writes `path` with what `write` puts on the stream, beside the old file
// until it is complete, so that a failure leaves the old file as it was:
// EPS_WRITTEN, else EPS_CANNOT_OPEN or EPS_WRITE_FAILED with their messages.
// Every picture file is written so.
uint8_t writePictureStream(const std::string& path, const std::function<bool(FILE*)>& write,
                           std::string& message);

// The "%%CreationDate: " text: local time, or UTC of SOURCE_DATE_EPOCH when
// that is set; "Www Mmm dd hh:mm:ss yyyy" and a line feed.
std::string epsCreationDate();

}  // namespace kurvo
