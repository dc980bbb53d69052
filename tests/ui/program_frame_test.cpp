// What both frames share: their place and size kept in the settings, and
// each change of their state told once.
#include "ui/program_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <vector>

#include "text/settings.h"

namespace kurvo {
namespace {

class RecordingFrame : public ProgramFrame {
 public:
  using ProgramFrame::expectFrameState;
  RecordingFrame() : ProgramFrame(FrameWindow::PLOT) {}
  std::vector<FrameState> told;

 protected:
  void frameStateChanged(FrameState state) override { told.push_back(state); }
};

TEST(ProgramFrame, KeepsItsPlaceAndTellsEachChangeOfItsStateOnce) {
  RecordingFrame frame;
  frame.show();
  frame.setGeometry(40, 50, 300, 200);
  QApplication::processEvents();
  Settings placed = settingsSnapshot();
  EXPECT_EQ(placed.plot_x_pos, frame.x());
  EXPECT_EQ(placed.plot_y_pos, frame.y());
  EXPECT_EQ(placed.plot_width, 300);
  EXPECT_EQ(placed.plot_height, 200);

  const Qt::WindowStates states[] = {Qt::WindowMinimized, Qt::WindowMinimized, Qt::WindowNoState,
                                     Qt::WindowMaximized, Qt::WindowNoState};
  for (Qt::WindowStates state : states) {
    frame.setWindowState(state);
    QApplication::processEvents();
  }
  EXPECT_EQ(frame.told, (std::vector<FrameState>{FrameState::MINIMISED, FrameState::NORMAL,
                                                 FrameState::MAXIMISED, FrameState::NORMAL}));
  // A minimised frame keeps the place it had when shown normally.
  EXPECT_EQ(settingsSnapshot().plot_width, 300);

  // A state taken on another frame's account is not told back.
  frame.told.clear();
  frame.expectFrameState(FrameState::MINIMISED);
  frame.setWindowState(Qt::WindowMinimized);
  QApplication::processEvents();
  EXPECT_TRUE(frame.told.empty());
}

}  // namespace
}  // namespace kurvo
