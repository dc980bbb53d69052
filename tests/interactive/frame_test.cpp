// The editor frame as a user drives it: keys, the pointer, the scroll
// bars, the menus, the clipboard, the dialogs and the notebook, each on
// the whole running program.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "editor/requests.h"
#include "editor/screen.h"
#include "frame/menus.h"
#include "program_run.h"
#include "shell/qt/editor_font.h"
#include "shell/qt/interactive.h"
#include "text/linelist.h"
#include "text/settings.h"

namespace kurvo::test {
namespace {

// The centre of a cell (columns and rows from 1) in client pixels.
QPoint cellCentre(EditorFrame& frame, int column, int row) {
  // With cells of 8 by 16 pixels, column 6 and row 3 give x = 5 * 8 + 4 = 44 and y = 2 * 16 + 8 =
  // 40. The centre keeps the point clear of the neighbouring cells.
  const EditorFont& f = frame.client().editorFont();
  return {(column - 1) * f.cellWidth + f.cellWidth / 2,
          (row - 1) * f.cellHeight + f.cellHeight / 2};
}

// The row of the screen that shows `text`, or 0.
int rowShowing(const std::string& text) {
  // The whole row must equal the text, and the topmost match wins. Rows count from 1, so 0 is free
  // to mean "not shown", and callers assert that the result is greater than 0 before using it.
  for (int r = 1; r <= screen().rows(); ++r)
    if (ProgramRun::row(r) == text) return r;
  return 0;
}

// Emitting aboutToShow lets the menu bring its items up to date without being opened. Call this
// again after each change of state, because an action fetched earlier is not refreshed by itself.
// An action without data reads as id 0, so 0 cannot be looked up.
QAction* menuItem(EditorFrame& frame, const char* menu, int id) {
  QMenu* m = frame.findChild<QMenu*>(menu);
  if (!m) return nullptr;
  emit m->aboutToShow();
  for (QAction* a : m->actions())
    if (a->data().toInt() == id) return a;
  return nullptr;
}

// Actions that should leave no dialog open go through ProgramRun::step, which fails if one is
// waiting. Actions meant to open a dialog are therefore sent directly throughout these tests, and
// the dialog is then fetched by its title.
TEST(EditorFrameTest, TypedKeysTabAndInputMethodTextReachTheEditor) {
  ProgramRun program;
  program.run({"t.kvs"}, [](EditorFrame& frame) {
    QWidget* client = &frame.client();
    ProgramRun::step([&] { QTest::keyClicks(client, "ab"); });
    // Qt would normally use Tab to move the focus to the next widget; here the client must keep it
    // and pass the key on as text.
    ProgramRun::step([&] { QTest::keyClick(client, Qt::Key_Tab); });
    EXPECT_TRUE(client->hasFocus()) << "Tab moved the focus";
    ProgramRun::step([&] {
      QInputMethodEvent commit;
      commit.setCommitString(QString::fromUtf8("c\xC3\xA9\xE2\x82\xAC"));  // c, e acute, euro
      QApplication::sendEvent(client, &commit);
    });
    std::string typed = ProgramRun::row(1);
    EXPECT_EQ(0u, typed.find("ab")) << typed;
    // "ab" and the two accepted characters of the commit make 4 bytes, so anything longer shows
    // that the tab added columns.
    EXPECT_GT(typed.size(), 4u) << "the tab left no room: " << typed;
    // Screen rows hold one byte per character, so the e acute, two bytes in the UTF-8 source
    // above, comes back as the single byte E9. The euro sign is dropped, which leaves "c" and E9
    // as the last two bytes.
    EXPECT_EQ("c\xE9", typed.substr(typed.size() - 2)) << "the euro sign is not Latin-1";
    // Alt alone does not take the focus into the menu bar.
    QTest::keyClick(client, Qt::Key_Alt);
    EXPECT_EQ(nullptr, frame.menuBar()->activeAction());
    EXPECT_TRUE(client->hasFocus());
    // An AltGr character and a keypad digit are typed as characters.
    ProgramRun::step([&] { QTest::keyClick(client, '@', Qt::GroupSwitchModifier); });
    ProgramRun::step([&] { QTest::keyClick(client, '5', Qt::KeypadModifier); });
    EXPECT_EQ("c\xE9@5", ProgramRun::row(1).substr(ProgramRun::row(1).size() - 4));
    // Home (a key of its own), then Ctrl+E: the line is deleted from its start.
    ProgramRun::step([&] { QTest::keyClick(client, Qt::Key_Home); });
    ProgramRun::step([&] { QTest::keyClick(client, Qt::Key_E, Qt::ControlModifier); });
    EXPECT_EQ("", ProgramRun::row(1));
  });
}

TEST(EditorFrameTest, ClicksMoveTheCursorAndDoubleClicksShowHelp) {
  ProgramRun program;
  std::string path = program.dir().write("c.kvs", "abox(1, 2);\nline two\nline three\n");
  program.run({path}, [](EditorFrame& frame) {
    QWidget* client = &frame.client();
    int lineThree = rowShowing("line three");
    ASSERT_GT(lineThree, 0);
    ProgramRun::step(
        [&] { QTest::mouseClick(client, Qt::LeftButton, {}, cellCentre(frame, 6, lineThree)); });
    CursorState cursor = screen().cursor();
    EXPECT_EQ(6, cursor.column);
    EXPECT_EQ(lineThree, cursor.row);
    EXPECT_EQ(3, editorSnapshot()->lineNumber);

    int lineOne = rowShowing("abox(1, 2);");
    // Column 2 here and column 3 for the middle button both lie within the word "abox", which
    // fills columns 1 to 4.
    QTest::mouseDClick(client, Qt::LeftButton, {}, cellCentre(frame, 2, lineOne));
    QDialog* help = ProgramRun::dialog("Help Text");
    ASSERT_TRUE(help);
    help->done(2);
    // The first help dialog must be gone before the next click, since the second is looked up by
    // the same title and the old one could be found in its place.
    ASSERT_TRUE(ProgramRun::gone("Help Text"));
    QTest::mouseClick(client, Qt::MiddleButton, {}, cellCentre(frame, 3, lineOne));
    help = ProgramRun::dialog("Help Text");
    ASSERT_TRUE(help);
    help->done(2);
  });
}

TEST(EditorFrameTest, ScrollBarActionsScrollTheView) {
  ProgramRun program;
  std::string lines;
  // The text has to be much longer than the screen, otherwise the bar would have no range to
  // scroll through.
  for (int i = 1; i <= 200; ++i) lines += "line " + std::to_string(i) + "\n";
  std::string path = program.dir().write("long.kvs", lines);
  program.run({path}, [](EditorFrame& frame) {
    int first = rowShowing("line 1");
    ASSERT_GT(first, 0);
    ProgramRun::step(
        [&] { frame.verticalBar().triggerAction(QAbstractSlider::SliderSingleStepAdd); });
    EXPECT_EQ("line 2", ProgramRun::row(first));
    ProgramRun::step(
        [&] { frame.verticalBar().triggerAction(QAbstractSlider::SliderPageStepAdd); });
    // How far a page goes depends on the window's height, so only the fact that the row changed is
    // checked.
    EXPECT_NE("line 2", ProgramRun::row(first));
    EXPECT_GT(frame.verticalBar().value(), 1) << "the editor redraws the bar";
  });
}

TEST(EditorFrameTest, MenusAreEnabledAsTheSnapshotSays) {
  ProgramRun program;
  program.run({"m.kvs"}, [](EditorFrame& frame) {
    // An ampersand in a title would make Alt with that letter open the menu. The items inside the
    // menus do carry one, as the Undo item shows.
    for (QAction* title : frame.menuBar()->actions())
      EXPECT_FALSE(title->text().contains('&')) << title->text().toStdString();
    QAction* undo = menuItem(frame, "Edit", ITEM_UNDO);
    ASSERT_TRUE(undo);
    EXPECT_TRUE(undo->text().contains('&'));
    EXPECT_FALSE(undo->isEnabled());
    ProgramRun::step([&] { QTest::keyClicks(&frame.client(), "x"); });
    ProgramRun::step([&] { QTest::keyClick(&frame.client(), Qt::Key_Down); });
    // The item is fetched again so that the menu re-reads the state. The check follows a cursor
    // key, so it says nothing about Undo while the line is still being typed.
    EXPECT_TRUE(menuItem(frame, "Edit", ITEM_UNDO)->isEnabled());
    EXPECT_FALSE(menuItem(frame, "File", ITEM_NEXT)->isEnabled()) << "one buffer";
    // The clipboard is changed directly, with no key sent to the editor: Paste must follow it as
    // soon as the menu is about to show.
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(menuItem(frame, "Mark", ITEM_PASTE)->isEnabled());
    QGuiApplication::clipboard()->setText("text");
    EXPECT_TRUE(menuItem(frame, "Mark", ITEM_PASTE)->isEnabled());
    QAction* breakpoint = menuItem(frame, "File", ITEM_TOGGLE_BREAKPOINT);
    ASSERT_TRUE(breakpoint);
    EXPECT_TRUE(breakpoint->isEnabled());
  });
}

TEST(EditorFrameTest, ExecOfAScriptWithAnErrorShowsItAndPutsTheCursorOnItsLine) {
  ProgramRun program;
  std::string path = program.dir().write("e.kvs", "main()\n{\n  int a;\n  a = 1 +;\n}\n");
  program.run({path}, [](EditorFrame& frame) {
    QTest::keyClick(&frame.client(), Qt::Key_G, Qt::ControlModifier);
    QDialog* message = ProgramRun::dialog("Message");
    ASSERT_TRUE(message);
    QLabel* text = message->findChild<QLabel*>();
    ASSERT_TRUE(text);
    std::string shown = text->text().toStdString();
    EXPECT_FALSE(shown.empty());
    ProgramRun::step([&] { message->done(1); });
    // The cursor stands on the line the message names.
    EXPECT_NE(std::string::npos, shown.find("L 4")) << shown;
    EXPECT_NE(std::string::npos, ProgramRun::row(screen().cursor().row).find("a = 1 +;"));
    ProgramRun::step([&] { QTest::keyClick(&frame.client(), Qt::Key_Right); });
    EXPECT_EQ(4, editorSnapshot()->lineNumber);
  });
}

TEST(EditorFrameTest, FindAndReplaceWorkThroughTheirDialogs) {
  ProgramRun program;
  std::string path = program.dir().write("f.kvs", "alpha\nbeta\ngamma\nbeta\n");
  program.run({path}, [](EditorFrame& frame) {
    frame.runMenuCommand(267);
    QDialog* find = ProgramRun::dialog("Find String");
    ASSERT_TRUE(find);
    find->findChild<QLineEdit*>()->setText("gamma");
    ProgramRun::step([&] { find->accept(); });
    EXPECT_EQ(3, editorSnapshot()->lineNumber);
    EXPECT_EQ("gamma", editorSnapshot()->searchString);

    frame.runMenuCommand(268);
    QDialog* replace = ProgramRun::dialog("Search and Replace");
    ASSERT_TRUE(replace);
    // The fields are told apart by their order alone: the search text comes first, the replacement
    // second.
    QList<QLineEdit*> fields = replace->findChildren<QLineEdit*>();
    ASSERT_EQ(2, fields.size());
    EXPECT_EQ("gamma", fields[0]->text().toStdString());
    fields[0]->setText("beta");
    fields[1]->setText("delta");
    // This is not a step, because accepting leads straight to the "Replace?" question, which a
    // step would report as a waiting dialog.
    replace->accept();
    QDialog* question = ProgramRun::dialog("Replace?");
    ASSERT_TRUE(question);
    ProgramRun::step([&] { question->done(104); });  // Go: all the rest
    // rowShowing stops at the first match, so this proves at least one replacement, not that both
    // "beta" lines were changed.
    EXPECT_GT(rowShowing("delta"), 0);
    EXPECT_EQ("delta", editorSnapshot()->replaceString);
  });
}

TEST(EditorFrameTest, TheNotebookChangesTheTabSizeAndTheFont) {
  ProgramRun program;
  program.run({"n.kvs"}, [](EditorFrame& frame) {
    // This is a copy, not a reference, because the frame's font changes below and the old cell
    // height is still needed for comparison.
    const EditorFont before = frame.client().editorFont();
    std::string larger;
    // The first listed size of the same family that is more than 2 above the present one is taken:
    // from 12, a size of 15 or more. The gap is there so that the cells really grow in height.
    for (const FontChoice& f : fixedPitchFonts())
      if (f.family == before.family && f.size > before.size + 2 && larger.empty())
        larger = std::to_string(f.size);
    ASSERT_FALSE(larger.empty()) << before.family;
    frame.runMenuCommand(261);
    QDialog* notebook = ProgramRun::dialog("Configuration");
    ASSERT_TRUE(notebook);
    QSpinBox* tabSize = notebook->findChild<QSpinBox*>("Tab Size");
    QComboBox* size = notebook->findChild<QComboBox*>("Size");
    ASSERT_TRUE(tabSize && size);
    EXPECT_EQ(256, tabSize->maximum());
    QSpinBox* ordinary = notebook->findChild<QSpinBox*>("Ordinary");
    ASSERT_TRUE(ordinary);
    EXPECT_EQ("White", ordinary->text().toStdString()) << "colours show by name";
    tabSize->setValue(4);
    size->setEditText(QString::fromStdString(larger));
    // The notebook may hold several button boxes; the OK button of the first one is used.
    QList<QDialogButtonBox*> boxes = notebook->findChildren<QDialogButtonBox*>();
    ASSERT_FALSE(boxes.isEmpty());
    ProgramRun::step([&] { boxes.front()->button(QDialogButtonBox::Ok)->click(); });
    EXPECT_EQ(4, settingValue(&Settings::tab_size));
    // The font may change after the step has returned, so the test polls for up to five seconds
    // and only then compares the cell heights.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return frame.client().editorFont().size == std::stoi(larger); }, 5000));
    EXPECT_GT(frame.client().editorFont().cellHeight, before.cellHeight);
    // The grid never has fewer than 3 rows: if only 2 fitted, 3 would still be expected. Both
    // sides are read anew at each poll because they change at different moments.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return screen().rows() == std::max(3, frame.client().rowsFitting()); }, 5000))
        << "the grid follows the font: " << screen().rows();
  });
}

TEST(EditorFrameTest, OpenWithReadOnlyAndSaveAs) {
  ProgramRun program;
  std::string other = program.dir().write("other.kvs", "other text\n");
  std::string saved = program.dir().file("saved.kvs");
  program.run({"s.kvs"}, [&](EditorFrame& frame) {
    ProgramRun::step([&] { QTest::keyClicks(&frame.client(), "kept"); });
    frame.runMenuCommand(316);
    auto* saveAs = qobject_cast<QFileDialog*>(ProgramRun::dialog("Save As"));
    ASSERT_TRUE(saveAs);
    // With this option Qt does not put its own question about an existing file, which would be one
    // more dialog for somebody to answer.
    EXPECT_TRUE(saveAs->testOption(QFileDialog::DontConfirmOverwrite));
    saveAs->selectFile(QString::fromStdString(saved));
    // QFileDialog declares accept() protected while QDialog has it public. The cast makes the call
    // possible, and as the function is virtual, the file dialog's own version still runs.
    ProgramRun::step([&] { static_cast<QDialog*>(saveAs)->accept(); });
    // Position 0 means that the file begins with the typed text; a missing text would give npos.
    EXPECT_EQ(0u, readFile(saved).find("kept")) << readFile(saved);

    frame.runMenuCommand(260);
    auto* open = qobject_cast<QFileDialog*>(ProgramRun::dialog("Open File"));
    ASSERT_TRUE(open);
    EXPECT_EQ(QFileDialog::ExistingFiles, open->fileMode());
    open->selectFile(QString::fromStdString(other));
    open->findChild<QCheckBox*>("ReadOnly")->setChecked(true);
    ProgramRun::step([&] { static_cast<QDialog*>(open)->accept(); });
    auto snapshot = editorSnapshot();
    // The first buffer stays open beside the new one, and the newly opened file stands at the
    // front of the list.
    ASSERT_EQ(2u, snapshot->buffers.size());
    EXPECT_NE(std::string::npos, snapshot->buffers.front().name.find("other.kvs"));
    EXPECT_TRUE(snapshot->buffers.front().openFlags & OPEN_READ_ONLY);
    EXPECT_GT(rowShowing("other text"), 0);
  });
}

TEST(EditorFrameTest, PasteInsertsLinesAndCopyPutsTheRegionOnTheClipboard) {
  ProgramRun program;
  std::string path = program.dir().write("p.kvs", "first\nlast\n");
  program.run({path}, [](EditorFrame& frame) {
    // The text has a CR LF between its lines and none at its end. Each part must still become a
    // line of its own below "first", with no carriage return visible and "last" pushed down
    // unchanged.
    QGuiApplication::clipboard()->setText("one\r\ntwo");
    ProgramRun::step([&] { QTest::keyClick(&frame.client(), Qt::Key_Insert, Qt::ShiftModifier); });
    int first = rowShowing("first");
    ASSERT_GT(first, 0);
    EXPECT_EQ("one", ProgramRun::row(first + 1));
    EXPECT_EQ("two", ProgramRun::row(first + 2));
    EXPECT_EQ("last", ProgramRun::row(first + 3));

    // Without this the pasted text would still be on the clipboard, and the wait below would end
    // at once without any copy having been made.
    QGuiApplication::clipboard()->clear();
    ProgramRun::step([&] { frame.runMenuCommand(ITEM_MARK_LINES); });
    QTest::keyClick(&frame.client(), Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_TRUE(
        QTest::qWaitFor([] { return !QGuiApplication::clipboard()->text().isEmpty(); }, 5000));
    // The marked region is the line with the cursor; it is copied with a CR LF even though it is a
    // single line.
    EXPECT_EQ("first\r\n", QGuiApplication::clipboard()->text().toStdString());
  });
}

TEST(EditorFrameTest, QuitOfAChangedBufferAsksAndTheCloseBoxQuitsOneBuffer) {
  ProgramRun program;
  std::string a = program.dir().write("a.kvs", "a\n");
  std::string b = program.dir().write("b.kvs", "b\n");
  program.run({a, b}, [](EditorFrame& frame) {
    // Closing the frame with two unchanged buffers gives up only one of them and asks nothing, so
    // the window must stay visible.
    ProgramRun::step([&] { frame.close(); });
    ASSERT_EQ(1u, editorSnapshot()->buffers.size());
    EXPECT_TRUE(frame.isVisible());
    ProgramRun::step([&] { QTest::keyClicks(&frame.client(), "x"); });
    QTest::keyClick(&frame.client(), Qt::Key_Q, Qt::ControlModifier);
    QDialog* question = ProgramRun::dialog("Exit Confirmation");
    ASSERT_TRUE(question);
    // This answer declines to quit: the changed buffer remains and the editor is not finished.
    ProgramRun::step([&] { question->done(2); });
    EXPECT_EQ(1u, editorSnapshot()->buffers.size());
    EXPECT_FALSE(editorSnapshot()->finished);
  });
}

// A message that the test did not wait for would keep the editor, and the
// run, waiting: the step fails with its text and closes it instead.
TEST(EditorFrameTest, AMessageNobodyAnswersFailsTheStepAndTheRunEnds) {
  // The macro demands exactly one non-fatal failure whose text contains the last argument. A
  // second failure, or a run that went through without one, would fail this test. Here the key
  // that opens the message is put into a step on purpose.
  EXPECT_NONFATAL_FAILURE(
      {
        ProgramRun program;
        program.run({"one.kvs"}, [](EditorFrame& frame) {
          ProgramRun::step(
              [&] { QTest::keyClick(&frame.client(), Qt::Key_G, Qt::ControlModifier); });
        });
      },
      "the dialog \"Message\" waits: not a source file");
}

TEST(EditorFrameTest, TheHelpKeyCancelsAndTheNotebooksPagesKeepEnterAndEsc) {
  ProgramRun program;
  program.run({"h.kvs"}, [](EditorFrame& frame) {
    frame.runMenuCommand(267);
    QDialog* find = ProgramRun::dialog("Find String");
    ASSERT_TRUE(find);
    find->findChild<QLineEdit*>()->setText("nowhere");
    // The key goes to the field that has the text, as it would from a user. An unchanged, empty
    // search string then proves that "nowhere" was not taken over.
    QTest::keyClick(find->findChild<QLineEdit*>(), Qt::Key_F1);
    EXPECT_TRUE(ProgramRun::gone("Find String"));
    EXPECT_EQ("", editorSnapshot()->searchString) << "the help key is Cancel";

    frame.runMenuCommand(261);
    QDialog* notebook = ProgramRun::dialog("Configuration");
    ASSERT_TRUE(notebook);
    auto* tabs = notebook->findChild<QTabWidget*>("Notebook");
    ASSERT_TRUE(tabs);
    ASSERT_EQ(5, tabs->count());
    EXPECT_EQ("Marg", tabs->tabText(1).toStdString());
    tabs->setCurrentIndex(1);  // Margins: Enter and Esc do nothing
    QSpinBox* margin = notebook->findChild<QSpinBox*>("Right Margin");
    ASSERT_TRUE(margin);
    EXPECT_EQ(16, margin->minimum());
    margin->setFocus();
    // In an ordinary dialog Esc would close it and Return would press the default button, so the
    // notebook still being visible afterwards shows that this page holds both keys back.
    QTest::keyClick(margin, Qt::Key_Escape);
    QTest::keyClick(margin, Qt::Key_Return);
    EXPECT_TRUE(notebook->isVisible());
    tabs->setCurrentIndex(4);  // Font: Enter applies the font at once
    QComboBox* size = notebook->findChild<QComboBox*>("Size");
    ASSERT_TRUE(size);
    ASSERT_GT(size->count(), 2) << "the family's sizes are listed";
    const int before = frame.client().editorFont().size;
    // The first listed size is taken unless it is the present one, then the second. With 8, 10 and
    // 12 listed, a present size of 8 gives 10 and a present size of 12 gives 8. This way the wait
    // below cannot succeed without a change.
    QString other = size->itemText(size->itemText(0).toInt() == before ? 1 : 0);
    size->setEditText(other);
    size->setFocus();
    QTest::keyClick(size, Qt::Key_Return);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return frame.client().editorFont().size == other.toInt(); }, 5000));
    EXPECT_TRUE(notebook->isVisible());
    tabs->setCurrentIndex(2);  // Miscellaneous: Esc cancels as in any dialog
    QSpinBox* undo = notebook->findChild<QSpinBox*>("Undo Limit");
    undo->setFocus();
    QTest::keyClick(undo, Qt::Key_Escape);
    EXPECT_TRUE(ProgramRun::gone("Configuration"));
  });
}

