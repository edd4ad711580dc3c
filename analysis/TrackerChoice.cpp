#include "analysis/TrackerChoice.h"

#include "analysis/FileNameTempo.h"
#include "analysis/audio/Resampler.h"
#include "analysis/tracking/Attacks.h"
#include "text/LocaleFreeNumbers.h"
#include "analysis/tracking/FullTrack.h"
#include "analysis/tracking/PeakFollower.h"
#include "analysis/tracking/TrackingMaths.h"
#include "analysis/tracking/TrackingPrimitives.h"
#include "analysis/tracking/VocalTracker.h"

#include "analysis/fft/Fft.h"

#include <cmath>
#include <cstdint>

namespace tc
{
namespace detail
{
namespace
{
constexpr int fftOrder = 13;
constexpr int frameLength = 1 << fftOrder;
constexpr int hop = 4096;
// A kick or a bass puts at least 1 % of the energy below 120 Hz; a voice, a piano or a
// guitar on its own hardly any.
constexpr double lowEndThreshold = 0.01;
// The share is read from 20 Hz (under it is rumble) to 16 kHz, below 120 Hz.
constexpr double lowestHz = 20.0, lowEndHz = 120.0, highestHz = 16000.0;
// The quietest 30 % of the frames (pauses, fades) do not vote.
constexpr double quietShare = 0.3;
// Up to 4000 hops are read one by one; longer files are sampled down to about 4000.
constexpr int64_t mostFrames = 4000, sampledFrom = mostFrames * hop;

// Rounds up to the first bin at or above the frequency. At 44100 Hz, 20 Hz gives bin 4 and 120 Hz
// bin 23, so the low band is bins 4 to 22.
int binAt (double hz, double sampleRate) { return (int) std::ceil (hz * frameLength / sampleRate); }
} // namespace

double lowEndShare (const std::vector<float>& mono, double sampleRate)
{
    const auto n = (int64_t) mono.size();
    if (n < frameLength)
        return 1.0;

    // Long files are sampled: the stride keeps them near 4000 frames.
    const int64_t hops = (n - frameLength) / hop;
    const int64_t stride = n - frameLength < sampledFrom ? 1 : (hops + 1) / mostFrames + 1;

    std::vector<double> window (frameLength);
    for (int k = 0; k < frameLength; ++k)
        window[(size_t) k] = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * k / (frameLength - 1));

    const int a = binAt (lowestHz, sampleRate);
    const int b = binAt (lowEndHz, sampleRate);
    const int c = std::min (binAt (highestHz, sampleRate), frameLength / 2);

    const auto& fft = fftOfOrder (fftOrder);
    std::vector<float> buffer (2 * frameLength);
    std::vector<double> totals, ratios;

    for (int64_t j = 0; j <= hops / stride; ++j)
    {
        const float* x = mono.data() + j * stride * hop;
        double total = 1e-12, low = 0.0;
        if (c > a)
        {
            std::fill (buffer.begin(), buffer.end(), 0.0f);
            for (int k = 0; k < frameLength; ++k)
                buffer[(size_t) k] = (float) (x[k] * window[(size_t) k]);
            fft.performRealOnlyForwardTransform (buffer.data(), true);
            for (int k = a; k < c; ++k)
            {
                const double re = buffer[(size_t) (2 * k)], im = buffer[(size_t) (2 * k + 1)];
                const double power = re * re + im * im;
                total += power;
                if (k < b)
                    low += power;
            }
        }
        totals.push_back (total);
        ratios.push_back (c > a ? low / total : 0.0);
    }
    if (totals.empty())
        return 0.0;

    // Quiet frames (pauses, fades) would pull the share towards whatever hiss they hold.
    const double quiet = quantile (totals, quietShare);
    std::vector<double> loud;
    for (size_t i = 0; i < totals.size(); ++i)
        if (totals[i] > quiet)
            loud.push_back (ratios[i]);
    return median (loud.empty() ? ratios : loud);
}

bool hasLowEnd (double share) noexcept
{
    // A NaN fails every ordered comparison, so the negation lets it count as low end.
    return ! (share < lowEndThreshold);
}

const char* headline (Route route) noexcept
{
    switch (route)
    {
        case Route::fullTrack: return "a full track";
        case Route::vocal: return "no low end: a vocal";
        case Route::followed: return "no low end and no drums: a song played without a click";
    }
    return "";
}

RoutedGrid afterVocal (Grid vocal, const Frames& frames)
{
    if (vocal.steady && ! vocal.loose && vocal.beats.size() > 1)
        return { std::move (vocal), Route::vocal };

    Grid followed = followPeaks (frames);
    if (! followed.steady)
        return { std::move (vocal), Route::vocal };

    const char* reading = vocal.beats.size() < 2 ? "nothing" : vocal.steady ? "loose timing" : "a speech";
    followed.notes.insert (followed.notes.begin(), printfText ("the vocal reading: %s (%.2f BPM)", reading, vocal.tempo));
    return { std::move (followed), Route::followed };
}

RoutedGrid chooseTracker (const Attacks& attacks, const Frames& frames, const std::string& name)
{
    const double share = lowEndShare (attacks.mono(), attacks.sampleRate());

    RoutedGrid routed;
    if (hasLowEnd (share))
        routed = { trackFull (attacks, frames), Route::fullTrack };
    else
    {
        auto vocal = trackVocal (attacks, frames, bpmFromName (name));
        routed = attacks.stopRequested() ? RoutedGrid { std::move (vocal), Route::vocal }
                                         : afterVocal (std::move (vocal), frames);
    }

    routed.grid.notes.insert (routed.grid.notes.begin(),
                              printfText ("%s (%.2f%% of the energy below 120 Hz)", headline (routed.route), 100.0 * share));
    return routed;
}

} // namespace detail

Grid findGrid (const std::vector<float>& mono, double sampleRate, const Frames& frames, const std::string& name,
               const std::function<bool()>& shouldStop)
{
    // Bringing a long track to the onset curve's rate takes seconds: the resampling asks too.
    detail::Attacks attacks (mono, sampleRate, [&shouldStop] (const float* samples, int count, double from, double to) {
        return shouldStop ? resampleWithStop (samples, count, from, to, shouldStop) : resample (samples, count, from, to);
    });
    attacks.setStopCheck (shouldStop);
    return detail::chooseTracker (attacks, frames, name).grid;
}

} // namespace tc
