/*
 * Maps the action number of a Qt slider to a ScrollAction with a single stateless switch.
 */
#include "ui/scroll_action.h"

#include <QAbstractSlider>

namespace kurvo {

ScrollAction scrollActionOf(int sliderAction) {
  switch (sliderAction) {
    case QAbstractSlider::SliderSingleStepSub:
      return ScrollAction::LINE_BACK;
    case QAbstractSlider::SliderSingleStepAdd:
      return ScrollAction::LINE_FORWARD;
    case QAbstractSlider::SliderPageStepSub:
      return ScrollAction::PAGE_BACK;
    case QAbstractSlider::SliderPageStepAdd:
      return ScrollAction::PAGE_FORWARD;
    case QAbstractSlider::SliderMove:
      return ScrollAction::SLIDER_TRACK;
    // The jumps to either end, SliderToMinimum and SliderToMaximum, land here along with
    // SliderNoAction.
    default:
      return ScrollAction::OTHER;
  }
}

}  // namespace kurvo
