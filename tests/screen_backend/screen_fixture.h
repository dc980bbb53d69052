// Scripts run through the runner with an image selected as the screen, as
// --png and the plot window do, and the image's pixels read back in device
// points (origin at the lower left).
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>

#include "platform/qt/gpi_qt.h"
#include "platform/qt/plot_image.h"
#include "screen_backend/plot_image_observer.h"
#include "screen_backend/screen_backend.h"

namespace kurvo {
struct FileRecord;
}

namespace kurvo::test {

// The smallest box of device points holding every pixel that is not white.
struct InkExtent {
  int left = 0, right = -1, bottom = 0, top = -1;
  int count = 0;
};

class ScreenTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new white image of the size as the screen, with the unzoomed view of
  // its shape; the picture and the graphics state start afresh.
  void useImage(int width, int height);
  // A plot window's image as the screen instead, published through its
  // drawing observer.
  void usePlotImage(int width, int height);
  // Runs `source` as a new script; returns 0 or the error's message.
  std::string run(const std::string& source);
  // Replaces line `number` (from 1) of the script and runs it again, as an
  // edit in the editor followed by Exec.
  std::string runEdited(int number, const std::string& text);
  void setIncUpdate(bool on);

  // The image as drawn (the space's painting ended first).
  const QImage& image();
  RgbColour at(int x, int y);
  bool inked(int x, int y) { return !(at(x, y) == RgbColour{255, 255, 255}); }
  InkExtent extent();
  // The device point of a page point, rounded.
  GpiPoint device(double x, double y);

  std::unique_ptr<QImage> image_;
  std::unique_ptr<QtPresentationSpace> space_;
  std::unique_ptr<ScreenBackend> screen_;
  std::unique_ptr<PlotImage> plot_;
  std::unique_ptr<PlotImageObserver> observer_;

 private:
  std::string runBuffer();
  void freeScript();
  FileRecord* ring_ = nullptr;
};

// With the plotting library's built-ins, its fonts and symbols.
class PlottingScreenTest : public ScreenTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace kurvo::test
