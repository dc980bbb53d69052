// Data plots: the item that draws a data array's columns through an axes
// frame as symbols, lines or both, and the built-ins plotdata (which makes
// and decorates a frame when needed) and drawdata.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/display_list.h"
#include "graphics/items.h"
#include "plot/data_array.h"

namespace kurvo {

// What a data plot keeps of the graphics state it was made in.
struct PlotStateCopy {
  double fontSize = 0.35;
  double symMult = 1.0;
  double fontDir = 0;
  double rotationSum = 0;
  Matrix ctm;
  uint8_t cmatch = 0;
};

class DataPlotItem final : public DisplayItem {
 public:
  DataPlotItem();
  void draw() override;
  void transform(const Matrix& ctm) override;
  DisplayItem* clone() const override;
  void emitPath() const override;
  void destroy() override;
  void highlight(int colour) const override;
  AxesPart* axesPart() override { return &axes; }
  // The line width's reach and a symbol's size around each point.
  double reach() const override;
  uint32_t checksum() const override { return digest; }

  // Sets the bounding box and the checksum from the points.
  void updateBounds();

  AxesPart axes;
  PlotStateCopy state;
  DisplayList clip;  // the clip path in force at creation (owned)
  int32_t xcol = 0, ycol = 1, cols = 0, rows = 0;
  std::vector<PagePoint> points;
  std::vector<uint8_t> inside;  // per point: within xrange and yrange
  uint8_t symbol = 9, plotType = 0, axesClip = 0;
  uint32_t digest = 0;

 private:
  void drawSymbols(bool all) const;
  void drawLines() const;
  Matrix symbolMatrix() const;
};

// A data plot of the columns through the current frame, with the state's
// options (errors 52 and 53 for values a logarithmic or inverse axis cannot
// show).
DataPlotItem* makeDataPlot(const DataArray& data, int xcol, int ycol);

void registerDataPlotBuiltins();

}  // namespace kurvo
