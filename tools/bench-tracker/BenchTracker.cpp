// Full-track tracker benchmark: tc::trackFull on a 10-minute synthetic track (a drummer
// at 118 BPM with kicks and a little noise, a model that hears every beat), on one core,
// as a multiple of real time, with the peak memory. --minutes M and --rate R change the
// track's length and sample rate.
#include "analysis/audio/Resampler.h"
#include "analysis/tracking/Attacks.h"
#include "analysis/tracking/FullTrack.h"

#include "tools/common/Measure.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
using tc::bench::peakRssKb;
using tc::bench::resetPeak;

// Makes one activation curve at 50 frames a second: a floor of -6 with a bell around each time,
// its peak at that time's height. With height 4, a frame one away from the centre gets -6 + 10 *
// 0.607, about 0.07. heights needs an entry for each time.
std::vector<float> bumps (const std::vector<double>& times, const std::vector<float>& heights, int frames)
{
    std::vector<float> curve ((size_t) frames, -6.0f);
    for (size_t i = 0; i < times.size(); ++i)
    {
        const double centre = times[i] * 50.0;
        // Five frames either side is enough, as the bell has all but vanished there; the bounds
        // keep times near either end inside the curve.
        for (int f = std::max (0, (int) centre - 5); f <= (int) centre + 5 && f < frames; ++f)
        {
            const double d = f - centre;
            const auto v = (float) (-6.0 + (heights[i] + 6.0) * std::exp (-0.5 * d * d));
            // The higher value wins where bells overlap, so a neighbour's tail can't lower a peak.
            curve[(size_t) f] = std::max (curve[(size_t) f], v);
        }
    }
    return curve;
}
} // namespace

int main (int argc, char** argv)
{
    double rate = 44100.0, duration = 600.0;
    // Options are read in pairs, so a last option without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        if (option == "--minutes")
            duration = 60.0 * std::atof (argv[i + 1]);
        else if (option == "--rate")
            rate = std::atof (argv[i + 1]);
    }
    juce::Random random (3);

    std::vector<double> beats;
    // The jitter of up to 2 ms is added to the stored beat and not to t, so it doesn't accumulate.
    // Stopping a second early leaves room for the last kick.
    for (double t = 0.4; t < duration - 1.0; t += 60.0 / 118.0)
        beats.push_back (t + 0.004 * (random.nextDouble() - 0.5));

    std::vector<float> mono ((size_t) (rate * duration));
    for (auto& x : mono)
        x = 0.01f * (random.nextFloat() - 0.5f);
    for (auto b : beats)
    {
        const auto start = (size_t) (b * rate);
        for (size_t k = 0; k < (size_t) (0.15 * rate) && start + k < mono.size(); ++k)
        {
            const double t = (double) k / rate;
            // A 55 Hz tone fading over 50 ms, with a noise burst in the first 441 samples (10 ms
            // at 44.1 kHz) that gives the kick a sharp attack.
            mono[start + k] += (float) (0.5 * std::exp (-t / 0.05) * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * t)
                                        + (k < 441 ? 0.6 * std::exp (-t / 0.002) * (random.nextDouble() - 0.5) : 0.0));
        }
    }

    const int frameCount = (int) std::ceil (duration * 50.0);
    std::vector<float> beatHeights (beats.size(), 4.0f), downHeights;
    // Every fourth beat, starting with the first, peaks at 4 in the downbeat curve; the others
    // reach just -4, slightly above the floor.
    for (size_t i = 0; i < beats.size(); ++i)
        downHeights.push_back (i % 4 == 0 ? 4.0f : -4.0f);
    tc::Frames frames { bumps (beats, beatHeights, frameCount), bumps (beats, downHeights, frameCount) };

    // Read before the reset, which would lose it. The inputs stay allocated during the tracking,
    // so the later peak includes them too.
    const long base = peakRssKb();
    resetPeak();
    const auto t0 = std::chrono::steady_clock::now();
    // Finding the attacks is part of the measured time, along with the tracking that uses them.
    const tc::detail::Attacks attacks (mono, rate, tc::resample);
    const auto grid = tc::trackFull (attacks, frames);
    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
    const long peak = peakRssKb();

    std::printf ("trackFull on %.0f s of audio (%zu beats found, %.2f BPM): %.2f s, %.0fx real time; "
                 "peak memory %ld kB (inputs %ld kB)\n",
                 duration, grid.beats.size(), grid.tempo, seconds, duration / seconds, peak, base);
    return 0;
}
