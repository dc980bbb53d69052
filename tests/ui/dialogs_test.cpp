// The modal service and the dialogs of the core's questions, on real
// widgets: asked from another thread or from the GUI thread, answered by
// clicks and keys, refused at shutdown.
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <future>
#include <thread>

#include "ui/gui_thread.h"
#include "ui/modal_service.h"
#include "ui/qt_window_services.h"

namespace kurvo {
namespace {

// The visible dialog of that title, waiting for it to open (null after 5 s).
QDialog* openDialog(const QString& title) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 5000) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(w);
      if (dialog && dialog->isVisible() && dialog->windowTitle() == title) return dialog;
    }
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return nullptr;
}

QPushButton* button(QDialog* dialog, const QString& text) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

// Runs `ask` on another thread and gives its answer once the GUI thread has
// done `answer` on the dialog titled `title`.
template <class Ask, class Answer>
auto askedElsewhere(Ask ask, const QString& title, Answer answer) {
  auto result = std::async(std::launch::async, ask);
  QDialog* dialog = openDialog(title);
  EXPECT_NE(dialog, nullptr) << title.toStdString();
  if (dialog) answer(dialog);
  // An answer that never comes fails the test instead of hanging it (the
  // dialog is closed, which answers it).
  QElapsedTimer clock;
  clock.start();
  while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    QApplication::processEvents();
    if (clock.elapsed() > 10000) {
      ADD_FAILURE() << "no answer to " << title.toStdString();
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
      clock.restart();
    }
  }
  return result.get();
}

struct Frame {
  Frame() {
    widget.resize(600, 800);
    widget.show();
    services.setFrame(&widget);
  }
  QWidget widget;
  QtWindowServices services;
};

TEST(Dialogs, AQuestionFromAnotherThreadWaitsForItsAnswer) {
  Frame f;
  EXPECT_TRUE(askedElsewhere(
      [&] { return f.services.confirm("Quit without saving?"); }, "Exit Confirmation",
      [](QDialog* d) { QTest::mouseClick(button(d, "&Yes"), Qt::LeftButton); }));
  EXPECT_FALSE(askedElsewhere([&] { return f.services.confirm("Quit without saving?"); },
                              "Exit Confirmation",
                              [](QDialog* d) { QTest::keyClick(d, Qt::Key_N); }));
  // Esc and Return (No is the default) both answer No.
  EXPECT_FALSE(askedElsewhere([&] { return f.services.confirm("q"); }, "Exit Confirmation",
                              [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }));
  EXPECT_FALSE(askedElsewhere([&] { return f.services.confirm("q"); }, "Exit Confirmation",
                              [](QDialog* d) { QTest::keyClick(d, Qt::Key_Return); }));
}

TEST(Dialogs, TheMessageShowsItsTextUntilConfirmed) {
  Frame f;
  std::string shown;
  askedElsewhere(
      [&] {
        f.services.message("unexpected end of file");
        return 0;
      },
      "Message",
      [&](QDialog* d) {
        EXPECT_TRUE(d->isModal() || d->windowModality() != Qt::NonModal);
        EXPECT_EQ(d->parentWidget(), &f.widget);
        shown = d->findChild<QLabel*>()->text().toStdString();
        QTest::mouseClick(button(d, "Confirm"), Qt::LeftButton);
      });
  EXPECT_EQ(shown, "unexpected end of file");
}

TEST(Dialogs, ReplaceAnswersByButtonOrLetter) {
  Frame f;
  struct Case {
    Qt::Key key;
    int answer;
  };
  const Case cases[] = {{Qt::Key_Y, REPLACE_YES},       {Qt::Key_N, REPLACE_NO},
                        {Qt::Key_Q, REPLACE_QUIT},      {Qt::Key_G, REPLACE_GO},
                        {Qt::Key_U, REPLACE_UNDO_LAST}, {Qt::Key_Escape, REPLACE_QUIT}};
  for (const Case& c : cases) {
    int answer = askedElsewhere([&] { return f.services.replaceQuestion(3); }, "Replace?",
                                [&](QDialog* d) { QTest::keyClick(d, c.key); });
    EXPECT_EQ(answer, c.answer) << c.key;
  }
  EXPECT_EQ(askedElsewhere([&] { return f.services.replaceQuestion(3); }, "Replace?",
                           [](QDialog* d) { QTest::mouseClick(button(d, "&Go"), Qt::LeftButton); }),
            REPLACE_GO);
}