TEST(EditorFrameTest, TheFrameSnapsToWholeCellsAndThePlotFrameFollowsItsMinimising) {
  ProgramRun program;
  program.run({"z.kvs"}, [](EditorFrame& frame) {
    const EditorFont& font = frame.client().editorFont();
    // The new size is meant to miss the grid. With cells of 8 by 16 pixels, a frame that fitted
    // exactly would be 3 pixels too wide and 14 too high, and the frame has to correct itself.
    frame.resize(frame.width() + 3, frame.height() + font.cellHeight - 2);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          return frame.client().width() % font.cellWidth == 0 &&
                 frame.client().height() % font.cellHeight == 0;
        },
        5000))
        << frame.client().width() << "x" << frame.client().height();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return screen().columns() == frame.client().columnsFitting(); }, 5000));
    // The setting records the width of the whole frame, not that of the client inside it.
    EXPECT_EQ(frame.width(), settingValue(&Settings::edit_width));

    QWidget* plot = nullptr;
    // The plot frame is a window of its own rather than a child of the editor frame, so it is
    // searched for by object name among the top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "KurvoFrame") plot = w;
    ASSERT_TRUE(plot);
    frame.showMinimized();
    EXPECT_TRUE(QTest::qWaitFor([&] { return plot->isMinimized(); }, 5000));
    frame.showNormal();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !plot->isMinimized(); }, 5000));
  });
}

