#include "plotwindow/eps_writer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "graphics/backend/backend.h"
#include "graphics/backend/postscript_backend.h"
#include "graphics/other_device.h"
#include "graphics/pages.h"
#include "graphics/state.h"
#include "graphics/view.h"
#include "graphics/window_state.h"
#include "platform/window_services.h"
#include "plotwindow/eps_body.h"
#include "plotwindow/picture_box.h"
#include "script/builtins.h"
#include "script/runner.h"
#include "text/files.h"
#include "text/linelist.h"

namespace kurvo {

namespace {

const char* const documentFrame[] = {
    "",  // the list's first line, never written
    "%!PS-Adobe-2.0 EPSF-1.2",
    "%%Title: ",
    "%%CreationDate: ",
    "%%EndComments",
    "statusdict /waittimeout 0 put",
    "0 statusdict begin jobtimeout end",
    "ne {statusdict begin 0 setjobtimeout end} if",  // leaves the operand stack as it was
    "21 21 translate",
    "0.28346 0.28346 scale",
    "/mdevice matrix currentmatrix def",
    "{ }",
    "settransfer",
    "200 dict begin",
    "/B {bind def} bind def",
    "/w {setlinewidth} B",
    "/e {eofill} B",
    "/f {fill} B",
    "/g {setgray} B",
    "/gr {grestore} B",
    "/gs {gsave} B",
    "/j {setlinejoin} B",
    "/c {setlinecap} B",
    "/l {lineto} B",
    "/m {moveto} B",
    "/mx {matrix} B",
    "/n {newpath} B",
    "/r {setrgbcolor} B",
    "/s {stroke} B",
    "/sm {setmatrix} B",
    "/cm {currentmatrix} B",
    "/cp {closepath} B",
    "/ic {initclip} B",
    "/cl {clip} B",
    "/ce {eoclip} B",
    "/md mx cm def",
    "/setmx {md sm concat} B",
    "%%EndProcSet",
    "%%EndProlog",
    "%%BeginSetup",
    "0 g 2 setlinejoin",
    "[1 0 0 1 0 0] setmx",
    "%%EndSetup",
    "%%Page: 1 1",
    "showpage",
    "%%Trailer",
    "end",
    "",  // the list's last line, never written
};

// The document under construction: a line list and the cursor lines are
// appended after.
struct Document {
  LineRecord* head = nullptr;
  LineRecord* cursor = nullptr;
  bool failed = false;
  std::string message;

  ~Document() { freeLines(head); }
  bool append(const std::string& text) {
    if (failed) return false;
    Message m;
    if (insertLine(cursor, head, text.c_str(), m, true) != 0) {
      failed = true;
      message = m;
    }
    return !failed;
  }
  // Puts the cursor on the first line containing `text`.
  void moveTo(const char* text) {
    for (LineRecord* l = head; l; l = l->next)
      if (std::strstr(l->text, text)) {
        cursor = l;
        return;
      }
  }
};

bool fileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool buildFrame(Document& doc, const std::string& title) {
  for (const char* line : documentFrame) {
    std::string text = line;
    if (text == "%%Title: ") text += title;
    if (text == "%%CreationDate: ") text += epsCreationDate();
    if (!doc.append(text)) return false;
  }
  return true;
}

std::string boundingBoxLine(const PointBox& box) {
  return formatInCLocale(80, "%%%%BoundingBox: %d %d %d %d", box.left, box.bottom, box.right,
                         box.top);
}

// Draws the displayed list through the PostScript back end, keeping the
// screen's view as it was.  Returns false when the writer's own lines could
// not be appended.
bool drawPageBody(PostScriptBackend& ps) {
  OtherDevice device;
  device.kind = DEVICE_POSTSCRIPT;
  device.outputMode = OUTPUT_POSTSCRIPT;
  device.backend = &ps;
  device.begin = [&ps] { return ps.resetState(); };
  device.end = [&ps] { return ps.resetState(); };
  return drawOnOtherDevice(device);
}

// Writes the lines between the document's empty first and last lines, each
// with a line end, and the page body after "%%Page".
bool writeFrameAndBody(const Document& doc, EpsBody& body, FILE* out) {
  for (LineRecord* l = doc.head ? doc.head->next : nullptr; l && l->next; l = l->next) {
    if (std::fputs(l->text, out) == EOF || std::fputc('\n', out) == EOF) return false;
    if (std::strstr(l->text, "%%Page") && !body.copyTo(out)) return false;
  }
  return std::fflush(out) == 0;
}

// The file through a stream of the writer's own: an export may run on any
// thread while the editor reads and writes files through its stream.
uint8_t writeDocument(const Document& doc, EpsBody& body, const std::string& path,
                      std::string& message) {
  return writePictureStream(
      path, [&](FILE* out) { return writeFrameAndBody(doc, body, out); }, message);
}

}  // namespace

uint8_t writePictureStream(const std::string& path, const std::function<bool(FILE*)>& write,
                           std::string& message) {
  switch (replaceFileWith(path, write)) {
    case FileWrite::WRITTEN:
      return EPS_WRITTEN;
    case FileWrite::NOT_OPENED:
      message = "unable to open file " + path;
      return EPS_CANNOT_OPEN;
    case FileWrite::FAILED:
      break;
  }
  message = "unable to write to file";
  return EPS_WRITE_FAILED;
}

std::string epsCreationDate() {
  std::time_t now = std::time(nullptr);
  std::tm when{};
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch && *epoch) {
    now = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
    gmtime_r(&now, &when);
  } else {
    localtime_r(&now, &when);
  }
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return formatInCLocale(64, "%s %s %02d %02d:%02d:%02d %04d\n", days[when.tm_wday % 7],
                         months[when.tm_mon % 12], when.tm_mday, when.tm_hour, when.tm_min,
                         when.tm_sec, when.tm_year + 1900);
}

uint8_t writeEpsFile(const std::string& path, const std::string& title, std::string& message,
                     bool askOverwrite) {
  message.clear();
  // Drawing switches the script's output mode: never while a script runs.
  EngineTryLock engine;
  if (!engine.owns()) {
    message = kScriptRunning;
    return EPS_SCRIPT_RUNNING;
  }
  if (askOverwrite && fileExists(path) && !windows::confirm("File already exists continue?")) {
    message = "File not writen";
    return EPS_DECLINED;
  }
  Document doc;
  if (!buildFrame(doc, title)) {
    message = doc.message;
    return EPS_OUT_OF_MEMORY;
  }
  // The body waits until the box of its ink, which the header names, is known.
  EpsBody body;
  PostScriptBackend ps([&body](std::string_view line) { return body.appendLine(line); });
  bool drawn = drawPageBody(ps);
  if (!drawn || doc.failed) {
    message = doc.failed ? doc.message : "out of dynamic memory";
    return EPS_OUT_OF_MEMORY;
  }
  doc.moveTo("%!PS");
  if (!doc.append(boundingBoxLine(sheetBoundingBox(ps.boundingBox())))) {
    message = doc.message;
    return EPS_OUT_OF_MEMORY;
  }
  return writeDocument(doc, body, path, message);
}

}  // namespace kurvo
