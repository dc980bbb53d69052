// Calls from the engine up into the plotting library, which fills them in at
// start-up; until then they are null and the engine does without.
#pragma once

namespace kurvo {

class AxesFrameItem;
class PolygonItem;

struct GraphicsHooks {
  // The plot symbol `code` at (x, y), in user coordinates, placed by the
  // text matrix; null when it cannot be made.  Arrowheads are symbol 14.
  PolygonItem* (*makeSymbol)(int code, double x, double y) = nullptr;
  // An axes frame has drawn its box.
  void (*axesDrawn)(const AxesFrameItem& frame) = nullptr;
};

extern GraphicsHooks graphicsHooks;

}  // namespace kurvo
