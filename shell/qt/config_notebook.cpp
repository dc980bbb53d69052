/*
 * Builds the settings notebook from a table of pages and turns its controls back into one request
 * for the editor. openConfigNotebook loads the current settings, makes a tab for each page, and
 * keeps for each control a reader that fetches its value. The table, the loaded values and the
 * readers share one order of pages and fields, so a value is found by position alone. OK reads all
 * the pages and posts them if the check finds no problem; Enter on the Font page posts that page
 * alone and leaves the notebook open.
 */
#include "shell/qt/config_notebook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstring>
#include <functional>
#include <memory>

#include "frame/dialogs.h"
#include "frame/editor_colours.h"
#include "frame/notebook.h"
#include "shell/qt/editor_font.h"
#include "ui/dialogs.h"
#include "ui/modal_service.h"

namespace kurvo {

namespace {

// A colour number shown by its name.
class ColourSpin : public QSpinBox {
 public:
  // Stepping past the last colour comes round to the first.
  explicit ColourSpin(QWidget* parent) : QSpinBox(parent) {
    setRange(0, kEditorColourCount - 1);
    setWrapping(true);
  }

 protected:
  QString textFromValue(int value) const override { return editorColour(value).name; }
  int valueFromText(const QString& text) const override {
    for (int i = 0; i < kEditorColourCount; ++i)
      if (text.compare(editorColour(i).name, Qt::CaseInsensitive) == 0) return i;
    // A text that names no colour leaves the number as it was.
    return value();
  }
  // The first colour name that begins with the text decides. An unfinished name, or an empty
  // entry, is Intermediate so that typing can go on; a text that begins no name is Invalid, and
  // the spin box then refuses the keystroke.
  QValidator::State validate(QString& text, int&) const override {
    for (int i = 0; i < kEditorColourCount; ++i)
      if (QString(editorColour(i).name).startsWith(text, Qt::CaseInsensitive))
        return text.size() == qsizetype(strlen(editorColour(i).name)) ? QValidator::Acceptable
                                                                      : QValidator::Intermediate;
    return QValidator::Invalid;
  }
};

// One control: shows a value and reads it back.
struct Control {
  // Holds a bare pointer to its widget, so it may be called only while the dialog exists.
  std::function<FieldValue()> read;
};

// The pages on which Enter and Esc do nothing, and the Font page, on which
// Enter applies the font at once.
enum class PageKeys { DEFAULT, INERT, APPLY_FONT };

// Gets the keys that the focused control leaves unhandled. Accepting one here keeps it from the
// dialog, where Enter would press the default button and Esc would close the notebook.
class NotebookPageWidget : public QWidget {
 public:
  NotebookPageWidget(PageKeys keys, std::function<void()> applyFont)
      : keys_(keys), applyFont_(std::move(applyFont)) {}

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    int key = e->key();
    bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if ((keys_ == PageKeys::INERT && (enter || key == Qt::Key_Escape)) ||
        (keys_ == PageKeys::APPLY_FONT && enter)) {
      if (keys_ == PageKeys::APPLY_FONT) applyFont_();
      return e->accept();
    }
    QWidget::keyPressEvent(e);
  }

