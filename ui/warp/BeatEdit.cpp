#include "ui/warp/BeatEdit.h"

#include "analysis/Analysis.h"
#include "analysis/audio/Resampler.h"
#include "analysis/tracking/TrackingPrimitives.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tc::beatedit
{
namespace
{
constexpr double movedTolerance = 1e-9;

// Snapping looks this far either side of the drop, and reads this much audio around it.
constexpr double snapWindow = 0.015;
constexpr double snapSpan = 0.2;

// snapToOnsets judges a beat only with its window plus one 512-sample frame on each side.
constexpr double frameSamples = 512.0;
// The times around a drop that ask again when the drop itself finds no hit, this far apart.
constexpr double probeStep = 0.0025;

bool isMoved (const Grid& grid, size_t i)
{
    // Without a snapshot analysedBeats is empty, so the size test makes this false for any index.
    return i < grid.beats.size() && i < grid.analysedBeats.size()
        && std::abs (grid.beats[i] - grid.analysedBeats[i]) > movedTolerance;
}
} // namespace

void move (Grid& grid, int index, double seconds)
{
    auto& beats = grid.beats;
    const int n = (int) beats.size();
    if (! std::isfinite (seconds) || index < 0 || index >= n || n < 2)
        return;

    // Saved before the first change and kept through later ones, so distances are measured from
    // the analysis and not from the previous drag.
    if (grid.analysedBeats.empty())
    {
        grid.analysedBeats = beats;
        grid.analysedChecks = grid.checks;
        grid.analysedTempo = grid.tempo;
    }

    // Intervals come from the analysed beats, so repeated drags cannot shrink the limits step by
    // step. If the sizes differ, the current beats stand in.
    const auto& r = (int) grid.analysedBeats.size() == n ? grid.analysedBeats : beats;
    const auto i = (size_t) index;
    // With beats analysed at 1.0, 1.5 and 2.0 and both neighbours in place, the middle one may go
    // from 1.125 to 1.875 and the first no earlier than 0.75.
    const double lo = index > 0 ? beats[i - 1] + 0.25 * (r[i] - r[i - 1]) : r[0] - 0.5 * (r[1] - r[0]);
    const double hi = index < n - 1 ? beats[i + 1] - 0.25 * (r[i + 1] - r[i])
                                    : r[i] + 0.5 * (r[i] - r[i - 1]);
    // std::clamp needs lo <= hi; neighbours dragged towards each other can break that.
    if (lo > hi)
        return;
    beats[i] = std::clamp (seconds, lo, hi);
}

void settle (Grid& grid)
{
    if (grid.analysedBeats.empty())
        return;

    // Copying the saved values back restores the exact analysed tempo, which a new fit might miss
    // slightly.
    if (grid.movedCount() == 0)
    {
        grid.beats = grid.analysedBeats;
        grid.checks = grid.analysedChecks;
        grid.tempo = grid.analysedTempo;
        grid.analysedBeats.clear();
        grid.analysedChecks.clear();
        grid.analysedTempo = 0.0;
        return;
    }

    grid.tempo = beatsTempo (grid.beats, grid.headBeats);

    std::vector<double> touched;
    for (size_t i = 0; i < grid.beats.size(); ++i)
        if (isMoved (grid, i))
        {
            touched.push_back (grid.analysedBeats[i]);
            touched.push_back (grid.beats[i]);
        }

    // Rebuilt from the saved list on each call, so a check dropped earlier returns once its beat
    // is back. A beat moved from 10.0 to 10.2 drops a check from 9.5 to 10.1, because that holds
    // the analysed time.
    grid.checks.clear();
    for (const auto& check : grid.analysedChecks)
    {
        const bool hit = std::any_of (touched.begin(), touched.end(),
                                      [&] (double t) { return t >= check.from && t <= check.to; });
        if (! hit)
            grid.checks.push_back (check);
    }
}

double snapToAttack (juce::AudioFormatReader* reader, double t, bool& foundHit, bool* readable)
{
    foundHit = false;
    const bool canRead = reader != nullptr && reader->sampleRate > 0.0 && reader->numChannels > 0;
    if (readable != nullptr)
        *readable = canRead;
    if (! canRead || ! std::isfinite (t))
        return t;

    const double rate = reader->sampleRate;
    // The analysis hears a file above 48 kHz at a lower rate: the snap listens at that one,
    // starting on a whole number of the ratio's input steps, so it hears the same samples.
    const double heard = monoRateFor (rate);
    const auto step = heard != rate ? (juce::int64) rate / std::gcd ((juce::int64) rate, (juce::int64) heard) : 1;
    auto start = std::max ((juce::int64) std::floor ((t - snapSpan / 2.0) * rate), (juce::int64) 0);
    start -= start % step;
    const auto count = std::min (reader->lengthInSamples - start, (juce::int64) std::ceil (snapSpan * rate));
    if ((double) count < 2.0 * (snapWindow * rate + frameSamples))
        return t;

    const int channels = (int) reader->numChannels;
    juce::AudioBuffer<float> buffer (channels, (int) count);
    if (! reader->read (&buffer, 0, (int) count, start, true, true))
        buffer.clear();

    std::vector<float> mono ((size_t) count, 0.0f);
    const float weight = 1.0f / (float) channels;
    for (int c = 0; c < channels; ++c)
    {
        const float* samples = buffer.getReadPointer (c);
        for (size_t i = 0; i < mono.size(); ++i)
        {
            const float s = samples[i];
            mono[i] += (std::isfinite (s) ? std::clamp (s, -8.0f, 8.0f) : 0.0f) * weight;
        }
    }
    if (heard != rate)
        mono = resample (mono.data(), (int) mono.size(), rate, heard);

    // The search judges an attack against the flux of the stretch around the time it is
    // asked about. Asked just after a hit, that stretch is mostly the hit and what rings on
    // after it, so a clear kick reads as no hit at all. When the drop itself finds none, the
    // times around it ask again, nearest first; the first attack found within reach of the
    // drop counts.
    const double offset = (double) start / rate, at = t - offset;
    std::vector<double> probes { at };
    for (int k = 1; k * probeStep <= snapWindow + 1e-9; ++k)
    {
        probes.push_back (at - k * probeStep);
        probes.push_back (at + k * probeStep);
    }
    auto found = probes;
    std::vector<bool> snapped;
    detail::snapToOnsets (found, mono, heard, &snapped, snapWindow);
    for (size_t i = 0; i < probes.size() && i < snapped.size(); ++i)
        if (snapped[i] && std::abs (found[i] - at) <= snapWindow + 1e-9)
        {
            foundHit = true;
            return offset + found[i];
        }
    return t;
}

void tidyOnes (Grid& grid)
{
    auto& ones = grid.setOnes;
    std::sort (ones.begin(), ones.end());
    // std::unique drops only adjacent duplicates, so the sort has to come first.
    ones.erase (std::unique (ones.begin(), ones.end()), ones.end());
    const int n = (int) grid.beats.size();
    ones.erase (std::remove_if (ones.begin(), ones.end(), [&] (int i) { return i <= grid.one || i >= n; }), ones.end());
}

} // namespace tc::beatedit
