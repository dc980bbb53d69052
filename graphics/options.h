// The option changes that set makes and other parts reuse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kurvo {

// The page is turned about this width (cm) when pagerot goes on or off.
inline constexpr double kPageWidthForRotation = 20;

// The text get gives for an option's value (its keyword, or the number);
// error 38 for pattoff and codes outside 0-32.
std::string optionText(int32_t code);

// Turns the page to landscape or back; the value in force does nothing.
void setPageRotation(bool on);
// Selects the dash pattern: all elements 0 is solid; otherwise a slot with
// the same elements is reused or the next free slot takes them (error 46
// when all nine are taken; error 41 for a negative element, a zero sum or
// an element that is not finite).  Elements below kDashFloor are raised to
// it.  An option item marks the change in the path.
void setLineStyle(const std::vector<double>& elements);
// The slot 1-9 holding exactly these elements, reused with phase 0, or a new one.
int dashSlotFor(const std::vector<double>& elements);

}  // namespace kurvo
