/*
 * Joins the editor's window to the editor: keys, mouse, menus, scroll bars and size changes become
 * key codes, requests or dialogs, and the scroll bars are set from the grid the client has just
 * rendered. The constructor hangs its handlers on the client and listens to the settings; the
 * destructor undoes both. Font and size changes pass through followClientSize, which first fits a
 * visible frame to whole cells and then posts the new columns and rows.
 */
#include "shell/qt/editor_frame.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QWindow>

#include "editor/editor_link.h"
#include "editor/requests.h"
#include "frame/delivery.h"
#include "frame/menus.h"
#include "plotwindow/frame_placement.h"
#include "shell/batch.h"
#include "shell/qt/config_notebook.h"
#include "shell/qt/editor_menu_bar.h"
#include "text/keys.h"
#include "text/linelist.h"
#include "text/settings.h"
#include "ui/dialogs.h"
#include "ui/gui_thread.h"
#include "ui/scroll_action.h"

namespace kurvo {

namespace {

bool currentBufferReadOnly() {
  std::shared_ptr<const EditorSnapshot> editor = editorSnapshot();
  return !editor->buffers.empty() && (editor->buffers.front().openFlags & OPEN_READ_ONLY);
}

}  // namespace

EditorFrame::EditorFrame()
    : ProgramFrame(FrameWindow::EDITOR),
      client_(new EditorClient),
      horizontal_(new QScrollBar(Qt::Horizontal)),
      vertical_(new QScrollBar(Qt::Vertical)) {
  setObjectName("EditorFrame");
  setWindowTitle(kVersionText);
  setScrolledClient(client_, vertical_, horizontal_);
  horizontal_->setFocusPolicy(Qt::NoFocus);
  vertical_->setFocusPolicy(Qt::NoFocus);
  buildEditorMenuBar(*this, [this](int id) { runMenuCommand(id); });

  client_->onResize = [this] { followClientSize(); };
  client_->onRendered = [this](const GridImage& g) { showScrollBars(g.horizontal, g.vertical); };
  client_->onKey = [this](QKeyEvent* e) { keyPressed(e); };
  client_->onInputMethod = [this](QInputMethodEvent* e) { typeKeys(typedText(e->commitString())); };
  client_->onMouse = [this](QMouseEvent* e, bool doubleClick) { mousePressed(e, doubleClick); };
  for (QScrollBar* bar : {horizontal_, vertical_}) {
    bool isVertical = bar == vertical_;
    connect(bar, &QScrollBar::actionTriggered, this,
            [this, isVertical](int action) { scrolled(isVertical, action); });
  }

  // A font chosen in the settings (the notebook) is applied here.
  QPointer<EditorFrame> self(this);
  // The listener copies the two values and queues the rest to the GUI thread; by then the frame
  // may be gone, hence the guarded pointer.
  settingsListener_ = addSettingsListener([self](const Settings& s) {
    std::string family = s.font_name;
    int size = s.font_size;
    queueToGui([self, family, size] {
      if (!self) return;
      const EditorFont& now = self->client_->editorFont();
      // chooseFont writes the settings again, which can bring the news back here; finding the same
      // font in use ends the round. A cell width of 0 means no font has been applied yet.
      if (now.cellWidth > 0 && (family != now.family || size != now.size))
        self->chooseFont(family, size);
    });
  });
}

EditorFrame::~EditorFrame() {
  removeSettingsListener(settingsListener_);
  // The client outlives this part of the frame while the widgets go.
  client_->onResize = nullptr;
  client_->onRendered = nullptr;
  client_->onKey = nullptr;
  client_->onInputMethod = nullptr;
  client_->onMouse = nullptr;
}

void EditorFrame::applyFont(const EditorFont& font) {
  client_->setEditorFont(font);
  // The window manager snaps the client to whole cells while dragging.
  setSizeIncrement(font.cellWidth, font.cellHeight);
  followClientSize();
}

// Stores the font that was found, which may be the fallback rather than the one asked for. If none
// can be had, it returns false with the font and the settings untouched.
bool EditorFrame::chooseFont(const std::string& family, int size) {
  std::optional<EditorFont> font = chooseEditorFont(family, size);
  if (!font) return false;
  // Stored before it is applied, so that the settings' news finds it in use.
  client_->setEditorFont(*font);
  updateSettings([&](Settings& s) {
    s.font_name = font->family;
    s.font_size = static_cast<int16_t>(font->size);
  });
  applyFont(*font);
  return true;
}

void EditorFrame::placeFromSettings() {
  int x = settingValue(&Settings::edit_x_pos), y = settingValue(&Settings::edit_y_pos);
  int w = settingValue(&Settings::edit_width), h = settingValue(&Settings::edit_height);
  if (w > 0 && h > 0) {
    resize(w, h);
    move(x, y);
  }
}

CellGeometry EditorFrame::cellGeometry() const {
  const EditorFont& f = client_->editorFont();
  CellGeometry g;
  // At least 1, so that the cell arithmetic has no zero to divide by before a font is set.
  g.cellWidth = std::max(1, f.cellWidth);
  g.cellHeight = std::max(1, f.cellHeight);
  g.clientWidth = client_->width();
  g.clientHeight = client_->height();
  return g;
}

// Once per size that is off the grid: a window manager that keeps its own
// size is not fought.
bool EditorFrame::snapToCells() {
  // True means a resize was asked for; the client's resize event then brings followClientSize
  // round again, so the caller stops there.
  if (client_->editorFont().cellWidth <= 0 || isMaximized() || isFullScreen()) return false;
  if (client_->size() == snappedFrom_) return false;
  FrameResize change = snapFrameToCells(cellGeometry());
  if (change == FrameResize{}) return false;
  // Noted before the resize, which can call back into this method; if the client returns to this
  // size, it is left as it is.
  snappedFrom_ = client_->size();
  resize(width() + change.width, height() + change.height);
  return true;
}

void EditorFrame::followClientSize() {
  if (isVisible() && snapToCells()) return;
  int columns = client_->columnsFitting(), rows = client_->rowsFitting();
  // The same count again posts nothing. columns_ and rows_ keep the real count, while the request
  // has at least 20 by 3: a client of 12 by 2 cells is remembered as 12 by 2 and posted as 20 by
  // 3.
  if (columns <= 0 || rows <= 0 || (columns == columns_ && rows == rows_)) return;
  columns_ = columns;
  rows_ = rows;
  EditorRequest resize{RequestKind::RESIZE};
  resize.column = std::max(columns, 20);
  resize.row = std::max(rows, 3);
  postRequest(std::move(resize));
}

void EditorFrame::showScrollBars(const ScrollBar& horizontal, const ScrollBar& vertical) {
  auto show = [](QScrollBar* bar, const ScrollBar& s) {
    QSignalBlocker quiet(bar);
    bar->setRange(s.minimum, std::max(s.minimum, s.maximum));
    bar->setValue(s.position);
    bar->setPageStep(std::max(1, s.thumb));
  };
  show(horizontal_, horizontal);
  show(vertical_, vertical);
}

// The bars move only when the editor redraws them; a slider being dragged
// follows the pointer meanwhile.
void EditorFrame::scrolled(bool vertical, int action) {
  QScrollBar* bar = vertical ? vertical_ : horizontal_;
  ScrollAction scroll = scrollActionOf(action);
  // Qt has moved the slider but not yet the value when this signal comes. At value 40, a page step
  // of 10 forwards reads as position 50; the slider then goes back to 40 while 50 goes into the
  // scroll code.
  int position = bar->sliderPosition();
  if (scroll != ScrollAction::SLIDER_TRACK) bar->setSliderPosition(bar->value());
  if (!frameScrollAccepted(scrollInProgress_)) return;
  std::shared_ptr<const EditorSnapshot> editor = editorSnapshot();
  CellGeometry g = cellGeometry();
  EditorKey code = vertical ? verticalScrollCode(g, scroll, position, editor->lineNumber)
                            : horizontalScrollCode(g, scroll, position, editor->hScroll);
  if (code == KEY_NONE) return;
  scrollInProgress_ = true;
  deliverKey({KeyOutcome::CODE, code});
}

void EditorFrame::typeKeys(const TypedKeys& typed) {
  if (typed.refused) QApplication::beep();
  // One event can carry several presses, such as text composed by an input method. Each is looked
  // up as an accelerator first, and only a press with no command goes on as a key.
  for (const KeyPress& press : typed.presses) {
    if (int id = acceleratorCommand(AcceleratorTable::EDITOR_FRAME, press))
      runMenuCommand(id);
    else
      deliverKey(translateKey(press));
  }
}

void EditorFrame::keyPressed(QKeyEvent* event) {
  TypedKeys typed = keyPressesOf(*event);
  if (typed.presses.empty() && !typed.refused) return event->ignore();
  typeKeys(typed);
}

// A left click moves the cursor, and a right click flashes what the line drew. A left double click
// or a middle click opens the named file from a read-only buffer, and asks for help from a
// writable one.
void EditorFrame::mousePressed(QMouseEvent* event, bool doubleClick) {
  if (!isActiveWindow()) {
    activateWindow();
    client_->setFocus();
  }
  CellGeometry g = cellGeometry();
  int x = int(event->position().x());
  int y = yFromBottom(g, int(event->position().y()));
  CursorState cursor = kurvo::screen().cursor();
  CellPosition here = cellAt(g, x, y);
  bool left = event->button() == Qt::LeftButton;
  if (event->button() == Qt::RightButton) {
    // The picture items the line under the pointer drew flash.
    windows::plotWindow()->flashLine(editorSnapshot()->lineNumber + (here.row - cursor.row));
  } else if (left && !doubleClick) {
    deliverSequence(clickKeys(g, {cursor.column, cursor.row}, x, y));
  } else if (left || event->button() == Qt::MiddleButton) {
    if (currentBufferReadOnly()) {
      // Return, read after the click's moves, opens the file named there.
      KeySequence keys = clickKeys(g, {cursor.column, cursor.row}, x, y);
      keys.pushed.insert(keys.pushed.begin(), KEY_RETURN);
      deliverSequence(keys);
    } else {
      EditorRequest help{RequestKind::HELP_AT_CELL};
      help.column = here.column;
      help.row = here.row;
      postRequest(std::move(help));
    }
  }
}

void EditorFrame::paste() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  QString text = clipboard ? clipboard->text() : QString();
  // The text is posted before the paste key; with no text on the clipboard only the key is sent.
  if (!text.isEmpty()) postRequest(pasteRequest(toEditorText(text)));
  deliverKey({KeyOutcome::CODE, findMenuCommand(ITEM_PASTE)->code});
}

