#include "graphics/pages_redraw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "graphics/items.h"
#include "graphics/painting.h"
#include "graphics/view.h"

namespace kurvo {

namespace {

// Device units per side of a grid cell.
constexpr int kCellSize = 8;
// Device units added around a box: rounding to whole device points and
// thin lines of one device unit.
constexpr double kDeviceMargin = 2;

// The cells a box covers, inclusive; empty when the box misses the device.
struct CellSpan {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
  bool empty() const { return x0 > x1 || y0 > y1; }
  void add(const CellSpan& other) {
    if (other.empty()) return;
    if (empty()) {
      *this = other;
      return;
    }
    x0 = std::min(x0, other.x0);
    y0 = std::min(y0, other.y0);
    x1 = std::max(x1, other.x1);
    y1 = std::max(y1, other.y1);
  }
};

bool drawsOnDevice(const DisplayItem& item) { return drawsPieces(item) && item.colour != -1; }

// A box on the device around page points, each grown by its reach (page
// units) and the device margin.
struct DeviceExtent {
  double lowX = 1e308, lowY = 1e308, highX = -1e308, highY = -1e308;
  void add(PagePoint p, double reach) {
    DevicePoint d = toDevice(p);
    double rx = reach / viewMapping.ux + kDeviceMargin, ry = reach / viewMapping.uy + kDeviceMargin;
    lowX = std::min(lowX, d.x - rx);
    lowY = std::min(lowY, d.y - ry);
    highX = std::max(highX, d.x + rx);
    highY = std::max(highY, d.y + ry);
  }
};

// What was painted anew in each device cell: a bit per colour, and one for
// the erase.  Painting a colour again over itself changes no pixel (the
// screen draws without antialiasing), so an item needs drawing again only
// where another colour was painted or an item was erased.
class DirtyCells {
 public:
  explicit DirtyCells(const DeviceBox& box)
      : box_(box),
        columns_(cellsOver(box.xMin, box.xMax)),
        rows_(cellsOver(box.yMin, box.yMax)),
        cells_(size_t(columns_) * size_t(rows_), 0) {}

  static constexpr uint16_t kErased = 1u << 15;
  static uint16_t colourBit(int colour) { return uint16_t(1u << (colour & 7)); }

  bool any() const { return any_; }

  // The cells the item's drawing may reach: a segment's ends each with the
  // reach of its code, another item's box with the item's reach.
  CellSpan span(const DisplayItem& item) const {
    if (!drawsOnDevice(item)) return {};
    DeviceExtent e;
    if (item.itemClass() == ItemClass::Line) {
      e.add(item.p0, item.reachAround(item.startCode));
      e.add(item.p1, item.reachAround(item.endCode));
    } else {
      e.add(item.p0, item.reach());
      e.add(item.p1, item.reach());
    }
    CellSpan s;
    if (!cellRange(e.lowX, e.highX, box_.xMin, columns_, s.x0, s.x1) ||
        !cellRange(e.lowY, e.highY, box_.yMin, rows_, s.y0, s.y1))
      return {};
    return s;
  }

  void mark(const CellSpan& s, uint16_t painted) {
    for (int y = s.y0; y <= s.y1; ++y) {
      auto row = cells_.begin() + index(s.x0, y), end = row + (s.x1 - s.x0 + 1);
      for (auto cell = row; cell != end; ++cell) *cell |= painted;
    }
    any_ = any_ || !s.empty();
  }

  // Whether something other than `colour` was painted in the cells.
  bool meets(const CellSpan& s, int colour) const {
    uint16_t other = uint16_t(~colourBit(colour));
    for (int y = s.y0; y <= s.y1; ++y) {
      auto row = cells_.begin() + index(s.x0, y), end = row + (s.x1 - s.x0 + 1);
      for (auto cell = row; cell != end; ++cell)
        if (*cell & other) return true;
    }
    return false;
  }

 private:
  static int cellsOver(int from, int to) { return std::max(1, (to - from) / kCellSize + 1); }

  // The cells from lo to hi along one axis of `count` cells from `origin`.
  static bool cellRange(double lo, double hi, int origin, int count, int& first, int& last) {
    double a = std::floor((lo - origin) / kCellSize), b = std::floor((hi - origin) / kCellSize);
    if (!(b >= 0 && a < count)) return false;  // also NaN
    first = int(std::max(a, 0.0));
    last = int(std::min(b, double(count - 1)));
    return true;
  }

  size_t index(int x, int y) const { return size_t(y) * size_t(columns_) + size_t(x); }