TEST(StartUpTest, AFileThatCannotBeOpenedEndsWithStatusOneAfterItsMessage) {
  ProgramRun program;
  // A folder given as the file name is something that exists but cannot be opened as a text.
  std::string directory = program.dir().path();
  bool shown = false;
  // runInteractive does not return while its message waits, so the answer has to be scheduled
  // beforehand and runs from the event loop. The result is kept in `shown` and checked after the
  // call.
  QTimer::singleShot(0, [&] {
    QDialog* message = ProgramRun::dialog("Message");
    shown = message != nullptr;
    if (message) message->done(1);
  });
  std::vector<std::string> words{"kurvo", directory};
  // The pointers refer to the characters in `words`, which must therefore live until the call is
  // over. The closing null follows the convention for argv.
  std::vector<char*> argv{words[0].data(), words[1].data(), nullptr};
  EXPECT_EQ(1, runInteractive(2, argv.data()));
  EXPECT_TRUE(shown);
}

TEST(StartUpTest, WithoutADisplayTheProgramSaysSoAndEndsWithStatusOne) {
  // The values are copied into strings because the pointers from getenv may no longer be valid
  // once the environment has been changed.
  std::string platform = getenv("QT_QPA_PLATFORM") ? getenv("QT_QPA_PLATFORM") : "";
  std::string display = getenv("DISPLAY") ? getenv("DISPLAY") : "";
  unsetenv("QT_QPA_PLATFORM");
  unsetenv("DISPLAY");
  // The program is started with neither variable set, then with a display that does not answer.
  // Both cases must end in the same way.
  ProgramResult unset = runKurvo({"examples/fit.kvs"});
  setenv("DISPLAY", ":93", 1);  // no server there
  ProgramResult silent = runKurvo({"examples/fit.kvs"});
  // The environment belongs to the whole test process, so it is put back before anything is
  // checked.
  setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
  if (display.empty())
    unsetenv("DISPLAY");
  else
    setenv("DISPLAY", display.c_str(), 1);
  EXPECT_EQ(1, unset.status) << unset.err;
  EXPECT_NE(std::string::npos, unset.err.find("no display")) << unset.err;
  EXPECT_EQ(1, silent.status) << silent.err;
  EXPECT_NE(std::string::npos, silent.err.find("no display")) << silent.err;
}

}  // namespace
}  // namespace kurvo::test
