// Printing to a CUPS scheduler that the test starts: with one queue the job
// goes straight to it under the editor's file's name, its PDF holding the
// picture's ink where the page puts it; with two, "Select Printer" chooses
// the queue, and Cancel prints nothing and says nothing.
#include "plotwindow/qt/printing.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTest>
#include <cmath>
#include <filesystem>

#include "cups_daemon.h"
#include "plot_window_fixture.h"
#include "support/ghostscript.h"

namespace kurvo::test {
namespace {

// The roof spans 4 to 16 cm of the page's 20, its top at 19 of 26 cm.
const char* const kRoof =
    "main()\n"
    "{\n"
    "  moveto(4, 14); lineto(10, 19); lineto(16, 14); closepath();\n"
    "  fill();\n"
    "}\n";

class PrintingTest : public PlotWindowTest {
 protected:
  static void SetUpTestSuite() { cups_ = new CupsDaemon; }
  static void TearDownTestSuite() {
    delete cups_;
    cups_ = nullptr;
  }
  void SetUp() override {
    PlotWindowTest::SetUp();
    ASSERT_TRUE(cups_->running()) << cups_->problem();
  }

  // Waits for the "Select Printer" dialog while the worker waits for it.
  QDialog* selectPrinter() {
    for (int i = 0; i < 200; ++i) {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "SelectPrinter" && w->isVisible()) return static_cast<QDialog*>(w);
      QTest::qWait(25);
    }
    return nullptr;
  }

  static CupsDaemon* cups_;
};

CupsDaemon* PrintingTest::cups_ = nullptr;

TEST_F(PrintingTest, OneQueueGetsTheJobUnderTheFilesName) {
  ASSERT_TRUE(cups_->addQueue("single"));
  start(kRoof);
  runScript();
  window_->printPicture();
  settle();
  ASSERT_TRUE(cups_->awaitJob("single"));
  std::string pdf = readFile(cups_->output("single"));
  ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
  std::optional<InkBox> ink = measuredInk(cups_->output("single"));
  ASSERT_TRUE(ink);
  // The printable area in the printer's pixels holds the page with a
  // margin at the left and bottom, mapped to the rest of it.
  QPrinter printer(QPrinterInfo::printerInfo("single"));
  QRectF area = printer.pageLayout().paintRect(QPageLayout::Point);
  double paperHeight = printer.pageLayout().fullRect(QPageLayout::Point).height();
  double pixel = 72.0 / kPrintResolution;
  double width = std::round(area.width() / pixel), height = std::round(area.height() / pixel);
  double margin = std::round((width - width * 0.9803921568627452) / 2);
  auto x = [&](double cm) {
    return area.left() + (margin + cm * (width - margin - 1) / 20) * pixel;
  };
  auto y = [&](double cm) {
    return paperHeight - area.bottom() + (margin + cm * (height - margin - 1) / 26) * pixel;
  };
  EXPECT_NEAR(ink->left, x(4), 1);
  EXPECT_NEAR(ink->right, x(16), 1);
  EXPECT_NEAR(ink->bottom, y(14), 1);
  EXPECT_NEAR(ink->top, y(19), 1);
  // The screen goes on with its own view.
  settle();
  EXPECT_GT(inkedPixels(grab()), 1000);
  ASSERT_TRUE(cups_->removeQueue("single"));
}

TEST_F(PrintingTest, SelectPrinterChoosesAmongSeveralAndCancelPrintsNothing) {
  ASSERT_TRUE(cups_->addQueue("left"));
  ASSERT_TRUE(cups_->addQueue("right"));
  start(kRoof);
  runScript();

  window_->printPicture();
  QDialog* dialog = selectPrinter();
  ASSERT_NE(dialog, nullptr);
  auto* queues = dialog->findChild<QListWidget*>("queues");
  ASSERT_NE(queues, nullptr);
  QList<QListWidgetItem*> right = queues->findItems("right", Qt::MatchExactly);
  ASSERT_EQ(right.size(), 1);
  queues->setCurrentItem(right.front());
  QTest::keyClick(queues, Qt::Key_Return);  // Enter acts as OK
  settle();
  ASSERT_TRUE(cups_->awaitJob("right"));
  EXPECT_FALSE(std::filesystem::exists(cups_->output("left")));

  window_->printPicture();
  dialog = selectPrinter();
  ASSERT_NE(dialog, nullptr);
  dialog->reject();
  settle();
  EXPECT_TRUE(editor_->takeMessages().empty());
  EXPECT_FALSE(std::filesystem::exists(cups_->output("left")));
  ASSERT_TRUE(cups_->removeQueue("left"));
  ASSERT_TRUE(cups_->removeQueue("right"));
}

TEST_F(PrintingTest, NoQueueIsSaidInTheMessageDialog) {
  start(kRoof);
  window_->printPicture();
  settle();
  EXPECT_EQ(editor_->takeMessages(), (std::vector<std::string>{"No printer object found"}));
}

}  // namespace
}  // namespace kurvo::test
