// The click on the picture: which item drew at a point, and its source line.
#pragma once

#include <cstdint>

#include "screen_backend/screen_backend.h"

namespace kurvo {

// The source line of the item that drew at device point (x, y): the line of
// the call that drew it, or its own line when it was drawn by code in main.
// -1 when nothing drew there.  A hit item blinks; an item that carries an
// axes frame becomes the read-out's axes.
int hitTest(const ScreenBackend& screen, int32_t x, int32_t y);

}  // namespace kurvo
