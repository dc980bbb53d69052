// Display items: the base part that every item begins with (compared field
// by field by the merge), its six operations in their fixed order, and the
// item classes of the engine.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "graphics/display_list.h"
#include "graphics/geometry.h"

namespace kurvo {

enum class ItemClass : uint8_t {
  Marker,
  Line,
  Curve,
  Box,
  AxesFrame,
  TickMarks,  // the plotting library's classes
  DataPlot,
  Polygon,
  Clip,
  Option,
};

// Every item class that carries an axes frame has this marker in its axes part.
inline constexpr int32_t AXES_MARKER = 11111;

// The axes part of a frame and of the items copied from one (tick sets,
// data plots): page boxes, scales and the transformed range ends.
struct AxesPart {
  double left = 0, right = 0, bottom = 0, top = 0;
  double outerLeft = 0, outerRight = 0, outerBottom = 0, outerTop = 0;
  double xscale = 1, yscale = 1;  // transformed data units per centimetre
  double xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  uint8_t type = 0x11;
  int32_t marker = AXES_MARKER;
  int32_t axesFlags = 0;
};

class DisplayItem : public BlockAllocated {
 public:
  virtual ~DisplayItem() = default;

  // 1. Renders on the drawing device.
  virtual void draw() = 0;
  // 2. Maps the stored coordinates from user to page, once, when painted.
  virtual void transform(const Matrix& ctm) = 0;
  // 3. A deep copy; null when memory runs out.
  virtual DisplayItem* clone() const = 0;
  // 4. Adds the outline to the device's current area path.
  virtual void emitPath() const = 0;
  // 5. Releases owned parts; freeItem then frees the item.
  virtual void destroy() {}
  // 6. The outline in thin exclusive-or lines of the colour.
  virtual void highlight(int colour) const = 0;

  // The axes part, for classes that carry one.
  virtual AxesPart* axesPart() { return nullptr; }
  // How far the drawing may reach beyond the box p0-p1, in page units: half
  // the line width, or a mitre's length where the item joins.
  virtual double reach() const;
  // How far it may reach around an end of the code.
  double reachAround(uint8_t code) const;

  ItemClass itemClass() const { return class_; }
  // The part of the base that the class works out from its parameters beyond it
  // (compared with the rest by the merge); 0 for most classes, which keep no room for
  // it: a path of a million segments is a million items.
  virtual uint32_t checksum() const { return 0; }

  // The base part.
  PagePoint p0, p1;   // end points, or a bounding box (lower left, upper right)
  int8_t colour = 1;  // -1 invisible
  uint8_t startCode = 1;
  uint8_t endCode = 1;
  int8_t style = 0;     // dash slot (negative: a stub only); the fill rule of fills and clips
  uint8_t dashCap = 0;  // the cap of the dash ends inside a dashed stroke

 private:
  // Beside the small fields, where it takes no room of its own: a path of a
  // million segments is a million items.
  ItemClass class_;

 public:
  double width = 0.05;

 protected:
  explicit DisplayItem(ItemClass c) : class_(c) {}
  DisplayItem(const DisplayItem&) = default;
  DisplayItem& operator=(const DisplayItem&) = default;
};

// Whether the base parts are equal field by field (doubles by their bits).
bool sameBase(const DisplayItem& a, const DisplayItem& b);

// Run markers and merge sentinels: no geometry.
class MarkerItem final : public DisplayItem {
 public:
  MarkerItem() : DisplayItem(ItemClass::Marker) {}
  void draw() override {}
  void transform(const Matrix& ctm) override;
  DisplayItem* clone() const override;
  void emitPath() const override {}
  void highlight(int) const override {}
};

class LineItem final : public DisplayItem {
 public:
  LineItem() : DisplayItem(ItemClass::Line) {}
  LineItem(PagePoint from, PagePoint to) : DisplayItem(ItemClass::Line) {
    p0 = from;
    p1 = to;
  }
  void draw() override;
  void transform(const Matrix& ctm) override;
  DisplayItem* clone() const override;
  void emitPath() const override;
  void highlight(int colour) const override;
};

class CurveItem final : public DisplayItem {
 public:
  CurveItem(PagePoint a, PagePoint b, PagePoint c, PagePoint d);
  void draw() override;
  void transform(const Matrix& ctm) override;
  DisplayItem* clone() const override;
  void emitPath() const override;
  void highlight(int colour) const override;

  uint32_t checksum() const override { return digest; }

  std::array<PagePoint, 4> control;
  uint32_t digest = 0;

 private:
  void updateBounds();
};

class BoxItem : public DisplayItem {
 public:
  // Corners (x1, y1) and (x2, y2); edges (x1,y1)-(x2,y1)-(x2,y2)-(x1,y2)-(x1,y1).
  BoxItem(PagePoint corner1, PagePoint corner2);
  void draw() override;
  void transform(const Matrix& ctm) override;
  DisplayItem* clone() const override;
  void emitPath() const override;
  void highlight(int colour) const override;

  std::array<LineItem, 4> edges;

 protected:
  BoxItem(ItemClass c, PagePoint corner1, PagePoint corner2);
  // Whether the edges lie wholly beyond one edge of the view.
  bool outsideView() const;
};

// An axes frame: a box with its axes part and tick lists (the plotting
// library builds and decorates it).
class AxesFrameItem : public BoxItem {
 public:
  AxesFrameItem(PagePoint lowerLeft, PagePoint upperRight);
  void draw() override;
  DisplayItem* clone() const override;
  void destroy() override;
  AxesPart* axesPart() override { return &axes; }

  uint32_t checksum() const override { return digest; }

  AxesPart axes;
  std::array<std::vector<double>, 4> tickLists;  // bottom, left, top, right
  uint32_t digest = 0;                           // of its corners, ranges and axis type

 protected:
  AxesFrameItem(ItemClass c, PagePoint lowerLeft, PagePoint upperRight);
};

// A glyph, symbol or arrowhead: its edges, drawn as strokes or as one area.
class PolygonItem final : public DisplayItem {
 public:
  PolygonItem(int32_t glyphIndex, bool filled, std::vector<LineItem> edges);
  void draw() override;
  void transform(const Matrix& ctm) override;
  DisplayItem* clone() const override;
  void emitPath() const override;
  void destroy() override { edges.clear(); }
  void highlight(int colour) const override;
  uint32_t checksum() const override { return digest; }

  int32_t glyphIndex;
  uint8_t filled;
  std::vector<LineItem> edges;
  uint32_t digest = 0;

  // Sets p0, p1 to the bounding box of the edges and the checksum.
  void updateBounds();
};

// Re-establishes a clip path when the display list is drawn.
class ClipItem final : public DisplayItem {
 public:
  // Takes ownership of `path`.
  explicit ClipItem(DisplayList path) : DisplayItem(ItemClass::Clip), held(path) {}
  void draw() override;
  void transform(const Matrix& ctm) override;
  DisplayItem* clone() const override;
  void emitPath() const override {}
  void destroy() override { freeDisplayList(held); }
  void highlight(int) const override {}

  DisplayList held;
};

// An option change that the drawing must see in order (dash slot and phase).
class OptionItem final : public DisplayItem {
 public:
  OptionItem(int32_t option, double value)
      : DisplayItem(ItemClass::Option), option(option), value(value) {}
  void draw() override;
  void transform(const Matrix& ctm) override;
  DisplayItem* clone() const override;
  void emitPath() const override {}
  void highlight(int) const override {}

  int32_t option;
  double value;
};

}  // namespace kurvo
