/*
 * Prints in one blocking call: the queue names are listed, the caller's callback picks one when
 * there are several, a QPrinter is opened on it, and the picture is drawn through a ScreenBackend
 * presented as an OtherDevice. Each failure fills the message and returns its own non-zero status.
 */
#include "plotwindow/qt/printing.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include "graphics/other_device.h"
#include "graphics/state.h"
#include "graphics/view.h"
#include "platform/qt/gpi_qt.h"
#include "screen_backend/screen_backend.h"

namespace kurvo {

namespace {

enum PrintStatus : int { PRINTED = 0, NO_QUEUE = 1, QUEUE_UNUSABLE = 2, JOB_FAILED = 3 };

std::vector<std::string> queueNames() {
  std::vector<std::string> names;
  for (const QString& name : QPrinterInfo::availablePrinterNames())
    names.push_back(name.toStdString());
  return names;
}

// Draws the picture on the page; false when the job could not be started.
bool drawPage(QPrinter& printer) {
  // A printable width of 8 inches at 600 dots per inch gives 4800 pixels here.
  QRect area = printer.pageLayout().paintRectPixels(printer.resolution());
  QtPresentationSpace space(printer);
  ScreenBackend backend(space);
  OtherDevice device;
  device.kind = DEVICE_PRINTER;
  device.outputMode = OUTPUT_PRINTER;
  device.width = area.width();
  device.height = area.height();
  device.backend = &backend;
  // The lambdas and the backend pointer refer to locals, so the device must not be used after this
  // function returns.
  device.begin = [&space] { return space.beginDrawing(); };
  device.end = [&space] {
    space.endDrawing();
    return true;
  };
  return drawOnOtherDevice(device);
}

}  // namespace

int printPicture(const std::string& documentName, const ChooseQueue& choose, std::string& message) {
  std::vector<std::string> queues = queueNames();
  if (queues.empty()) {
    message = "No printer object found";
    return NO_QUEUE;
  }
  int chosen = 0;
  if (queues.size() > 1) {
    chosen = choose ? choose(queues) : -1;
    // With three queues, 0 to 2 are accepted; -1, a missing callback or an index of 3 returns
    // PRINTED with the message untouched, so that cancelling is not reported as a failure.
    if (chosen < 0 || size_t(chosen) >= queues.size()) return PRINTED;
  }
  const std::string& queue = queues[size_t(chosen)];
  QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(queue));
  if (info.isNull()) {
    message = "The printer or class does not exist: " + queue;
    return QUEUE_UNUSABLE;
  }
  QPrinter printer(info, QPrinter::HighResolution);
  printer.setResolution(kPrintResolution);
  printer.setDocName(QString::fromStdString(documentName));
  printer.setCreator("Kurvo");
  printer.setFullPage(false);
  if (!printer.isValid()) {
    message = "The printer or class is not shared: " + queue;
    return QUEUE_UNUSABLE;
  }
  // The printer's state is read after drawing, because an error can arise during the job even when
  // the drawing itself reports success.
  if (!drawPage(printer) || printer.printerState() == QPrinter::Error) {
    message = "Unable to print: the job for " + queue + " was not accepted";
    return JOB_FAILED;
  }
  return PRINTED;
}

}  // namespace kurvo
