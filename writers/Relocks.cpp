/*
 * Plans where the stretched output may cross over to a fresh stretcher, and tames peaks in that
 * output block by block. relocks walks the grid one beat at a time, looking for an off-tempo
 * stretch followed by a long enough steady run. catchPeaks works from a list of loud frames
 * instead and shares no state with relocks; its progress through that list lives in the caller's
 * cursor.
 */
#include "writers/Relocks.h"

#include <algorithm>
#include <cmath>

namespace tc::audioexport::detail
{

std::vector<Relock> relocks (const Grid& grid, double bpm, double sampleRate, double startBeat, int64_t totalOut,
                             int64_t preRollStart, int64_t lead)
{
    std::vector<Relock> out;
    if (sampleRate <= 0.0 || bpm <= 0.0 || grid.beats.size() < 2)
        return out;

    // k is beats per output frame, so pos turns a beat into an output frame. At 120 BPM and 48000
    // Hz a beat spans 24000 frames.
    const double k = bpm / 60.0 / sampleRate;
    const auto pos = [&] (double b) { return (b - startBeat) / k; };
    const auto atTempo = [&] (double b) {
        // Compares the source beat's length with the output's: at 120 BPM it must last 0.5 s to
        // within 0.1 ms.
        const double d = (grid.timeAtBeat (b + 1.0) - grid.timeAtBeat (b)) * bpm / 60.0 - 1.0;
        return std::abs (d) <= 2e-4; // NaN compares false, so it counts as off tempo
    };

    const auto L = (int64_t) std::round (0.01 * sampleRate);
    const double fadeOffset = 0.005 * sampleRate;
    const auto total = (double) totalOut;

    double b = std::floor (startBeat + (double) preRollStart * k) - 1.0;
    bool armed = false;
    if (! (pos (b) < total))
        return out;

    while (pos (b) < total)
    {
        if (! atTempo (b))
        {
            // An off-tempo beat counts only if it ends after preRollStart; a steady run with none
            // before it gets no crossfade.
            if (! armed)
                armed = pos (b + 1.0) > (double) preRollStart;
            b += 1.0;
            continue;
        }
        if (! armed)
        {
            b += 1.0;
            continue;
        }

        const double s = b;
        double e = s;
        while (pos (e) < total && atTempo (e))
            e += 1.0;

        double r = s + 1.0;
        // Moves r on by whole beats until the fade's start, less lead, is no earlier than the
        // run's start. With 24000-frame beats at 48000 Hz, a lead of 4000 leaves r at s + 1 and
        // one of 30000 moves it to s + 2.
        while (pos (r) - fadeOffset - 0.01 * sampleRate - (double) lead < pos (s))
            r += 1.0;

        if (e >= r + 8.0)
        {
            const auto fe = (int64_t) std::round (pos (r) - fadeOffset);
            if (fe < totalOut)
            {
                out.push_back ({ fe - L, fe });
                // Disarmed only when a crossfade is planned, so a run that is too short leaves the
                // next one eligible.
                armed = false;
            }
        }
        b = e;
    }
    return out;
}

void catchPeaks (juce::AudioBuffer<float>& block, int n, int64_t blockStart, const std::vector<Over>& overs,
                 size_t& cursor, double sampleRate)
{
    const auto A = std::max<int64_t> (1, (int64_t) std::round (0.0015 * sampleRate));
    const auto R = std::max<int64_t> (1, (int64_t) std::round (0.02 * sampleRate));
    const int channels = block.getNumChannels();
    n = std::clamp (n, 0, block.getNumSamples());
    const int64_t blockEnd = blockStart + n;

    // Needs overs in ascending position. An Over stays current until its release has ended, since
    // its dip can span several blocks.
    while (cursor < overs.size() && overs[cursor].position + R < blockStart)
        ++cursor;

    if (cursor < overs.size() && overs[cursor].position - A < blockEnd)
    {
        std::vector<float> g ((size_t) n, 1.0f);
        // Overs just past the block's end count too, because their attack begins inside it.
        for (size_t i = cursor; i < overs.size() && overs[i].position - A < blockEnd; ++i)
        {
            const auto& o = overs[i];
            const auto from = std::max (o.position - A, blockStart);
            const auto to = std::min (o.position + R + 1, blockEnd);
            for (auto t = from; t < to; ++t)
            {
                const auto d = (float) std::abs (t - o.position);
                const auto w = (float) (t > o.position ? R : A);
                // At 48000 Hz a gain of 0.5 is back to 0.75 after 480 of the 960 release frames.
                const float G = 1.0f + (o.gain - 1.0f) * (1.0f - d / w);
                auto& slot = g[(size_t) (t - blockStart)];
                slot = std::min (slot, G);
            }
        }
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::multiply (block.getWritePointer (c), g.data(), n);
    }

    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::clip (block.getWritePointer (c), block.getReadPointer (c), -0.999f, 0.999f, n);
}

} // namespace tc::audioexport::detail
