// A frame window's state as the two frames follow each other.
#pragma once

#include "platform/window_services.h"

class QWidget;

namespace kurvo {

FrameState frameStateOf(const QWidget& window);

}  // namespace kurvo
