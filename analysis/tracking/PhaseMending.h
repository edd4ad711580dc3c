#pragma once

#include <string>
#include <utility>
#include <vector>

/* Phase mending: recounting stretches where the beats ran between the model's peaks.
   Pure; any thread. Notes are appended to the list given. */
namespace tc::detail
{

using Spans = std::vector<std::pair<double, double>>;

/** Robust line time = offset + period * index through beats[first..last]; a refit on the
    points within 30 ms when at least 8 are. spread is the robust spread of every point's
    residual. first > last gives period 0, offset NaN, spread 0. */
void countLine (const std::vector<double>& beats, int first, int last, double& period, double& offset,
                double& spread);

/** Bar position (0..beatsPerBar-1) with the largest summed strength over beats first..last;
    clear when the total is above 2 and the winner beats the runner-up by half again. */
int localOneOf (const std::vector<double>& strengths, int beatsPerBar, int first, int last, bool& clear);

/** Recounts stretches where the beats ran between the model's peaks, measured against the
    steady grid before them (on mirrored inputs: after them). */
std::vector<double> mendPhaseOneWay (const std::vector<double>& beats, const std::vector<double>& peaks,
                                     const std::vector<double>& peakStrengths,
                                     const std::vector<double>& downbeatStrengths, int beatsPerBar, bool backward,
                                     const std::vector<bool>& blocked, Spans& spans,
                                     std::vector<std::string>* notes);

} // namespace tc::detail
