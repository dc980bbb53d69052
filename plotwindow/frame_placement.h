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

}  // namespace kurvo
