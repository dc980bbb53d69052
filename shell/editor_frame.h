// The editor's frame window ("EditorFrame"): the client that renders the
// editor's grid, the two scroll bars, the frame's place and size kept in
// the settings, and the close box that quits the current buffer.  The
// frame never touches editor data: what it wants done travels as requests
// and key codes.
#pragma once

#include <QMainWindow>
#include <functional>

#include "shell/editor_client.h"

class QScrollBar;

namespace kurvo {

class EditorFrame : public QMainWindow {
 public:
  EditorFrame();

  EditorClient& client() { return *client_; }
  QScrollBar& horizontalBar() { return *horizontal_; }
  QScrollBar& verticalBar() { return *vertical_; }

  // Uses the font: the cell metrics, the size increments, the grid resized.
  void applyFont(const EditorFont& font);
  // Places the frame as the settings say (a zero size keeps Qt's choice).
  void placeFromSettings();
  // The grid follows the client's whole cells (a RESIZE request).
  void followClientSize();
  // The scroll bars as the editor last drew them.
  void showScrollBars(const ScrollBar& horizontal, const ScrollBar& vertical);

  // The program ends when the editor ends, never by closing the frame.
  void allowClose() { closing_ = true; }
  // Told when the frame was minimised or restored.
  std::function<void(bool minimised)> onMinimise;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void storeGeometry();

  EditorClient* client_;
  QScrollBar* horizontal_;
  QScrollBar* vertical_;
  int columns_ = 0;
  int rows_ = 0;
  bool closing_ = false;
};

}  // namespace kurvo
