/*
 * Builds mono test signals by adding layers into one sample buffer: silence or noise as a floor,
 * harmonic tones for the syllables, noise bursts on top. Onsets from speechTimes can go through
 * syllablesAt into voice, and addBreath then changes the finished signal in place. What falls
 * outside the buffer is dropped, so no layer makes a signal longer.
 */
#include "support/Voice.h"

#include "support/Synthetic.h"

#include <algorithm>
#include <cmath>

namespace tc::synthetic
{

std::vector<float> voice (const std::vector<Syllable>& syllables, double sampleRate, double seconds,
                          double floorRms, uint64_t seed)
{
    auto out = floorRms > 0.0 ? noise (seconds, sampleRate, floorRms, seed)
                              : std::vector<float> ((size_t) std::llround (seconds * sampleRate), 0.0f);
    constexpr double twoPi = 6.283185307179586;
    for (const auto& s : syllables)
    {
        const auto from = std::max<int64_t> (std::llround (s.start * sampleRate), 0);
        // A syllable that runs past the end is cut there, and one that starts after it leaves from
        // >= to and adds nothing.
        const auto to = std::min<int64_t> (std::llround ((s.start + s.length) * sampleRate), (int64_t) out.size());
        for (int64_t i = from; i < to; ++i)
        {
            // With length 0.2 and rise 0.005, the envelope at t = 0.1 is 1 * exp (-0.55) * 1,
            // about 0.58.
            const double t = (double) (i - from) / sampleRate;
            // A quick rise, then a fall to a third over the syllable, cut off smoothly at its end.
            const double envelope = std::min (1.0, t / s.rise) * std::exp (-1.1 * t / s.length)
                                    * std::min (1.0, (s.length - t) / 0.005);
            const double phase = twoPi * s.pitch * t;
            const double wave = std::sin (phase) + 0.5 * std::sin (2.0 * phase) + 0.25 * std::sin (3.0 * phase);
            // 1.75 is the sum of the partials' weights, 1 + 0.5 + 0.25, so one syllable stays
            // within its gain. Overlapping syllables add up and can exceed it.
            out[(size_t) i] += (float) (s.gain * envelope * wave / 1.75);
        }
    }
    return out;
}

void addBreath (std::vector<float>& signal, double sampleRate, double start, double length, double rms,
                uint64_t seed)
{
    const auto burst = noise (length, sampleRate, rms, seed);
    const auto from = std::llround (start * sampleRate);
    for (size_t i = 0; i < burst.size(); ++i)
        if (const auto at = from + (int64_t) i; at >= 0 && at < (int64_t) signal.size())
            signal[(size_t) at] += burst[i];
}

std::vector<Syllable> syllablesAt (const std::vector<double>& times, double length, double gain)
{
    std::vector<Syllable> out;
    for (double t : times)
        out.push_back ({ t, length, gain, 180.0, 0.005 });
    return out;
}

std::vector<double> speechTimes (double start, double seconds, uint64_t seed)
{
    Random random (seed);
    std::vector<double> times;
    double t = start;
    // A draw of 0.5 gives 4 + 3 = 7 syllables before the next pause.
    int left = 4 + (int) (random.uniform() * 6.0);
    while (t < seconds)
    {
        times.push_back (t);
        t += random.uniform (0.12, 0.45);
        if (--left == 0)
        {
            // The pause comes on top of the gap just added, so onsets across it are 0.52 to 1.35 s
            // apart.
            t += random.uniform (0.4, 0.9);
            left = 4 + (int) (random.uniform() * 6.0);
        }
    }
    return times;
}

} // namespace tc::synthetic
