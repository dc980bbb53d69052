// A Qt key event as the frames' keyboard translation reads it.
#pragma once

#include "frame/key_translation.h"

class QKeyEvent;

namespace kurvo {

KeyPress keyPressOf(const QKeyEvent& event);

}  // namespace kurvo
