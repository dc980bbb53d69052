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
#include <cstddef>

namespace kurvo {

// Cuts down the long runs of the `count` points (a figure, no two in a row the same) in
// their place; returns how many are left.
size_t collapseStraightRuns(QPointF* points, size_t count);

}  // namespace kurvo
