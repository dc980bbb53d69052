// The plot window's own menu (Misc, Zoom, Help) and where each of its
// commands goes: the views, the editor's frame, printing and EPS export, the
// help topics; Reset, Redraw and Stop draw.
#pragma once

#include <span>
#include <string>

namespace kurvo {

struct PlotMenuItem {
  const char* submenu;
  int submenuId;
  const char* text;  // "~" marks the mnemonic
  int command;
};
// In menu order; the keyword menus stand in front of them on the bar.
std::span<const PlotMenuItem> plotMenuItems();

enum PlotCommand : int {
  CMD_PRODUCT_INFO = 321,
  CMD_RESET = 602,
  CMD_REDRAW = 603,
  CMD_HELP = 606,
  CMD_STOP_DRAW = 610,
  CMD_PRINT = 318,
  CMD_EPS_FILE = 333,
};

enum class PlotCommandRoute {
  EDITOR_FRAME,  // 311 and 323-332: posted unchanged to the editor's frame
  PRINT,
  EPS_FILE,
  HELP_TOPIC,  // "general" or "product_info"
  VIEW,        // viewCommand
  REDRAW,
  RESET,
  STOP_DRAW,
  KEYWORD,  // keywordChoice
  DEFAULT,  // the window system's default processing
};
PlotCommandRoute plotCommandRoute(int command);
// The topic of a help command.
const char* plotHelpTopic(int command);
// Whether the editor's frame gets the focus after the command.
bool focusesEditorAfter(int command);

// Shows a topic of the language help in the Help Text dialog; a missing
// topic says "no help found for NAME" modally when `reportMissing`.
void showHelpTopic(const std::string& name, bool reportMissing);

// Reset: a fresh graphics state, the lists cleared and the next run parsed
// anew with its data read again, the unzoomed view, the reference point at
// the origin; the view rings stay.  Refused with "script is running".
std::string resetPlot();
// Redraw: the markers removed and the picture drawn again.
void redrawPlot();
void stopDrawing();

}  // namespace kurvo
