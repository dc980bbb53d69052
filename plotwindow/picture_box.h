// The box of the displayed picture on the EPS file's sheet, as the EPS file
// declares it ("%%BoundingBox:"); the page of PDF and SVG files.
#pragma once

#include "graphics/backend/postscript_backend.h"
#include "graphics/view.h"

namespace kurvo {

// The box of an empty picture: one point at the page's origin, which the
// usual tools accept where they refuse a box of no size.
inline constexpr PointBox kEmptyPictureBox{21, 21, 22, 22};

// The box declared for the ink `ink` (device units): 20 pt of margin, held
// to the sheet; the empty picture's box when there is no ink on the sheet.
PointBox sheetBoundingBox(const PsBoundingBox& ink);

// The box of the displayed picture as the EPS file declares it (drawn once
// through a PostScript back end that only measures).
PointBox pictureBoundingBox();

}  // namespace kurvo
