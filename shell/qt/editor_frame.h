// The editor's frame window ("EditorFrame"): the client that renders the
// editor's grid, the two scroll bars, the menu bar, the frame's place and
// size kept in the settings, and the close box that quits the current
// buffer.  Keys, clicks, scroll-bar actions and menu commands become editor
// key codes and requests; the frame never touches editor data.
#pragma once

#include <functional>

#include "frame/pointer_and_scrolling.h"
#include "shell/qt/editor_client.h"
#include "shell/qt/frame_dialogs.h"
#include "ui/key_event.h"
#include "ui/program_frame.h"

class QScrollBar;

namespace kurvo {

class EditorFrame : public ProgramFrame {
 public:
  EditorFrame();
  ~EditorFrame() override;

  EditorClient& client() { return *client_; }
  QScrollBar& horizontalBar() { return *horizontal_; }
  QScrollBar& verticalBar() { return *vertical_; }

  // Uses the font: the cell metrics, the size increments, the grid resized.
  void applyFont(const EditorFont& font);
  // Chooses the font of that family and size (or the fallback), stores
  // what was chosen in the settings and applies it; false when no
  // fixed-pitch font can be had.
  bool chooseFont(const std::string& family, int size);
  // Places the frame as the settings say (a zero size keeps Qt's choice).
  void placeFromSettings();
  // The grid follows the client's whole cells (a RESIZE request), after the
  // frame is snapped to whole cells.
  void followClientSize();
  // The scroll bars as the editor last drew them.
  void showScrollBars(const ScrollBar& horizontal, const ScrollBar& vertical);
  // The editor has waited for a key again: its redraw after a scroll is done.
  void snapshotArrived() { scrollInProgress_ = false; }

  // A menu item's or an accelerator's command.
  void runMenuCommand(int id);
  // Key presses through the accelerators and the keyboard translation.
  void typeKeys(const TypedKeys& typed);
  // The client's cells as the pointer and the scroll bars see them.
  CellGeometry cellGeometry() const;

  // The program ends when the editor ends, never by closing the frame.
  void allowClose() { closing_ = true; }
  // Told when the frame was minimised or restored.
  std::function<void(bool minimised)> onMinimise;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void frameStateChanged(FrameState state) override;

 private:
  bool snapToCells();
  void keyPressed(QKeyEvent* event);
  void mousePressed(QMouseEvent* event, bool doubleClick);
  void scrolled(bool vertical, int action);
  void paste();

  EditorClient* client_;
  QScrollBar* horizontal_;
  QScrollBar* vertical_;
  int columns_ = 0;
  int rows_ = 0;
  bool closing_ = false;
  bool scrollInProgress_ = false;
  QSize snappedFrom_;
  FileDialogState files_;
  int settingsListener_ = -1;
};

}  // namespace kurvo
