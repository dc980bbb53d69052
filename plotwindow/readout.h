// The coordinate read-out: the numbers in the frame's title for the point
// under the mouse (optionally relative to a reference point), the double
// click that hands them to the editor, the right click's reference point,
// and the text the editor inserts for a double click.
#pragma once

#include <string>

#include "graphics/geometry.h"

namespace kurvo {

// The text up to and including the decimal point, at most `digits` digits
// of the fraction, then the exponent part; a text without a point as it is.
std::string trimDigits(const std::string& number, int digits);
// "%g" of the value, cut to `digits` decimals.
std::string readoutNumber(double value, int digits);

// "x %5s y %5s" (or "dx %5s dy %5s" for a relative read-out), cut or padded
// with blanks to exactly 29 characters.
std::string readoutText(PagePoint value, bool relative, int digitsX, int digitsY);
// "Kurvo Display   " followed by the read-out text.
std::string readoutTitle(const std::string& text);
inline constexpr const char* kPlotTitle = "Kurvo Display";

struct ReadoutPoints {
  PagePoint refPoint;     // user coordinates; (0, 0) at start
  PagePoint lastReadout;  // the last values shown (x, y or dx, dy)
};
// Guarded by a lock of their own, which nothing else is taken under.
ReadoutPoints readoutPoints();
void setRefPoint(PagePoint user);

// The user point under a device point, through the published mapping.
PagePoint userPointAt(DevicePoint pointer);

// Mouse move: the title for the pointer; lastReadout follows it.
std::string pointerTitle(DevicePoint pointer);
// Left double click: lastReadout and the reference point follow the
// pointer, and the editor is asked to insert coordinateText.
void doubleClickReadout(DevicePoint pointer);
// The plus sign a double click leaves at the pointer, drawn with exclusive-or
// and kept among the persistent markers (takes drawingMutex).
void markPointer(DevicePoint pointer);
// Right click: the pointer becomes the reference point.
void rightClickReference(DevicePoint pointer);
// The rest of a right click, once the hit test has found the script line
// that drew the item under the pointer (-1 for none): the editor goes there.
void rightClickAt(DevicePoint pointer, int32_t hitLine);

// The text the editor inserts for a double click, given its line being
// edited and the cursor's index in it: "d%d " that deletes a pair under the
// cursor, a comma unless one or "(" is left of the cursor, then x,y.
std::string coordinateText(const std::string& line, int cursorIndex);

}  // namespace kurvo
