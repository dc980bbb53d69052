/*
 * Turns the table from editorMenuBar() into Qt menus once, each action carrying its command id as
 * data. A triggered action passes that id to the caller's `run`; a menu about to show reads the
 * ids back and sets each item from the current snapshot and clipboard.
 */
#include "shell/qt/editor_menu_bar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QProxyStyle>

#include "frame/menus.h"

namespace kurvo {

namespace {

// Alt pressed and let go alone does not move the focus into the bar.
class NoAltNavigationStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == QStyle::SH_MenuBar_AltKeyNavigation) return 0;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

bool clipboardHasText() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard && !clipboard->text().isEmpty();
}

void enableItems(QMenu* menu) {
  std::shared_ptr<const EditorSnapshot> editor = editorSnapshot();
  bool clipboard = clipboardHasText();
  for (QAction* action : menu->actions())
    if (!action->isSeparator())
      action->setEnabled(menuItemEnabled(action->data().toInt(), *editor, clipboard));
}

}  // namespace

void buildEditorMenuBar(QMainWindow& frame, std::function<void(int id)> run) {
  QMenuBar* bar = frame.menuBar();
  auto* style = new NoAltNavigationStyle;
  // setStyle() does not take ownership, so the bar is made the parent and deletes the style with
  // itself.
  style->setParent(bar);
  bar->setStyle(style);
  for (const MenuTitle& title : editorMenuBar()) {
    QMenu* menu = bar->addMenu(title.title);
    menu->setObjectName(title.title);
    std::vector<std::string> texts;
    for (int id : title.items)
      if (id) texts.push_back(findMenuCommand(id)->text);
    std::vector<std::string> marked = withMnemonics(texts);
    // `next` counts only real items, because an id of 0 is a separator and has no text: ids {5, 0,
    // 7} use marked[0] and marked[1].
    size_t next = 0;
    for (int id : title.items) {
      if (!id) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(QString::fromLatin1(marked[next++].c_str()));
      action->setData(id);
      QObject::connect(action, &QAction::triggered, &frame, [run, id] { run(id); });
    }
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { enableItems(menu); });
  }
}

}  // namespace kurvo
