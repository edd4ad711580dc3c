#pragma once

#include "analysis/Analysis.h"

#include <juce_core/juce_core.h>

namespace tc
{

namespace writers::detail
{
/** How far, in seconds, a grid and its warp markers may run past either end of the audio
    file: the trackers extend a grid by a beat or two. */
constexpr double beyondTheFile = 10.0;

/** The tempi a grid or a set may have, in BPM: Live's own range. */
constexpr double lowestTempo = 20.0;
constexpr double highestTempo = 999.0;
} // namespace writers::detail

/** Why a grid can't be turned into warp markers or an export, for an audio file of
    `duration` seconds; in English (for logs and the test harness), empty when it can. It
    needs beats that are finite, strictly rising and inside the file, the 1 at one of
    them, a meter of 3 or 4, set 1s at beat indices, a first word inside the file and,
    unless it is speech, a tempo within Live's range. An analyser's grids always pass;
    analyses read from elsewhere may not. Any thread. */
juce::String gridProblem (const Grid& grid, double duration);

} // namespace tc
