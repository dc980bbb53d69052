// What both top-level frames (the editor's and the plot window) share: their
// place and size kept in the settings as they change, and their state
// (minimised, restored, maximised) followed as it changes.
#pragma once

#include <QMainWindow>
#include <QScrollBar>

#include "plotwindow/frame_placement.h"

namespace kurvo {

class ProgramFrame : public QMainWindow {
 public:
  explicit ProgramFrame(FrameWindow which, QWidget* parent = nullptr);

 protected:
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

  // The frame's client with its vertical bar on the right and its
  // horizontal bar below, edge to edge.
  void setScrolledClient(QWidget* client, QScrollBar* vertical, QScrollBar* horizontal);

  // Told once per change of the frame's state, after the change.
  virtual void frameStateChanged(FrameState state) { (void)state; }
  // A state the frame is about to take on another frame's account: its
  // change is not told.
  void expectFrameState(FrameState state) { frameState_ = state; }

 private:
  void storePlacement();

  FrameWindow which_;
  FrameState frameState_ = FrameState::NORMAL;
};

}  // namespace kurvo