 private:
  PageKeys keys_;
  std::function<void()> applyFont_;
};

std::vector<FontEntry> fontEntries() {
  std::vector<FontEntry> entries;
  for (const FontChoice& f : fixedPitchFonts()) entries.push_back({f.family, f.size});
  return entries;
}

Control checkBox(QFormLayout* form, const NotebookField& f, const FieldValue& v) {
  auto* box = new QCheckBox(f.label);
  box->setChecked(v.number != 0);
  box->setObjectName(f.label);
  form->addRow(box);
  return {[box] { return FieldValue{box->isChecked() ? 1 : 0, {}}; }};
}

Control spinButton(QFormLayout* form, const NotebookField& f, const FieldValue& v) {
  QSpinBox* spin = f.kind == FieldKind::COLOUR ? new ColourSpin(nullptr) : new QSpinBox;
  // The range comes before the value, since a spin box cuts a value to its range: under the
  // default of 0 to 99, a stored 500 would turn into 99.
  spin->setRange(f.min, f.max);
  spin->setValue(v.number);
  spin->setObjectName(f.label);
  form->addRow(f.label, spin);
  return {[spin] { return FieldValue{spin->value(), {}}; }};
}

Control entryControl(QFormLayout* form, const NotebookField& f, const FieldValue& v) {
  auto* entry = new QLineEdit(fromEditorText(v.text));
  entry->setObjectName(f.label);
  form->addRow(f.label, entry);
  return {[entry] { return FieldValue{0, toEditorText(entry->text())}; }};
}

QComboBox* listControl(QFormLayout* form, const NotebookField& f, const std::string& text) {
  auto* box = new QComboBox;
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setEditText(fromEditorText(text));
  box->setObjectName(f.label);
  form->addRow(f.label, box);
  return box;
}

// The Font page: the family names, and for the family in the entry its sizes.
std::vector<Control> fontControls(QFormLayout* form, const NotebookPage& page,
                                  const std::vector<FieldValue>& values) {
  // Each family is measured at many sizes to build this list, so it is made once, at the first
  // opening, and kept until the program ends.
  static const std::vector<FontEntry> fonts = fontEntries();
  QComboBox* family = listControl(form, page.fields[0], values[0].text);
  QComboBox* size = listControl(form, page.fields[1], values[1].text);
  for (const std::string& name : fontFamilies(fonts)) family->addItem(fromEditorText(name));
  auto fillSizes = [size](const QString& name) {
    size->clear();
    for (const std::string& s : fontSizes(fonts, toEditorText(name)))
      size->addItem(QString::fromStdString(s));
    if (size->count() > 0) size->setCurrentIndex(0);
  };
  // Adding the first item to an empty box selects it and overwrites the entry, so the stored
  // family is put back here, and the stored size after fillSizes. The signal is connected last;
  // otherwise these steps would already refill the sizes.
  family->setEditText(fromEditorText(values[0].text));
  fillSizes(family->currentText());
  size->setEditText(fromEditorText(values[1].text));
  QObject::connect(family, &QComboBox::editTextChanged, size, fillSizes);
  return {{[family] {
            return FieldValue{0, toEditorText(family->currentText())};
          }},
          {[size] {
            return FieldValue{0, toEditorText(size->currentText())};
          }}};
}

// The values must stand in the order of page.fields: control i shows values[i].
std::vector<Control> pageControls(QFormLayout* form, const NotebookPage& page,
                                  const std::vector<FieldValue>& values) {
  if (page.dialog == 12) return fontControls(form, page, values);
  std::vector<Control> controls;
  for (size_t i = 0; i < page.fields.size(); ++i) {
    const NotebookField& f = page.fields[i];
    switch (f.kind) {
      case FieldKind::CHECK_BOX:
        controls.push_back(checkBox(form, f, values[i]));
        break;
      case FieldKind::NUMBER:
      case FieldKind::COLOUR:
        controls.push_back(spinButton(form, f, values[i]));
        break;
      default:
        controls.push_back(entryControl(form, f, values[i]));
        break;
    }
  }
  return controls;
}

PageKeys pageKeys(const NotebookPage& page) {
  if (page.dialog == 12) return PageKeys::APPLY_FONT;
  if (page.dialog == 10 || page.dialog == 11) return PageKeys::INERT;
  return PageKeys::DEFAULT;
}

}  // namespace

QDialog* openConfigNotebook(QWidget* frame) {
  auto* dialog = new QDialog(frame);
  dialog->setObjectName("Configuration");
  dialog->setWindowTitle("Configuration");
  // The dialog deletes itself when closed, taking along the widgets the readers point to; the
  // returned pointer is good only until then.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(dialog);
  auto* tabs = new QTabWidget(dialog);
  tabs->setObjectName("Notebook");
  layout->addWidget(tabs);
  auto controls = std::make_shared<std::vector<std::vector<Control>>>();
  NotebookValues values = loadNotebook(settingsSnapshot());
  // Keeps one entry for every page, with the pages not asked for left empty: of five pages,
  // read(2) fills only now[2], while size_t(-1) fills all. The readers are shared through the
  // pointer, so this works although the list is still empty here.
  auto read = [controls](size_t onlyPage) {
    NotebookValues now(controls->size());
    for (size_t p = 0; p < controls->size(); ++p)
      if (onlyPage == size_t(-1) || onlyPage == p)
        for (const Control& c : (*controls)[p]) now[p].push_back(c.read());
    return now;
  };
  std::span<const NotebookPage> pages = notebookPages();
  for (size_t p = 0; p < pages.size(); ++p) {
    const NotebookPage& page = pages[p];
    auto* widget = new NotebookPageWidget(pageKeys(page),
                                          [read, p] { postRequest(notebookRequest(read(p))); });
    auto* pageLayout = new QVBoxLayout(widget);
    auto* status = new QLabel(page.statusText, widget);
    status->setObjectName("StatusLine");
    pageLayout->addWidget(status);
    auto* form = new QFormLayout;
    pageLayout->addLayout(form);
    pageLayout->addStretch();
    controls->push_back(pageControls(form, page, values[p]));
    tabs->addTab(widget, page.tabText);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, read] {
    NotebookValues chosen = read(size_t(-1));
    std::string problem = checkNotebook(chosen);
    // A problem keeps the notebook open with its values as typed, and nothing is posted.
    if (!problem.empty()) {
      makeMessageDialog(dialog, problem)->open();
      return;
    }
    postRequest(notebookRequest(chosen));
    dialog->accept();
  });
  dialog->open();
  return dialog;
}

}  // namespace kurvo
