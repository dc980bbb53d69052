/*
 * Every way out of the dialog ends in done(): OK, Enter and an activated item go through choose(),
 * while Cancel, F1 and reject() pass 0. The result code alone carries the choice, so the caller
 * needs no access to the list.
 */
#include "plotwindow/qt/select_printer.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kurvo {

namespace {

class SelectPrinterDialog : public QDialog {
 public:
  SelectPrinterDialog(QWidget* parent, const std::vector<std::string>& queues) : QDialog(parent) {
    setObjectName("SelectPrinter");
    setWindowTitle("Select Printer");
    list_ = new QListWidget(this);
    list_->setObjectName("queues");
    for (const std::string& queue : queues) list_->addItem(QString::fromStdString(queue));
    if (!queues.empty()) list_->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { choose(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(0); });
    // A double click or Enter in the list acts as OK.
    connect(list_, &QListWidget::itemActivated, this, [this] { choose(); });
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_F1) return done(0);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return choose();
    QDialog::keyPressEvent(event);
  }
  // Escape and the window's close box arrive here through QDialog.
  void reject() override { done(0); }

 private:
  void choose() {
    // An item can stay current after it was deselected, so the selection is tested as well. The
    // third row gives 2 + 1 = 3, no selection -1 + 1 = 0.
    int row = list_->currentItem() && list_->currentItem()->isSelected() ? list_->currentRow() : -1;
    done(row + 1);
  }
  QListWidget* list_;
};

}  // namespace

QDialog* makeSelectPrinterDialog(QWidget* parent, const std::vector<std::string>& queues) {
  // A parent deletes the dialog with itself; without one the caller must.
  return new SelectPrinterDialog(parent, queues);
}

}  // namespace kurvo
