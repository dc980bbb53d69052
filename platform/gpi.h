// The presentation space: the drawing calls the screen and printer back ends make.
//
// Coordinates are integer device points with the origin at the lower left, y growing
// upwards; an implementation turns them into its device's rows.  Results are not
// reported: a call that cannot be carried out (a fill without a finished path, a
// colour index outside the table) leaves the space as it was.
#pragma once

#include <array>
#include <cstdint>

namespace kurvo {

struct GpiPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const GpiPoint&, const GpiPoint&) = default;
};

// How a drawing combines with what is there: replace it, or exclusive-or the colour's
// bits into it (drawing the same thing twice then restores every pixel).
enum class Mix : uint8_t { Overpaint, Xor };
enum class LineEnd : uint8_t { Flat, Round, Square };
enum class LineJoin : uint8_t { Mitre, Round, Bevel };
// Which points a path encloses: non-zero winding number, or an odd number of crossings.
enum class GpiFillRule : uint8_t { Winding, Alternate };

struct RgbColour {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const RgbColour&, const RgbColour&) = default;
};

inline constexpr int kColourTableSize = 16;
using ColourTable = std::array<RgbColour, kColourTableSize>;

// The logical colour table every space is prepared with: black, blue, green, cyan, red,
// magenta, yellow, and white from 7 on (8, white, is the exclusive-or highlight colour:
// it inverts what it is drawn over).
inline constexpr ColourTable kLogicalColours = {{
    {0, 0, 0},
    {0, 0, 255},
    {0, 255, 0},
    {0, 255, 255},
    {255, 0, 0},
    {255, 0, 255},
    {255, 255, 0},
    {255, 255, 255},
    {255, 255, 255},
    {255, 255, 255},
    {255, 255, 255},
    {255, 255, 255},
    {255, 255, 255},
    {255, 255, 255},
    {255, 255, 255},
    {255, 255, 255},
}};

class PresentationSpace {
 public:
  virtual ~PresentationSpace() = default;

  // Opens the device for drawing (drawing calls also open it when needed); false when
  // the device cannot be drawn on.  endDrawing closes it again, so that another painter
  // may use the device (a printer finishes its page there).  Attributes, the colour
  // table and the clip path are kept from one opening to the next; an unused path is not.
  virtual bool beginDrawing() = 0;
  virtual void endDrawing() = 0;

  // Replaces the logical colour table (16 entries).
  virtual void loadColourTable(const ColourTable& table) = 0;

  // Colour index and mix of lines drawn outside a path.
  virtual void setLineAttrs(int colour, Mix mix) = 0;
  // Colour index and mix of stroked and filled paths and of boxes.
  virtual void setAreaAttrs(int colour, Mix mix) = 0;
  // Cosmetic width of lines drawn outside a path, in pixels; 0 is the normal width of 1.
  virtual void setLineWidth(int width) = 0;
  // Width, ends and joins of stroked paths, in device units.
  virtual void setGeometricLineWidth(int width) = 0;
  virtual void setLineEnd(LineEnd end) = 0;
  virtual void setLineJoin(LineJoin join) = 0;

  // The path bracket.  Between the two, move starts a new figure and line extends it
  // (the first line of a figure starts at the current position); outside, move sets the
  // current position and line draws a cosmetic line from it with the line attributes,
  // both end points included (with exclusive-or mix the end point is left out, so that a
  // chain of lines inverts each of its pixels once).  Either way the end point becomes
  // the current position.
  virtual void beginPath() = 0;
  virtual void endPath() = 0;
  virtual void move(GpiPoint to) = 0;
  virtual void line(GpiPoint to) = 0;

  // These use up the finished path: stroke it with the geometric width, end and join;
  // fill it (each figure closed); or intersect the clip path with the area it encloses.
  virtual void strokePath() = 0;
  virtual void fillPath(GpiFillRule rule) = 0;
  virtual void setClipPath(GpiFillRule rule) = 0;
  // Removes the clip path: drawing reaches the whole device again.
  virtual void resetClipPath() = 0;
  // Drawing reaches the whole device until resumeClipPath puts the clip path back as it
  // was (highlights show wherever they are, whatever clip a picture left in force).
  virtual void suspendClipPath() = 0;
  virtual void resumeClipPath() = 0;

  // Fills the box between the current position and `corner`, both corners included, with
  // the area attributes; the current position stays.  In a path bracket the box's
  // outline becomes a closed figure instead.
  virtual void box(GpiPoint corner) = 0;
};

}  // namespace kurvo
