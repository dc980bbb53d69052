// Straight-line fits and error bars through the current frame: the built-ins
// fitline and errorbars.
#pragma once

#include <optional>

#include "graphics/geometry.h"
#include "graphics/items.h"
#include "plot/axes.h"
#include "plot/data_array.h"

namespace kurvo {

struct LineFit {
  double intercept, slope;
};

// The least-squares line through the rows inside xrange and yrange, in the
// frame's transformed coordinates (error 41 for 0 on a logarithmic or
// inverse axis).  Fewer than two distinct x values give non-finite results.
LineFit fitLeastSquares(const AxesPart& frame, const DataArray& data, int xcol, int ycol);

// The part of the line Y = intercept + slope * X within the frame's
// transformed ranges; none when it misses them.
struct Segment {
  PagePoint from, to;
};
std::optional<Segment> clipFitToFrame(const AxesPart& frame, const LineFit& fit);

// A data coordinate transformed for an axis (error 41 for 0 on a
// logarithmic or inverse axis).
double transformForAxis(AxisType type, double v);

void registerFitBuiltins();

}  // namespace kurvo
