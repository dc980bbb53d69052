/*
 * Builds each dialog on the heap, opens it without blocking and lets it delete itself when closed.
 * The widgets are read only in the handler for acceptance, which turns them into a request or keys
 * for the editor; Cancel sends nothing. The small dialogs share FrameDialog for buttons and keys,
 * the file dialogs share fileDialog() and chosenPaths(). A FileDialogState belongs to the caller
 * and is held by reference, so it must outlive an open file dialog.
 */
#include "shell/qt/frame_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <functional>

#include "frame/dialogs.h"
#include "ui/dialogs.h"

namespace kurvo {

namespace {

// A dialog of the frame: OK runs `accepted`; the help key acts as Cancel.
class FrameDialog : public QDialog {
 public:
  FrameDialog(QWidget* frame, const char* name, const char* title) : QDialog(frame) {
    setObjectName(name);
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    layout_ = new QVBoxLayout(this);
  }
  QVBoxLayout* body() { return layout_; }
  // The OK and Cancel buttons below what the body holds, then open().
  void openWith(std::function<void()> accepted) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout_->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The handler may still read the dialog's widgets: WA_DeleteOnClose deletes through
    // deleteLater(), so they live until control is back in the event loop.
    connect(this, &QDialog::accepted, this, std::move(accepted));
    open();
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_F1) return reject();
    QDialog::keyPressEvent(event);
  }

 private:
  QVBoxLayout* layout_;
};

QLineEdit* entryField(QWidget* parent, const std::string& text) {
  auto* entry = new QLineEdit(fromEditorText(text), parent);
  // Set after the text, so a longer text from the editor is cut to the limit too.
  entry->setMaxLength(int(kEntryLength));
  entry->setMinimumWidth(320);
  return entry;
}

// An entry field with a list below it; Enter on a list entry is OK.
QComboBox* comboBox(QDialog* parent, const std::string& entry,
                    const std::vector<std::string>& list) {
  auto* box = new QComboBox(parent);
  // Must come before lineEdit() is used, which is null while the box is not editable.
  box->setEditable(true);
  // Typed text is not added to the list on Enter; the list stays as the caller gave it.
  box->setInsertPolicy(QComboBox::NoInsert);
  box->lineEdit()->setMaxLength(int(kEntryLength));
  box->setMinimumWidth(320);
  for (const std::string& item : list) box->addItem(fromEditorText(item));
  // Set after the items, because the first item added to an empty box becomes current and puts its
  // own text in the field.
  box->setEditText(fromEditorText(entry));
  // `activated` comes from the user's choice and not from changes made by code, so filling the box
  // above cannot accept the dialog.
  QObject::connect(box, &QComboBox::activated, parent, [parent] { parent->accept(); });
  return box;
}

}  // namespace

void openSearchDialog(QWidget* frame, bool replace) {
  // Calls the overload that takes a snapshot, which gives the texts and options to start with; it
  // is not a recursion.
  SearchDialog model = openSearchDialog(*editorSnapshot());
  auto* dialog = new FrameDialog(frame, replace ? "SearchAndReplace" : "FindString",
                                 replace ? "Search and Replace" : "Find String");
  auto* form = new QFormLayout;
  dialog->body()->addLayout(form);
  QLineEdit* search = entryField(dialog, model.searchText);
  QLineEdit* replacement = replace ? entryField(dialog, model.replacement) : nullptr;
  if (replace) {
    form->addRow("Replace", search);
    form->addRow("with", replacement);
  } else {
    form->addRow(search);
  }
  std::vector<std::pair<QCheckBox*, int>> boxes;
  for (const SearchBox& b : searchBoxes()) {
    auto* box = new QCheckBox(b.label, dialog);
    box->setChecked(model.options & b.bit);
    dialog->body()->addWidget(box);
    boxes.emplace_back(box, b.bit);
  }
  // Copies the pointers and `replace`, since this function has returned long before OK is pressed.
  // The widgets are the dialog's children and live as long as it does.
  dialog->openWith([=] {
    SearchDialog chosen;
    chosen.searchText = toEditorText(search->text());
    if (replacement) chosen.replacement = toEditorText(replacement->text());
    // Each ticked box adds its bit to the options: if bits 1 and 4 are ticked, 5 is ORed in.
    for (auto [box, bit] : boxes)
      if (box->isChecked()) chosen.options |= bit;
    postRequest(searchRequest(chosen, replace));
  });
}

void openCommandLineDialog(QWidget* frame) {
  auto* dialog = new FrameDialog(frame, "CommandLineInput", "Command Line Input");
  QComboBox* box = comboBox(dialog, "", commandHistoryList(*editorSnapshot()));
  dialog->body()->addWidget(box);
  dialog->openWith([box] { postRequest(commandLineRequest(toEditorText(box->currentText()))); });
}

