#pragma once

#include "analysis/tracking/Grid.h"

#include <string>
#include <vector>

namespace tc
{

/** 3 when the model's downbeat strength at the beats repeats every 3 beats rather than
    every 4 (and clearly so), else 4; always 4 below 48 beats. Appends a note for bars of 3
    when notes is not null. Pure; any thread. */
int meterOf (const std::vector<double>& beats, const std::vector<float>& downbeatLogits,
             std::vector<std::string>* notes);

} // namespace tc

namespace tc::detail
{

/** Chooses the bar position of the 1 by summing each beat's downbeat strength into its
    position (index mod beatsPerBar). Writes one, oneShare, oneRatio and otherOne (the 1
    of the other meter, 3 <-> 4) and nothing else. A caller switching the meter sets
    beatsPerBar on a copy first. */
void voteTheOne (Grid& grid, const std::vector<float>& downbeatLogits);

/** Appends one note listing the stretches to check (the first six), when there are any. */
void noteChecks (Grid& grid);

} // namespace tc::detail
