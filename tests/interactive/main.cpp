// The interactive program's tests: the whole program with its frames, on
// the offscreen platform, each run in a directory of its own (the editor
// writes kurvo.cfg into the current directory when it ends).
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "text/files.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  // The fonts, help files and kurvo.h of the build.
  kurvo::setProgramDirectory(KURVO_RUNTIME_DIR "/");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
