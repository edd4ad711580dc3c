/*
 * Synthetic signals go through tc::resample to check its output length, pass band, stop band,
 * edges and kernel width. Levels are compared as RMS in decibels, taken from the middle of a block
 * so that the edges don't count. Equal rates must return the input bit for bit.
 */
#include "analysis/audio/Resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace
{
std::vector<float> tone (double freq, double rate, int n, float amp = 0.5f)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = amp * (float) std::sin (2 * M_PI * freq * i / rate);
    return x;
}

// RMS away from the ends, where the block's edges pull the level down.
double middleRms (const std::vector<float>& x)
{
    // Sums the middle half, for example samples 11025 to 33074 of 44100. The input needs at least
    // two samples, or the range is empty and the division is 0 / 0.
    const size_t a = x.size() / 4, b = 3 * x.size() / 4;
    double s = 0;
    for (size_t i = a; i < b; ++i)
        s += (double) x[i] * x[i];
    return std::sqrt (s / (double) (b - a));
}

TEST (Resampler, Lengths)
{
    struct Case
    {
        int count;
        double from, to;
        size_t expected;
    };
    // No output lies past the last input sample, so doubling the rate of 100 samples gives
    // floor(99 * 2) + 1 = 199, not 200. A zero or negative count gives nothing.
    const Case cases[] = {
        { 176400, 44100, 22050, 88200 },
        { 1, 44100, 8000, 1 },
        { 1, 8000, 44100, 1 },
        { 1000, 44100, 16000, 363 },  // floor(999 * 16000 / 44100) + 1
        { 100, 22050, 44100, 199 },
        { 0, 44100, 22050, 0 },
        { -5, 44100, 22050, 0 },
    };
    for (const auto& c : cases)
    {
        // At least one element is allocated, since a count of -5 cast to size_t would ask for a
        // huge vector.
        const std::vector<float> x ((size_t) std::max (c.count, 1), 0.25f);
        EXPECT_EQ (tc::resample (x.data(), c.count, c.from, c.to).size(), c.expected) << c.count << " " << c.from << "->" << c.to;
    }
}

TEST (Resampler, EqualRatesCopy)
{
    const auto x = tone (440, 22050, 500);
    EXPECT_EQ (tc::resample (x.data(), 500, 22050, 22050), x);
    EXPECT_EQ (tc::resample (x.data(), 500, 22050, 22050 + 1e-10), x);
}

TEST (Resampler, KeepsInBandAndRejectsAboveNyquist)
{
    // The new Nyquist frequency is 11025 Hz. Without filtering, the 15 kHz tone would fold down to
    // 22050 - 15000 = 7050 Hz at full level.
    const double in = 44100, out = 22050;
    const auto low = tone (1000, in, 44100);
    const auto high = tone (15000, in, 44100);
    const auto lowOut = tc::resample (low.data(), (int) low.size(), in, out);
    const auto highOut = tc::resample (high.data(), (int) high.size(), in, out);

    const double ref = middleRms (low);
    EXPECT_NEAR (20 * std::log10 (middleRms (lowOut) / ref), 0.0, 0.1);
    EXPECT_LT (20 * std::log10 (middleRms (highOut) / ref), -60.0);
}

TEST (Resampler, ConstantKeepsItsLevelInTheMiddle)
{
    for (const double to : { 8000.0, 16000.0, 22050.0, 48000.0 })
    {
        const std::vector<float> x (20000, 0.5f);
        const auto y = tc::resample (x.data(), (int) x.size(), 44100, to);
        EXPECT_NEAR (y[y.size() / 2], 0.5f, 0.005f) << to;
        if (to < 44100) // the block's edge counts as silence
        {
            EXPECT_LT (y.front(), 0.4f) << to;
        }
    }
}

TEST (Resampler, UpsamplingUses32Taps)
{
    // An impulse spreads over at most 2 * 16 input samples' worth of output.
    std::vector<float> x (200, 0.0f);
    x[100] = 1.0f;
    const auto y = tc::resample (x.data(), (int) x.size(), 10000, 20000);
    size_t first = y.size(), last = 0;
    for (size_t i = 0; i < y.size(); ++i)
        if (y[i] != 0.0f)
        {
            first = std::min (first, i);
            last = i;
        }
    // Output i sits at input position i / 2, so 16 input samples either side of 100 allow outputs
    // 168 to 232.
    EXPECT_GE (first, (size_t) (2 * (100 - 16)));
    EXPECT_LE (last, (size_t) (2 * (100 + 16)));
}
} // namespace
