// Cutting a figure's long vertical and level runs down to their turning points.
//
// A data recording drawn at more points than pixels goes up and down the same column
// thousands of times.  A run's rectangles cover its whole stretch, and its joins inside
// are straight on or straight back, which only round joins mark, by discs at the turning
// points of which the lowest and highest hold all others.  So the run goes from its start
// to the one of those two it first heads for, to the other, and on to its end, arriving
// from the side it arrived from: a stroke of it covers the same.
#pragma once

#include <QPointF>
#include <vector>

namespace kurvo {

// Cuts down the long runs of `points` (a figure, no two in a row the same); `spare` is
// room to work in.
void collapseStraightRuns(std::vector<QPointF>& points, std::vector<QPointF>& spare);

}  // namespace kurvo
