// The EPS file command: Qt's own save dialog names the file, the writer
// runs on the worker and asks before it replaces a file; a refusal or a
// failure is said in the Message dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include "plot_window_fixture.h"
#include "support/run_program.h"

namespace kurvo::test {
namespace {

const char* const kBox = "main()\n{\n  box(2, 2, 6, 5);\n  stroke();\n}\n";

class EpsCommandTest : public PlotWindowTest {
 protected:
  // Answers the save dialog, once it shows, with `path` (empty: Cancel).
  void answerSaveDialog(const std::string& path) {
    QTimer::singleShot(0, [path] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog || !dialog->isVisible()) continue;
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        if (path.empty()) return dialog->reject();
        dialog->selectFile(QString::fromStdString(path));
        return static_cast<QDialog*>(dialog)->accept();  // as OK does
      }
      ADD_FAILURE() << "no save dialog";
    });
  }
};

TEST_F(EpsCommandTest, TheChosenFileGetsThePictureTitledAfterTheEditorsFile) {
  start(kBox);
  runScript();
  TempDir out;
  answerSaveDialog(out.file("picture.eps"));
  window_->command(333);
  settle();
  std::string eps = readFile(out.file("picture.eps"));
  EXPECT_EQ(eps.substr(0, 23), "%!PS-Adobe-2.0 EPSF-1.2");
  EXPECT_NE(eps.find("%%Title: t.kvs\n"), std::string::npos);
  // The screen still shows the picture.
  EXPECT_GT(inkedPixels(grab()), 100);
}

TEST_F(EpsCommandTest, ReplacingAFileIsAskedAndCancelWritesNothing) {
  start(kBox);
  runScript();
  TempDir out;
  std::string path = out.write("old.eps", "old");
  editor_->answer("File already exists continue?", false);
  answerSaveDialog(path);
  window_->command(333);
  settle();
  EXPECT_EQ(readFile(path), "old");
  EXPECT_EQ(editor_->takeMessages(), (std::vector<std::string>{"File not writen"}));

  answerSaveDialog("");
  window_->command(333);
  settle();
  EXPECT_EQ(readFile(path), "old");
  EXPECT_TRUE(editor_->takeMessages().empty());
}

TEST_F(EpsCommandTest, AFileThatCannotBeOpenedIsSaid) {
  start(kBox);
  runScript();
  window_->writeEps("/nonexistent-dir/p.eps");
  settle();
  EXPECT_EQ(editor_->takeMessages(),
            (std::vector<std::string>{"unable to open file /nonexistent-dir/p.eps"}));
}

}  // namespace
}  // namespace kurvo::test
