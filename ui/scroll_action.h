// A Qt scroll bar's action as the frames' scroll-bar handling reads it.
#pragma once

#include "plotwindow/scroll_bars.h"

namespace kurvo {

// QAbstractSlider::SliderAction as a ScrollAction (OTHER for the rest).
ScrollAction scrollActionOf(int sliderAction);

}  // namespace kurvo
