#pragma once

#include "analysis/tracking/Grid.h"

#include <vector>

/* The stages of the peak follower, reachable by the tests. Logits are at 50 frames per
   second; times are seconds. Pure; any thread. */
namespace tc::detail
{

/** The beat period in frames: the lag within 0.8 to 1.25 times firstPeriod (seconds) at
    which the centred beat strengths correlate best, the shortest on a tie; at least 1. */
int followerPeriod (const std::vector<float>& beatLogits, double firstPeriod);

/** The best path of beats through the logits whose interval stays within 0.7 to 1.45
    times period and changes smoothly; frames divided by 50, ascending. Empty when no
    path exists. */
std::vector<double> followPath (const std::vector<float>& beatLogits, int period);

/** The slowest and fastest tempo (BPM) of 16-interval windows stepping by 8 intervals; a
    window never reaches past the last interval. {0, 0} with fewer than two beats. */
std::pair<double, double> tempoRange (const std::vector<double>& beats);

/** Stretches around the beats that lie more than 60 ms from every strong peak: doubtful
    beats fewer than 9 apart share a stretch, with a margin of beatsPerBar beats (twice
    that for more than one beat), and overlapping stretches merge. */
std::vector<Grid::Check> followerChecks (const std::vector<double>& beats, const std::vector<double>& strongPeaks,
                                         int beatsPerBar);

} // namespace tc::detail
