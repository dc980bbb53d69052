#include "ui/program_frame.h"

#include <QEvent>

#include "ui/frame_state.h"

namespace kurvo {

ProgramFrame::ProgramFrame(FrameWindow which, QWidget* parent)
    : QMainWindow(parent), which_(which) {}

void ProgramFrame::storePlacement() {
  if (!isVisible()) return;
  storeFramePlacement(which_, {x(), y(), width(), height()}, frameStateOf(*this));
}

void ProgramFrame::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  storePlacement();
}

void ProgramFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  storePlacement();
}

void ProgramFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  FrameState state = frameStateOf(*this);
  if (state == frameState_) return;
  frameState_ = state;
  frameStateChanged(state);
}

}  // namespace kurvo
