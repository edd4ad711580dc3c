#pragma once

#include "analysis/tracking/Grid.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace tc::audioexport::detail
{

/** One planned crossfade to a freshly started stretcher, in output frames. */
struct Relock
{
    int64_t fadeStart = 0; // fadeEnd - round (0.01 * sampleRate)
    int64_t fadeEnd = 0;   // first frame heard from the new stretcher alone
};

/** One frame of the stretched output that came out too loud. */
struct Over
{
    int64_t position = 0; // output frame
    float gain = 1.0f;    // 1.411125 / the frame's peak, below 1
};

/** The frame peak above which pass 1 notes an Over. */
constexpr float overThreshold = 1.411125f;

/** The crossfades to plan: where the source comes back to its own speed (beats as long as
    the output's to 0.02 %) after a stretch where it was not, at least `lead` frames into
    the run and with 8 more beats in it. Ordered, at least 8 beats apart. Pure. */
std::vector<Relock> relocks (const Grid& grid, double bpm, double sampleRate, double startBeat, int64_t totalOut,
                             int64_t preRollStart, int64_t lead);

/** Lowers the gain around each Over (1.5 ms linear attack, 20 ms release, lowest dip wins)
    and clips samples 0..n-1 of every channel to +-0.999. Blocks come in ascending,
    non-overlapping order; `cursor` belongs to the caller, starts at 0 and only moves on. */
void catchPeaks (juce::AudioBuffer<float>& block, int n, int64_t blockStart, const std::vector<Over>& overs,
                 size_t& cursor, double sampleRate);

} // namespace tc::audioexport::detail
