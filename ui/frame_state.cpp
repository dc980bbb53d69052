/*
 * Reads a window's state, testing minimised first because Qt can report both states together.
 */
#include "ui/frame_state.h"

#include <QWidget>

namespace kurvo {

FrameState frameStateOf(const QWidget& window) {
  if (window.isMinimized()) return FrameState::MINIMISED;
  if (window.isMaximized()) return FrameState::MAXIMISED;
  return FrameState::NORMAL;
}

}  // namespace kurvo
