// Tick marks and tick labels: the choice of tick values for linear,
// logarithmic and inverse axes, the tick-set item, the placement of labels
// with the growth of the frame's outer box, and the built-ins tickmarks and
// ticklabel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/items.h"

namespace kurvo {

// The most tick values per side and call, and labels per call.
inline constexpr int kMaxTicks = 100;

// The tick lines of one side of a frame.
class TickMarksItem final : public DisplayItem {
 public:
  TickMarksItem(const AxesPart& axes, double length, int side, std::vector<LineItem> ticks);
  void draw() override;
  void transform(const Matrix& ctm) override;
  DisplayItem* clone() const override;
  void emitPath() const override;
  void destroy() override { ticks.clear(); }
  void highlight(int colour) const override;
  AxesPart* axesPart() override { return &axes; }
  uint32_t checksum() const override { return digest; }

  AxesPart axes;
  double tickLength;
  std::vector<LineItem> ticks;
  int32_t side;
  uint32_t digest = 0;
};

// The tick values (data units) of `side` of the current frame: automatic
// when `step` is absent, one every `step` transformed units otherwise.
// Error 41 for an empty or infinite range.
std::vector<double> chooseTicks(int side, const double* step = nullptr);
// A tick set for the values on `side` of `frame` (errors 52 and 53 for
// values a logarithmic or inverse axis cannot show).
TickMarksItem* makeTickSet(const AxesPart& frame, double length, int side,
                           const std::vector<double>& values);
// Ticks on one side: the set appended to the current path and the values
// recorded as the side's tick list.
void addTickSide(int side, const std::vector<double>& values);

// "%g" of a value.
std::string formatTickValue(double v);
// Labels for the side's tick list (error 55 without one).
void autoTickLabels(int side);
void placeTickLabels(int side, const std::vector<double>& values,
                     const std::vector<std::string>& texts);

void registerTickBuiltins();

}  // namespace kurvo