void openOtherFilesDialog(QWidget* frame) {
  OtherFilesDialog model = openOtherFiles(*editorSnapshot());
  auto* dialog = new FrameDialog(frame, "OtherFiles", "Other files");
  QComboBox* box = comboBox(dialog, model.entry, model.names);
  dialog->body()->addWidget(box);
  dialog->openWith([box] { postRequest(otherFilesRequest(toEditorText(box->currentText()))); });
}

void openEnterNumberDialog(QWidget* frame, bool goToLine) {
  auto* dialog = new FrameDialog(frame, "EnterNumber", "Enter Number");
  auto* number = new QSpinBox(dialog);
  number->setRange(int(kNumberMin), int(kNumberMax));
  number->setValue(1);
  dialog->body()->addWidget(number);
  dialog->openWith([number, goToLine] {
    std::optional<int> value = enterNumberValue(number->text().toStdString());
    // The dialog is already accepted here, so a text that gives no number closes it with nothing
    // sent.
    if (!value) return;
    // A line number travels as a key sequence, a multiplier as a request.
    if (goToLine)
      deliverSequence(goToLineRequestKeys(*value));
    else
      postRequest(multiplierRequest(*value));
  });
}

namespace {

QFileDialog* fileDialog(QWidget* frame, const char* name, const FileDialogState& state) {
  auto* dialog = new QFileDialog(frame);
  dialog->setObjectName(name);
  // Qt's own dialog is made of widgets with a layout, which openFileDialog() needs to add its two
  // boxes; a native dialog offers none.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Until a file has been accepted there is no directory to return to, and Qt chooses where to
  // start.
  if (!state.directory.isEmpty()) dialog->setDirectory(state.directory);
  return dialog;
}

std::vector<std::string> chosenPaths(const QFileDialog* dialog) {
  std::vector<std::string> paths;
  for (const QString& file : dialog->selectedFiles()) paths.push_back(file.toStdString());
  return paths;
}

}  // namespace

void openFileDialog(QWidget* frame, FileDialogState& state) {
  QFileDialog* dialog = fileDialog(frame, "OpenFile", state);
  dialog->setWindowTitle("Open File");
  dialog->setFileMode(QFileDialog::ExistingFiles);
  QString pattern = QString::fromStdString(state.open.pattern);
  // A pattern with wildcards becomes the first filter, with "*" as the way to see everything; any
  // other is taken as a file name and preselected. So "*.c" filters, while "a.c" is filled in as
  // the name.
  if (pattern.contains('*') || pattern.contains('?'))
    dialog->setNameFilters({pattern, "*"});
  else
    dialog->selectFile(pattern);
  auto* readOnly = new QCheckBox("Read Only", dialog);
  auto* binary = new QCheckBox("Binary", dialog);
  readOnly->setObjectName("ReadOnly");
  binary->setObjectName("Binary");
  if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
    // The first row below Qt's own widgets; the column span of -1 stretches each box to the right
    // edge.
    int row = grid->rowCount();
    grid->addWidget(readOnly, row, 0, 1, -1);
    grid->addWidget(binary, row + 1, 0, 1, -1);
  }
  // `state` is captured by reference and the frame is the connection's context, so the handler
  // cannot run once the frame is gone.
  QObject::connect(dialog, &QFileDialog::accepted, frame, [dialog, readOnly, binary, &state] {
    std::vector<std::string> paths = chosenPaths(dialog);
    if (paths.empty()) return;
    // Directory and pattern are remembered only for an accepted choice; Cancel leaves `state` as
    // it was.
    state.directory = dialog->directory().absolutePath();
    rememberOpened(state.open, paths);
    postRequest(openFilesRequest(paths, readOnly->isChecked(), binary->isChecked()));
  });
  dialog->open();
}

void openSaveAsDialog(QWidget* frame, FileDialogState& state) {
  QFileDialog* dialog = fileDialog(frame, "SaveAs", state);
  dialog->setWindowTitle("Save As");
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  // The editor's save asks "File already exists continue?" itself.
  dialog->setOption(QFileDialog::DontConfirmOverwrite);
  QObject::connect(dialog, &QFileDialog::accepted, frame, [dialog, &state] {
    std::vector<std::string> paths = chosenPaths(dialog);
    if (paths.empty()) return;
    state.directory = dialog->directory().absolutePath();
    // The dialog is for a single name, so only the first path counts.
    postRequest(saveAsRequest(paths.front()));
  });
  dialog->open();
}

}  // namespace kurvo
