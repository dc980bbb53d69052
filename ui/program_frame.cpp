/*
 * Saves a top-level frame's place and size as it moves or resizes, and passes on changes of its
 * state. Each event goes to QMainWindow first; the placement or state is then read from the frame
 * itself.
 */
#include "ui/program_frame.h"

#include <QEvent>
#include <QGridLayout>

#include "ui/frame_state.h"

namespace kurvo {

ProgramFrame::ProgramFrame(FrameWindow which, QWidget* parent)
    : QMainWindow(parent), which_(which) {}

void ProgramFrame::setScrolledClient(QWidget* client, QScrollBar* vertical,
                                     QScrollBar* horizontal) {
  auto* centre = new QWidget;
  auto* grid = new QGridLayout(centre);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  grid->addWidget(client, 0, 0);
  grid->addWidget(vertical, 0, 1);
  grid->addWidget(horizontal, 1, 0);
  setCentralWidget(centre);
}

void ProgramFrame::storePlacement() {
  // A hidden frame stores nothing, so sizes set before it is shown leave the settings alone.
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
  // Also equal when expectFrameState() set the state beforehand, which keeps that change untold.
  if (state == frameState_) return;
  frameState_ = state;
  frameStateChanged(state);
}

}  // namespace kurvo
