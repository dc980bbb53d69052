// The box of the displayed picture on the EPS file's sheet, as the EPS file
// declares it ("%%BoundingBox:"); the page of PDF and SVG files.
#pragma once

#include "graphics/backend/postscript_backend.h"
#include "graphics/view.h"

namespace kurvo {

// The box declared for ink at the written coordinates `box` reaching
// `reach` device units beyond them: 20 pt of margin, held to the sheet;
// empty when nothing was written or it lies off the sheet.
PointBox sheetBoundingBox(const PsBoundingBox& box, double reach);

// The box of the displayed picture as the EPS file declares it (drawn once
// through a PostScript back end that only measures).
PointBox pictureBoundingBox();

}  // namespace kurvo