// Clear of the cursor: a cursor on row 3 of a 40-row screen puts the dialog
// in the lower part of the frame, on row 30 in the upper part.
TEST(Dialogs, ReplaceIsPlacedClearOfTheCursor) {
  EXPECT_EQ(replaceQuestionCentre(0, 800, 3, 1, 40), 600);
  EXPECT_EQ(replaceQuestionCentre(0, 800, 30, 1, 40), 200);
  EXPECT_EQ(replaceQuestionCentre(100, 500, 19, 1, 40), 400);  // (40 - 1) / 2 = 19: upper half
  EXPECT_EQ(replaceQuestionCentre(100, 500, 20, 1, 40), 200);
}

TEST(Dialogs, HelpTextShowsTheLines) {
  Frame f;
  QString text;
  askedElsewhere(
      [&] {
        f.services.helpText({"=====Top of File======", "moveto(x, y)", "=====End of File======"});
        return 0;
      },
      "Help Text",
      [&](QDialog* d) {
        auto* edit = d->findChild<QPlainTextEdit*>();
        EXPECT_TRUE(edit->isReadOnly());
        text = edit->toPlainText();
        QTest::keyClick(d, Qt::Key_Escape);
      });
  EXPECT_EQ(text, "=====Top of File======\nmoveto(x, y)\n=====End of File======\n");
}

// Asked on the GUI thread itself (a hook called from a widget's handler),
// the question waits in a local event loop.
TEST(Dialogs, AQuestionOnTheGuiThreadWaitsInALocalLoop) {
  Frame f;
  QTimer::singleShot(0, [] {
    if (QDialog* d = openDialog("Exit Confirmation")) QTest::keyClick(d, Qt::Key_Y);
  });
  EXPECT_TRUE(f.services.confirm("File already exists continue?"));
}

// Shutdown answers the question that waits with No and closes its dialog;
// a later question is refused without a dialog.
TEST(Dialogs, ShutdownAnswersWhatWaits) {
  Frame f;
  auto waiting = std::async(std::launch::async, [&] { return f.services.confirm("q?"); });
  QDialog* dialog = openDialog("Exit Confirmation");
  ASSERT_NE(dialog, nullptr);
  QPointer<QDialog> shown = dialog;
  f.services.shutDown();
  EXPECT_EQ(waiting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_FALSE(waiting.get());
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(!shown || !shown->isVisible());
  EXPECT_FALSE(f.services.confirm("again?"));
  EXPECT_EQ(f.services.replaceQuestion(1), REPLACE_QUIT);
}

// The frames hear of snapshots on the GUI thread, a burst of them once.
TEST(Dialogs, NewsReachTheGuiThreadOnce) {
  Frame f;
  std::atomic<int> snapshots{0}, finished{0};
  bool onGui = true;
  QtWindowServices::Listeners listeners;
  listeners.snapshot = [&] {
    onGui = onGui && onGuiThread();
    ++snapshots;
  };
  listeners.editorFinished = [&] { ++finished; };
  f.services.setListeners(listeners);
  std::thread editor([&] {
    for (int i = 0; i < 100; ++i) f.services.snapshotPublished();
    f.services.editorFinished();
  });
  editor.join();
  QElapsedTimer clock;
  clock.start();
  while (finished == 0 && clock.elapsed() < 5000) QApplication::processEvents();
  EXPECT_EQ(finished, 1);
  EXPECT_GE(snapshots, 1);
  EXPECT_LT(snapshots, 100);
  EXPECT_TRUE(onGui);
}

TEST(Dialogs, ThePromptShowsWithoutTakingTheFocus) {
  Frame f;
  f.widget.activateWindow();
  f.services.prompt("Insert Ctrl Char: type a letter");
  auto* prompt = f.widget.findChild<PromptWindow*>();
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->text(), "Insert Ctrl Char: type a letter");
  EXPECT_TRUE(prompt->testAttribute(Qt::WA_ShowWithoutActivating));
  f.services.prompt("");
  EXPECT_EQ(prompt->text(), "");
}

}  // namespace
}  // namespace kurvo
