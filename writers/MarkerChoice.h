#pragma once

#include "analysis/tracking/Grid.h"
#include "writers/ClipSpec.h"

#include <vector>

namespace tc
{

/** The grid indices that become warp markers at a spacing, ascending and unique. Besides
    the spacing's bar lines it keeps the ends, the first beat at or after 0 s, the last at
    or before endTime (the file's duration), every moved beat, every set 1 after the 1 and,
    on machine-timed or vocal grids, every change of beat interval. Pure; any thread. */
std::vector<int> markerBeats (const Grid& grid, MarkerSpacing spacing, double endTime);

/** How far, in seconds, the beats between markers stray from the straight lines Live
    draws between them: the 95th percentile over the beats inside the file, 0 when there
    is nothing to measure. */
double markerSlack (const Grid& grid, const std::vector<int>& markers, double endTime);

} // namespace tc
