/*
 * Keeps the places of the editor and plot frames in the settings and works out where and in which
 * state one frame follows the other. storeFramePlacement writes a normal frame's place, and
 * plotFramePlacement reads the plot's back, passing it through besideEditor when it coincides with
 * the editor's stored position. Only the storing changes shared state; the rest compute a result
 * from settings and arguments.
 */
#include "plotwindow/frame_placement.h"

#include <algorithm>

#include "text/settings.h"

namespace kurvo {

bool storeFramePlacement(FrameWindow frame, FramePlacement placement, FrameState state) {
  if (state != FrameState::NORMAL) return false;
  using Field = int16_t Settings::*;
  bool editor = frame == FrameWindow::EDITOR;
  const Field fields[] = {
      editor ? &Settings::edit_x_pos : &Settings::plot_x_pos,
      editor ? &Settings::edit_y_pos : &Settings::plot_y_pos,
      editor ? &Settings::edit_width : &Settings::plot_width,
      editor ? &Settings::edit_height : &Settings::plot_height,
  };
  const int values[] = {placement.x, placement.y, placement.width, placement.height};
  bool stored = false;
  updateSettings([&](Settings& s) {
    for (int i = 0; i < 4; ++i) {
      // The comparison uses the narrowed value, as the field holds it, so storing the same
      // placement again counts as no change and leaves settingsUnchanged alone.
      if (s.*fields[i] == int16_t(values[i])) continue;
      s.*fields[i] = int16_t(values[i]);
      stored = true;
    }
  });
  if (stored) settingsUnchanged = false;
  return stored;
}

FramePlacement besideEditor(FramePlacement plot, FramePlacement editor, FramePlacement screen) {
  // With a screen 1280 wide at 0, an editor at 0 of width 800 and a plot of width 600, the right
  // side needs 1400 and the left would start at -600. The plot then goes to 1280 - 600 = 680,
  // overlapping the editor by 120.
  int screenRight = screen.x + screen.width, screenBottom = screen.y + screen.height;
  if (editor.x + editor.width + plot.width <= screenRight)
    plot.x = editor.x + editor.width;
  else if (editor.x - plot.width >= screen.x)
    plot.x = editor.x - plot.width;
  else
    plot.x = std::max(screen.x, screenRight - plot.width);
  // The maximum is taken last, so a plot taller than the screen keeps its top edge visible and
  // runs off the bottom.
  plot.y = std::max(screen.y, std::min(editor.y, screenBottom - plot.height));
  return plot;
}

FramePlacement plotFramePlacement(std::optional<FramePlacement> editor, FramePlacement screen) {
  FramePlacement plot{settingValue(&Settings::plot_x_pos), settingValue(&Settings::plot_y_pos),
                      settingValue(&Settings::plot_width), settingValue(&Settings::plot_height)};
  bool overEditor = plot.x == settingValue(&Settings::edit_x_pos) &&
                    plot.y == settingValue(&Settings::edit_y_pos);
  return editor && overEditor ? besideEditor(plot, *editor, screen) : plot;
}

std::optional<FrameState> followingFrameState(FrameState changed, FrameState other) {
  if (changed == FrameState::MAXIMISED || changed == other) return std::nullopt;
  return changed;
}

}  // namespace kurvo
