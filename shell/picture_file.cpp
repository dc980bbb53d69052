/*
 * Connects a script run with the writing of its picture. The caller's write function runs inside
 * the callback of runScriptFile, while the run's buffers still exist. The file helpers all go
 * through writePictureStream, so they share its handling of failures.
 */
#include "shell/picture_file.h"

#include <cstdio>

#include "graphics/other_device.h"
#include "graphics/state.h"
#include "plotwindow/eps_writer.h"
#include "plotwindow/picture_box.h"
#include "shell/batch_run.h"

namespace kurvo {

int writePictureOfScript(const std::string& script,
                         const std::function<bool(std::string& message)>& write) {
  return runScriptFile(script, [&](int status) {
    std::string message;
    // A failed write replaces the script's own status, be it 0 or 1, with 2.
    if (!write(message)) {
      std::fprintf(stderr, "kurvo: %s\n", message.c_str());
      return 2;
    }
    return status;
  });
}

bool drawOnFilePage(Backend& backend, const PointBox& page, int unitsPerPoint) {
  OtherDevice device;
  device.kind = DEVICE_FILE_PAGE;
  device.page = page;
  device.unitsPerPoint = unitsPerPoint;
  device.outputMode = OUTPUT_POSTSCRIPT;
  // The device only points to the caller's backend, which must outlive the drawing.
  device.backend = &backend;
  return drawOnOtherDevice(device);
}

bool writePictureFile(const std::string& path, const std::function<bool(FILE*)>& write,
                      std::string& message) {
  return writePictureStream(path, write, message) == EPS_WRITTEN;
}

bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& message) {
  auto write = [bytes](FILE* out) {
    // A short count is a failed write.
    return std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  };
  return writePictureFile(path, write, message);
}

}  // namespace kurvo
