// A ring of views with a current record: the zoom history and the saved
// views.  Each record holds a view as the text "%g %g %g %g" of its corners
// x0 y0 x1 y1, so that a view read back is the rounded one.
#pragma once

#include <string>
#include <vector>

namespace kurvo {

struct PageView {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const PageView&) const = default;
};

// The whole page, 0 0 20 26.
PageView wholePageView();

std::string viewText(const PageView& v);
// False when the text does not hold four numbers.
bool parseViewText(const std::string& text, PageView& v);

class ViewRing {
 public:
  bool empty() const { return records_.empty(); }
  int size() const { return int(records_.size()); }
  // Inserts the view after the current record; it becomes current.
  void insertAfterCurrent(const PageView& v);
  // Removes the current record; the one after it becomes current.
  void removeCurrent();
  // Makes the record before the current one current, round the ring.
  void stepBack();
  // The current record's view (the whole page when the ring is empty).
  PageView current() const;
  void clear() { records_.clear(), current_ = 0; }

 private:
  std::vector<std::string> records_;
  int current_ = 0;
};

}  // namespace kurvo
