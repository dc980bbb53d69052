// Drawing the displayed picture once more for a file (EPS, PDF, SVG): on
// the file's device and back end, as the EPS file draws it, with the
// screen's view kept as it was.
#pragma once

#include <functional>

#include "graphics/backend/backend.h"
#include "graphics/backend/postscript_backend.h"
#include "graphics/view.h"

namespace kurvo {

// Draws the displayed list through `backend` after `selectFileDevice` has
// selected the file's device, in the output mode of PostScript files, so
// that every file gets the same pieces.  The screen's mapping and hit grid
// are kept as they are, not selected anew: the window's view and hit tests
// are the same after an export, and the screen is drawn completely next
// time.
void drawForExport(Backend& backend, const std::function<void()>& selectFileDevice);

// The box "%%BoundingBox:" declares for ink at the written coordinates
// `box` reaching `reach` device units beyond them: 20 pt of margin, held to
// the sheet; empty when nothing was written or it lies off the sheet.
PointBox sheetBoundingBox(const PsBoundingBox& box, double reach);

// The box of the displayed picture as the EPS file declares it (drawn once
// through a PostScript back end that only measures).
PointBox pictureBoundingBox();

}  // namespace kurvo
