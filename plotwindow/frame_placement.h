// Where the two frames stand: their positions and sizes kept in the settings
// (so that the configuration file keeps them), and how one frame follows the
// other when it is minimised or restored.
#pragma once

#include <optional>

#include "platform/window_services.h"

namespace kurvo {

struct FramePlacement {
  int x = 0, y = 0, width = 0, height = 0;
};

enum class FrameWindow { EDITOR, PLOT };

// Stores each value that differs from its setting (edit_* or plot_*) and
// marks the settings changed; a minimised or maximised frame stores nothing.
// True when something was stored.
bool storeFramePlacement(FrameWindow frame, FramePlacement placement, FrameState state);

// The state the other frame takes when one frame changes to `changed`:
// minimising minimises it and restoring restores it, each unless it is in
// that state already; maximising leaves it alone.
std::optional<FrameState> followingFrameState(FrameState changed, FrameState other);

// Where the plot frame `plot` stands beside the editor's frame `editor` on
// the screen's area `screen`: on its right, else on its left, where the
// screen has room for it; else as far right as the screen allows.  Kept on
// the screen vertically, level with the editor where it can be.
FramePlacement besideEditor(FramePlacement plot, FramePlacement editor, FramePlacement screen);

// The plot frame's place from the settings; a stored place that is the
// editor's own (both 0,0 without a configuration file) is beside the editor
// frame instead, when it is known to stand at `editor`.
FramePlacement plotFramePlacement(std::optional<FramePlacement> editor, FramePlacement screen);

}  // namespace kurvo
