// The geometry side of the item classes: construction, transform, clone and
// the base comparison.  Drawing is in item_drawing.cpp.
#include "graphics/items.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "graphics/backend/backend.h"

namespace kurvo {

namespace {

// Compares bit patterns, not values: a NaN equals an identical NaN, so an unchanged item holding
// one still matches in the merge, while 0.0 and -0.0 count as different.
bool sameBits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

bool samePoint(PagePoint a, PagePoint b) { return sameBits(a.x, b.x) && sameBits(a.y, b.y); }

// A copy made without throwing: null when memory runs out.
template <class T>
DisplayItem* copyOf(const T& item) {
  try {
    // T is the static type, so each concrete class needs its own clone(); a frame copied through
    // BoxItem's would lose its axes part and tick lists.
    return new T(item);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void transformPoints(const Matrix& ctm, PagePoint& a, PagePoint& b) {
  a = applyMatrix(ctm, a);
  b = applyMatrix(ctm, b);
}

// Starts inside out, so the first point added sets both corners. A NaN coordinate fails the
// comparisons in min and max and leaves the bounds as they were.
struct Bounds {
  PagePoint low{1e308, 1e308}, high{-1e308, -1e308};
  void add(PagePoint p) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  }
};

}  // namespace

// A segment is the base part alone, in the fewest bytes it takes.
static_assert(sizeof(LineItem) == 56);

// Decides in compareNodes whether a paired node stays as drawn or is exchanged. What a class holds
// beyond the base counts only through its checksum.
bool sameBase(const DisplayItem& a, const DisplayItem& b) {
  return a.itemClass() == b.itemClass() && samePoint(a.p0, b.p0) && samePoint(a.p1, b.p1) &&
         a.colour == b.colour && a.startCode == b.startCode && a.endCode == b.endCode &&
         a.style == b.style && a.dashCap == b.dashCap && sameBits(a.width, b.width) &&
         a.checksum() == b.checksum();
}

// --- Markers, lines, options ---------------------------------------------------------

double DisplayItem::reach() const { return std::max(reachAround(startCode), reachAround(endCode)); }

double DisplayItem::reachAround(uint8_t code) const {
  // A square cap's corner lies half a width along and across the end; a
  // mitre may reach to the screen's mitre limit.
  constexpr double kCapCorner = 1.5;
  constexpr double kMitreLimit = 10;
  // A negative width counts as zero. The default width 0.05 gives half 0.025, hence a reach of
  // 0.0375 for a cap and 0.25 for a mitre.
  double half = std::max(width, 0.0) / 2;
  return half * (code == CODE_MITER ? kMitreLimit : kCapCorner);
}

void MarkerItem::transform(const Matrix& ctm) { transformPoints(ctm, p0, p1); }
DisplayItem* MarkerItem::clone() const { return copyOf(*this); }

void LineItem::transform(const Matrix& ctm) { transformPoints(ctm, p0, p1); }
DisplayItem* LineItem::clone() const { return copyOf(*this); }

void OptionItem::transform(const Matrix& ctm) { transformPoints(ctm, p0, p1); }
DisplayItem* OptionItem::clone() const { return copyOf(*this); }

// --- Curves ------------------------------------------------------------------------------

CurveItem::CurveItem(PagePoint a, PagePoint b, PagePoint c, PagePoint d)
    : DisplayItem(ItemClass::Curve), control{a, b, c, d} {
  updateBounds();
}

// A Bézier curve stays within the hull of its control points, so their box holds it without
// flattening. The digest is the bit pattern of the coordinate sum in float, and must be renewed
// whenever the control points change.
void CurveItem::updateBounds() {
  Bounds bounds;
  float sum = 0;
  for (PagePoint p : control) {
    bounds.add(p);
    sum += float(p.x) + float(p.y);
  }
  p0 = bounds.low;
  p1 = bounds.high;
  digest = std::bit_cast<uint32_t>(sum);
}

void CurveItem::transform(const Matrix& ctm) {
  for (PagePoint& p : control) p = applyMatrix(ctm, p);
  updateBounds();
}

DisplayItem* CurveItem::clone() const { return copyOf(*this); }

// --- Boxes and axes frames ---------------------------------------------------------------

BoxItem::BoxItem(PagePoint corner1, PagePoint corner2)
    : BoxItem(ItemClass::Box, corner1, corner2) {}

// The corners are kept as given, unsorted. Corners (0,0) and (2,1) give the edges
// (0,0)-(2,0)-(2,1)-(0,1)-(0,0), each starting where the one before ends.
BoxItem::BoxItem(ItemClass c, PagePoint corner1, PagePoint corner2) : DisplayItem(c) {
  p0 = corner1;
  p1 = corner2;
  PagePoint a = corner1, b{corner2.x, corner1.y}, d = corner2, e{corner1.x, corner2.y};
  edges = {LineItem(a, b), LineItem(b, d), LineItem(d, e), LineItem(e, a)};
}

// After a rotation p0 and p1 are still opposite corners but no longer bounds, which is why
// outsideView() goes by the edges.
void BoxItem::transform(const Matrix& ctm) {
  transformPoints(ctm, p0, p1);
  for (LineItem& edge : edges) edge.transform(ctm);
}

DisplayItem* BoxItem::clone() const { return copyOf(*this); }

AxesFrameItem::AxesFrameItem(PagePoint lowerLeft, PagePoint upperRight)
    : AxesFrameItem(ItemClass::AxesFrame, lowerLeft, upperRight) {}

AxesFrameItem::AxesFrameItem(ItemClass c, PagePoint lowerLeft, PagePoint upperRight)
    : BoxItem(c, lowerLeft, upperRight) {}

DisplayItem* AxesFrameItem::clone() const { return copyOf(*this); }

void AxesFrameItem::destroy() {
  for (auto& list : tickLists) list = {};
}

// --- Polygons ----------------------------------------------------------------------------

PolygonItem::PolygonItem(int32_t glyphIndex, bool filled, std::vector<LineItem> edges)
    : DisplayItem(ItemClass::Polygon),
      glyphIndex(glyphIndex),
      filled(filled),
      edges(std::move(edges)) {
  updateBounds();
}

void PolygonItem::updateBounds() {
  Bounds bounds;
  for (const LineItem& e : edges) {
    bounds.add(e.p0);
    bounds.add(e.p1);
  }
  // Without edges the bounds would stay inside out, so an empty glyph gets a point box at the
  // origin.
  if (edges.empty()) bounds = Bounds{{0, 0}, {0, 0}};
  p0 = bounds.low;
  p1 = bounds.high;
  // No coordinates enter here, so transform() can leave the digest alone. Glyph 65 with 12 edges,
  // filled, gives 78.
  digest = uint32_t(glyphIndex) + uint32_t(edges.size()) + filled;
}

void PolygonItem::transform(const Matrix& ctm) {
  // The box's four corners, so that a turned box still holds the glyph.
  Bounds bounds;
  // The list copies the corners before p0 and p1 are overwritten. Turning the box (0,0)-(1,1) by
  // 45 degrees takes p0 and p1 to (0,0) and (0,1.41), a box of no width; the other two corners
  // widen it to ±0.71.
  for (PagePoint corner : {p0, p1, PagePoint{p0.x, p1.y}, PagePoint{p1.x, p0.y}})
    bounds.add(applyMatrix(ctm, corner));
  p0 = bounds.low;
  p1 = bounds.high;
  for (LineItem& edge : edges) edge.transform(ctm);
}

DisplayItem* PolygonItem::clone() const { return copyOf(*this); }

// --- Clips -------------------------------------------------------------------------------

void ClipItem::transform(const Matrix& ctm) {
  for (DisplayNode* n = held.first(); n; n = held.after(n)) n->item->transform(ctm);
}

DisplayItem* ClipItem::clone() const {
  DisplayList copy;
  if (!copyDisplayList(held, copy)) return nullptr;
  auto* item = static_cast<ClipItem*>(copyOf(*this));  // shares `held` until replaced
  if (!item) {
    // No item owns the copied nodes yet, so they must be freed here.
    freeDisplayList(copy);
    return nullptr;
  }
  // Each clip frees its list in destroy(), so the clone must hold its own nodes or both would free
  // the same ones.
  item->held = copy;
  return item;
}

}  // namespace kurvo
