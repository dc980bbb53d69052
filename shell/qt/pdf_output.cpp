#include "shell/qt/pdf_output.h"

#include <QBuffer>
#include <QByteArray>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "graphics/backend/postscript_backend.h"
#include "platform/qt/gpi_qt.h"
#include "plotwindow/picture_box.h"
#include "screen_backend/screen_backend.h"
#include "script/builtins.h"
#include "shell/batch.h"
#include "shell/pdf_output_paths.h"
#include "shell/picture_file.h"

namespace kurvo {

namespace {

// Device units of the PDF page: 0.01 pt, 28 to the EPS file's 0.1 mm.  On a
// finer grid a plot of a million points is a million numbers to write and
// compress.
constexpr int kPdfUnitsPerPoint = 100;

// The EPS file's greys in the colour table's eight bits.
ColourTable greyColours() {
  ColourTable table = kLogicalColours;
  for (int i = 0; i < 8; ++i) {
    auto level = uint8_t(std::lround(greyLevel(i) * 255));
    table[i] = {level, level, level};
  }
  return table;
}

// A writer whose page is `page` in points, in the PDF page's device units.
void setUpPage(QPdfWriter& writer, const PointBox& page, const std::string& title) {
  writer.setResolution(72 * kPdfUnitsPerPoint);
  QSizeF size(page.right - page.left, page.top - page.bottom);
  writer.setPageSize(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
  writer.setTitle(QString::fromStdString(title));
  writer.setCreator(kVersionText);
}

}  // namespace

void setPdfCreationDate(std::string& pdf) {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (!epoch || !*epoch) return;
  const std::string key = "/CreationDate (D:";
  size_t at = pdf.find(key);
  if (at == std::string::npos) return;
  at += key.size();
  size_t end = pdf.find(')', at);
  if (end == std::string::npos) return;
  std::time_t when = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
  std::tm utc{};
  gmtime_r(&when, &utc);
  std::string date =
      formatInCLocale(32, "%04d%02d%02d%02d%02d%02d", utc.tm_year + 1900, utc.tm_mon + 1,
                      utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  // The writer gives "Z" for UTC, else the offset as +HH'mm'.
  size_t length = end - at;
  if (length == date.size() + 1) {
    date += "Z";
  } else if (length == date.size() + 7) {
    date += "+00'00'";
  } else {
    return;
  }
  pdf.replace(at, length, date);
}

bool writePdfFile(const std::string& path, const std::string& title, std::string& message) {
  PointBox page = pictureBoundingBox();
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    setUpPage(writer, page, title);
    QtPresentationSpace space(writer);
    space.placePointsOnCoordinates();
    if (!space.beginDrawing()) {
      message = "unable to draw the PDF page";
      return false;
    }
    StraightRunSpace paths(space);
    ScreenBackend screen(paths, greyColours());
    bool drawn = drawOnFilePage(screen, page, kPdfUnitsPerPoint);
    space.endDrawing();
    if (!drawn) {
      message = "out of dynamic memory";
      return false;
    }
  }
  std::string pdf = bytes.toStdString();
  setPdfCreationDate(pdf);
  return writeWholeFile(path, pdf, message);
}

int writePdfOfScript(const std::string& out, const std::string& script) {
  return writePictureOfScript(
      script, [&](std::string& message) { return writePdfFile(out, script, message); });
}

}  // namespace kurvo
