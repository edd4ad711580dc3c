#pragma once

#include <string>
#include <utility>
#include <vector>

/* Phase mending: recounting stretches where the beats ran between the model's peaks.
   Pure; any thread. Notes are appended to the list given. */
namespace tc::detail
{

using Spans = std::vector<std::pair<double, double>>;

/** A robust line time = offset + period * index. */
struct CountLine
{
    double period = 0.0;
    double offset = 0.0;
    double spread = 0.0; // robust spread of every point's residual
};

/** Robust line through beats[first..last]; a refit on the points within 30 ms when at
    least 8 are. first > last gives period 0, offset NaN, spread 0. */
CountLine countLine (const std::vector<double>& beats, int first, int last);

/** Bar position (0..beatsPerBar-1) with the largest summed strength over beats first..last;
    clear when the total is above 2 and the winner beats the runner-up by half again. */
int localOneOf (const std::vector<double>& strengths, int beatsPerBar, int first, int last, bool& clear);

/** What one way of the phase mending reads. */
struct PhaseMendInput
{
    const std::vector<double>& beats;
    const std::vector<double>& peaks;             // the model's beat peaks, ascending
    const std::vector<double>& peakStrengths;     // one per peak
    const std::vector<double>& downbeatStrengths; // one per beat
    int beatsPerBar = 4;
    bool backward = false;         // the inputs are mirrored: the notes speak of the grid after
    const std::vector<bool>& blocked; // per beat: already recounted, left alone; may be empty
};

/** Recounts stretches where the beats ran between the model's peaks, measured against the
    steady grid before them (on mirrored inputs: after them). Appends the spans recounted
    and a note for each. */
std::vector<double> mendPhaseOneWay (const PhaseMendInput& input, Spans& spans, std::vector<std::string>* notes);

} // namespace tc::detail