  DeviceBox box_;
  int columns_, rows_;
  std::vector<uint16_t> cells_;
  bool any_ = false;
};

// The last node of the fill group that `node` heads (the node itself when it
// is no fill), with the cells of the group and whether a member is to be drawn.
DisplayNode* groupOf(const DisplayList& list, DisplayNode* node, const DirtyCells& dirty,
                     CellSpan& cells, bool& toDraw) {
  DisplayNode* last = node;
  while (true) {
    cells.add(dirty.span(*last->item));
    toDraw = toDraw || last->state() == STATE_TO_DRAW;
    DisplayNode* next = last->fill ? nextFillMember(list, last, FillMode::Draw) : nullptr;
    if (!next) return last;
    last = next;
  }
}

// The dash slots as drawing leaves them, put back when the walk that traced
// the list on nothing is done.
class KeptDashState {
 public:
  KeptDashState() : slot_(drawingDashSlot) { std::copy_n(dashTable, kDashSlots, slots_); }
  ~KeptDashState() {
    drawingDashSlot = slot_;
    std::copy_n(slots_, kDashSlots, dashTable);
  }
  KeptDashState(const KeptDashState&) = delete;
  KeptDashState& operator=(const KeptDashState&) = delete;

 private:
  int slot_;
  DashSlot slots_[kDashSlots];
};

DashStart startOf(const DisplayNode& node) {
  const DashSlot& slot = dashTable[node.item->style];
  double length = 0;
  for (int i = 0; i < slot.count; ++i) length += slot.elements[i];
  double phase = std::fmod(slot.phase, length);
  if (phase < 0) phase += length;
  return {&node, phase, length};
}

bool startsElsewhere(const DashStart& now, const DashStart& before) {
  if (now.length != before.length) return true;
  double apart = std::fabs(now.phase - before.phase);
  return std::min(apart, now.length - apart) > 1e-9 * now.length;
}

}  // namespace

bool movesDashPhase(const DisplayNode& node) {
  const DisplayItem& item = *node.item;
  return drawsPieces(item) && !node.fill && item.style > 0 && item.style < kDashSlots &&
         dashTable[item.style].count > 0;
}

void traceOnNothing(const DisplayNode& node) {
  static NullBackend tracing;
  setDrawingBackend(&tracing);
  node.item->draw();
  setDrawingBackend(nullptr);
}

DashStarts dashStartsOf(const DisplayList& list) {
  DashStarts starts;
  KeptDashState kept;
  for (DisplayNode* n = list.first(); n; n = list.after(n)) {
    if (n->item->itemClass() == ItemClass::Option) {
      n->item->draw();
    } else if (movesDashPhase(*n)) {
      starts.push_back(startOf(*n));
      traceOnNothing(*n);
    }
  }
  return starts;
}

std::vector<DisplayNode*> strokesDashedAnew(const DisplayList& list, const DashStarts& before) {
  std::vector<DisplayNode*> anew;
  if (before.empty()) return anew;
  DashStarts now = dashStartsOf(list);
  // Kept nodes keep their order: each is looked for from the last one found.
  size_t from = 0;
  for (const DashStart& start : now) {
    auto* node = const_cast<DisplayNode*>(start.node);
    if (node->state() == STATE_TO_DRAW) continue;
    size_t i = from;
    while (i < before.size() && before[i].node != node) ++i;
    if (i == before.size() || startsElsewhere(start, before[i])) {
      anew.push_back(node);
      if (i == before.size()) continue;
    }
    from = i + 1;
  }
  return anew;
}

bool drawsPieces(const DisplayItem& item) {
  switch (item.itemClass()) {
    case ItemClass::Marker:
    case ItemClass::Clip:
    case ItemClass::Option:
      return false;
    default:
      return true;
  }
}

void markOverlappedForRedraw(DisplayList& displayed, const DisplayList& erased,
                             std::span<DisplayNode* const> erasedKept) {
  DirtyCells dirty(viewMapping.box);
  for (DisplayNode* n = erased.first(); n; n = erased.after(n))
    if (n->state() == STATE_TO_ERASE) dirty.mark(dirty.span(*n->item), DirtyCells::kErased);
  for (DisplayNode* n : erasedKept) {
    dirty.mark(dirty.span(*n->item), DirtyCells::kErased);
    n->setState(STATE_TO_DRAW);
  }
  for (DisplayNode* n = displayed.first(); n;) {
    CellSpan cells;
    bool toDraw = false;
    DisplayNode* last = groupOf(displayed, n, dirty, cells, toDraw);
    // A node drawn again covers those of other colours after it where they
    // meet: they follow.
    int colour = n->item->colour;
    if (toDraw || (dirty.any() && dirty.meets(cells, colour))) {
      for (DisplayNode* m = n;; m = displayed.after(m)) {
        m->setState(STATE_TO_DRAW);
        if (m == last) break;
      }
      dirty.mark(cells, DirtyCells::colourBit(colour));
    }
    n = displayed.after(last);
  }
}

}  // namespace kurvo
