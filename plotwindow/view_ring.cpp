/*
 * Keeps views as text in a vector used as a ring. Inserting, removing and stepping back all leave
 * current_ on an existing record, or at 0 once the ring is empty.
 */
#include "plotwindow/view_ring.h"

#include <cstdio>

#include "graphics/view.h"

namespace kurvo {

PageView wholePageView() { return {0, 0, kPageWidth, kPageHeight}; }

std::string viewText(const PageView& v) {
  char text[128];
  std::snprintf(text, sizeof text, "%g %g %g %g", v.x0, v.y0, v.x1, v.y1);
  return text;
}

bool parseViewText(const std::string& text, PageView& v) {
  return std::sscanf(text.c_str(), "%lf %lf %lf %lf", &v.x0, &v.y0, &v.x1, &v.y1) == 4;
}

void ViewRing::insertAfterCurrent(const PageView& v) {
  int at = records_.empty() ? 0 : current_ + 1;
  records_.insert(records_.begin() + at, viewText(v));
  current_ = at;
}

void ViewRing::removeCurrent() {
  if (records_.empty()) return;
  records_.erase(records_.begin() + current_);
  if (current_ >= size()) current_ = 0;
}

void ViewRing::stepBack() {
  // Adding the size first avoids a negative index: from 0 of 3, 2 % 3 gives the last record.
  if (!records_.empty()) current_ = (current_ + size() - 1) % size();
}

PageView ViewRing::current() const {
  PageView v = wholePageView();
  if (!records_.empty()) parseViewText(records_[current_], v);
  return v;
}

}  // namespace kurvo