void EditorFrame::runMenuCommand(int id) {
  // A command that can be delivered to the editor is finished here; those left need a dialog or
  // the clipboard, and an unknown id does nothing.
  if (deliverMenuCommand(id)) return;
  const MenuCommand* command = findMenuCommand(id);
  if (!command) return;
  switch (command->action) {
    case MenuAction::OPEN_DIALOG:
      return openFileDialog(this, files_);
    case MenuAction::SAVE_AS_DIALOG:
      return openSaveAsDialog(this, files_);
    case MenuAction::CONFIG_NOTEBOOK:
      openConfigNotebook(this);
      return;
    case MenuAction::COMMAND_DIALOG:
      return openCommandLineDialog(this);
    case MenuAction::FIND_DIALOG:
    case MenuAction::REPLACE_DIALOG:
      return openSearchDialog(this, command->action == MenuAction::REPLACE_DIALOG);
    case MenuAction::OTHER_FILES_DIALOG:
      return openOtherFilesDialog(this);
    case MenuAction::MULTIPLIER_DIALOG:
    case MenuAction::GOTO_LINE_DIALOG:
      return openEnterNumberDialog(this, command->action == MenuAction::GOTO_LINE_DIALOG);
    case MenuAction::COPY_TO_CLIPBOARD:
      if (editorSnapshot()->regionKind != 0) postRequest(copyRegionRequest());
      return;
    case MenuAction::PASTE:
      return paste();
    default:
      return;
  }
}

void EditorFrame::closeEvent(QCloseEvent* event) {
  if (closing_) return event->accept();
  // The close box quits the current buffer; the editor's end ends the program.
  event->ignore();
  KeyInputEditorLink().postMenuCommand(ctrlKey('Q'));
}

void EditorFrame::frameStateChanged(FrameState state) {
  // Called with false for every state but minimised, so a restore is reported too.
  if (onMinimise) onMinimise(state == FrameState::MINIMISED);
}

}  // namespace kurvo
