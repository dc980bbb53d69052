// The click on the picture: which item drew at a point, and its source line.
#pragma once

#include <cstdint>

#include "screen_backend/screen_backend.h"

namespace kurvo {

struct Hit {
  const DisplayItem* item = nullptr;  // null when nothing drew there
  int line = -1;
};

// The item that drew at device point (x, y) and its source line: the line
// of the call that drew it, or its own line when it was drawn by code in
// main.  An item that carries an axes frame becomes the read-out's axes.
// Reads no script state.
Hit findHit(const ScreenBackend& screen, int32_t x, int32_t y);

// findHit, then the hit item blinks (beginItemBlink, the wait, endBlink);
// the line, -1 when nothing drew there.
int hitTest(const ScreenBackend& screen, int32_t x, int32_t y);

}  // namespace kurvo
