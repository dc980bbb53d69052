/*
 * Builds a keyword menu as one widget of labels inside a QMenu, so that the labels get the mouse
 * themselves. A right press sets the shared help mode; the release closes the menu and passes the
 * entry's id to the callback. The id is also the label's object name, by which keywordEntry finds
 * it.
 */
#include "plotwindow/qt/keyword_menu.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace kurvo {

namespace {

class KeywordEntry : public QLabel {
 public:
  KeywordEntry(const MenuEntry& entry, QMenu* menu, const std::function<void(int)>& choose)
      : QLabel(QString::fromStdString(entry.text)), id_(entry.id), menu_(menu), choose_(choose) {
    setObjectName(QString::number(entry.id));
    setContentsMargins(8, 1, 8, 1);
    setAutoFillBackground(true);
    setMouseTracking(true);
  }

 protected:
  void enterEvent(QEnterEvent*) override { lit(true); }
  void leaveEvent(QEvent*) override { lit(false); }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::RightButton) keywordMenuState.helpMode = true;
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
    // Closed before the callback, which may open another popup.
    menu_->close();
    choose_(id_);
  }

 private:
  void lit(bool on) {
    // The background role shows only because the constructor turned on the background fill.
    setBackgroundRole(on ? QPalette::Highlight : QPalette::Window);
    setForegroundRole(on ? QPalette::HighlightedText : QPalette::WindowText);
  }
  int id_;
  QMenu* menu_;
  std::function<void(int)> choose_;
};

QFrame* separatorLine() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace

QMenu* makeKeywordMenu(const KeywordMenu& menu, QWidget* parent,
                       const std::function<void(int id)>& choose) {
  auto* popup = new QMenu(QString::fromStdString(menu.title), parent);
  popup->setObjectName(QString::fromStdString(menu.title));
  auto* columns = new QWidget;
  auto* row = new QHBoxLayout(columns);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(2);
  QVBoxLayout* column = nullptr;
  for (const MenuEntry& entry : menu.entries) {
    // The first entry opens a column whatever its flag says, with no line before it. Entries A, B,
    // C with the flag on C give A and B, a line, then C.
    if (!column || entry.newColumn) {
      if (column) {
        // The stretch takes up spare height, so a shorter column keeps its entries at the top.
        column->addStretch();
        row->addWidget(separatorLine());
      }
      column = new QVBoxLayout;
      column->setSpacing(0);
      row->addLayout(column);
    }
    column->addWidget(new KeywordEntry(entry, popup, choose));
  }
  if (column) column->addStretch();
  auto* action = new QWidgetAction(popup);
  // The action takes over the widget and the popup owns the action, so deleting the popup frees
  // them all.
  action->setDefaultWidget(columns);
  popup->addAction(action);
  return popup;
}

QWidget* keywordEntry(QMenu& menu, int id) { return menu.findChild<QWidget*>(QString::number(id)); }

}  // namespace kurvo
