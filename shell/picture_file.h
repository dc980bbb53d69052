// The batch modes that write a script's picture to a file (--eps, --pdf,
// --svg): the run, then the file, with one way of reporting a failure.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "graphics/backend/backend.h"
#include "graphics/view.h"

namespace kurvo {

// Runs SCRIPT, then (also after a script error, whose picture is kept) calls
// `write`, which returns false with a message when the file could not be
// written.  Returns the run's exit status, or 2 after printing the message.
int writePictureOfScript(const std::string& script,
                         const std::function<bool(std::string& message)>& write);

// Draws the displayed picture once through `backend` on the file page
// `page` of `unitsPerPoint` device units to the point, as the EPS file draws
// it (output mode 8), so that every file gets the same pieces.  False when
// the page could not be selected.
bool drawOnFilePage(Backend& backend, const PointBox& page, int unitsPerPoint = kFileUnitsPerPoint);

// Writes `path` (created or replaced) with what `write` puts on the stream,
// as the EPS writer writes its file: an old file stays as it was when that
// fails, and the result is false with the EPS writer's messages.
bool writePictureFile(const std::string& path, const std::function<bool(FILE*)>& write,
                      std::string& message);
// The same for `bytes`.
bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& message);

}  // namespace kurvo
