// The editor frame's client: renders the editor's cell grid in the editor
// font, each cell at its own origin in whole device pixels, with the
// attribute colours and the cursor cell inverted while it blinks.  It reads
// only the grid's published image; input goes to the frame's handlers.
#pragma once

#include <QImage>
#include <QWidget>
#include <atomic>
#include <functional>

#include "editor/screen.h"
#include "shell/qt/editor_font.h"

class QTimer;

namespace kurvo {

// The colour a cell is painted in for an editor colour number.
QColor cellColour(int number);

class EditorClient : public QWidget {
 public:
  explicit EditorClient(QWidget* parent = nullptr);

  void setEditorFont(const EditorFont& font);
  const EditorFont& editorFont() const { return font_; }
  // The whole cells that fit the client: columns, and rows with the status line.
  int columnsFitting() const;
  int rowsFitting() const;
  // The cell (from 1) under a point of the client.
  QPoint cellAt(QPoint position) const;

  // Told from any thread that the grid changed; repaints on the GUI thread.
  void gridChanged();
  // The blink tick (500 ms) and its stop.
  void startBlinking();
  void stopBlinking();
  // The image as rendered last (for tests).
  const QImage& rendered() const { return image_; }
  void renderNow();

  std::function<void(QKeyEvent*)> onKey;
  std::function<void(QMouseEvent*, bool doubleClick)> onMouse;
  std::function<void(QInputMethodEvent*)> onInputMethod;
  std::function<void()> onResize;
  // Told after each render with the grid it showed.
  std::function<void(const GridImage&)> onRendered;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void render(const GridImage& grid);

  EditorFont font_;
  QImage image_;
  QTimer* blink_;
  std::atomic<bool> updatePending_{false};
};

}  // namespace kurvo
