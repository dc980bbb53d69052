#include "shell/picture_file.h"

#include <cstdio>

#include "graphics/other_device.h"
#include "graphics/state.h"
#include "plotwindow/picture_box.h"
#include "shell/batch_run.h"

namespace kurvo {

int writePictureOfScript(const std::string& script,
                         const std::function<bool(std::string& message)>& write) {
  return runScriptFile(script, [&](int status) {
    std::string message;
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
  device.backend = &backend;
  return drawOnOtherDevice(device);
}

bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& message) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    message = "unable to open file " + path;
    return false;
  }
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  written = std::fclose(out) == 0 && written;
  if (!written) message = "unable to write to file";
  return written;
}

}  // namespace kurvo
