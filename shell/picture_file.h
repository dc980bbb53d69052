// The batch modes that write a script's picture to a file (--eps, --pdf,
// --svg): the run, then the file, with one way of reporting a failure.
#pragma once

#include <functional>
#include <string>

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

// Writes `bytes` to `path` (created or replaced); false with the EPS
// writer's messages when that fails.
bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& message);

}  // namespace kurvo
