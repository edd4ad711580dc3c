/*
 * Checks a windowed-sinc resampler in two ways: sample by sample against a slow reference built
 * here, and by properties that can be worked out by hand, such as output length, level and filter
 * width. The reference computes a table of filter phases and blends two rows for every output. A
 * last test feeds a signal in pieces to the block version and compares it with the one-call
 * version, so the reference vouches for the first and the first for the second. Random inputs use
 * fixed seeds, so a failure repeats.
 */
#include "analysis/audio/Resampler.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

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
    // The middle half only: 44100 samples use 11025 up to 33075. At least two samples are needed,
    // or the range is empty and the mean divides by zero.
    const size_t a = x.size() / 4, b = 3 * x.size() / 4;
    double s = 0;
    for (size_t i = a; i < b; ++i)
        s += (double) x[i] * x[i];
    return std::sqrt (s / (double) (b - a));
}

// The interpolator as written down: per output sample, its own phase blend and every tap.
std::vector<float> plainResample (const std::vector<float>& x, double from, double to)
{
    // s widens the filter only when the rate goes down. 44100 to 22050 gives s = 0.5, c = 0.47, h
    // = 32 and 64 taps; any upsampling gives s = 1 and 32 taps. The 0.94 puts the cutoff a little
    // below the lower of the two Nyquist frequencies.
    const double r = to / from, s = std::min (r, 1.0), c = 0.94 * s;
    const int h = (int) std::ceil (16.0 / s), taps = 2 * h;
    // The modified Bessel function I0 by its power series, which the Kaiser window below needs. It
    // stops once a term no longer matters to the sum.
    const auto i0 = [] (double v) {
        double sum = 1.0, term = 1.0;
        for (int k = 1; k < 40; ++k)
        {
            term *= (v / 2.0 / k) * (v / 2.0 / k);
            sum += term;
            if (term < 1e-12 * sum)
                break;
        }
        return sum;
    };
    // 513 rows for 512 phase steps: the blend reads row k + 1, and k goes up to 511.
    std::vector<float> table (513 * (size_t) taps);
    for (int p = 0; p <= 512; ++p)
        for (int j = 0; j < taps; ++j)
        {
            // Distance in input samples from the output's position to tap j. At phase 0, tap h - 1
            // sits right on it (d = 0); the window is zero from h samples away.
            const double d = j - h + 1 - p / 512.0, u = d / h;
            const double w = std::abs (u) < 1.0 ? i0 (8.0 * std::sqrt (1.0 - u * u)) / i0 (8.0) : 0.0;
            const double sinc = std::abs (d * c) < 1e-12 ? 1.0 : std::sin (M_PI * d * c) / (M_PI * d * c);
            table[(size_t) (p * taps + j)] = (float) (w * sinc * c);
        }
    // The last output lies at or before the last input sample. The input mustn't be empty, since
    // size() - 1 is unsigned and would wrap.
    std::vector<float> y ((size_t) std::floor ((double) (x.size() - 1) * r) + 1);
    for (size_t i = 0; i < y.size(); ++i)
    {
        const double t = (double) i / r;
        const auto n = (int64_t) std::floor (t);
        // For 48000 to 22050, output 1 lies at t = 2.1769, so n = 2 and f = 90.56: rows 90 and 91,
        // blended with phi = 0.56.
        const double f = (t - (double) n) * 512;
        const int k = std::min ((int) f, 511);
        const auto phi = (float) (f - k);
        double sum = 0.0;
        for (int j = 0; j < taps; ++j)
        {
            // Tap h - 1 reads sample n, matching d above. Taps past either end are skipped, so the
            // signal counts as silent there.
            const int64_t at = n - h + 1 + j;
            if (at < 0 || at >= (int64_t) x.size())
                continue;
            const float a = table[(size_t) (k * taps + j)], b = table[(size_t) ((k + 1) * taps + j)];
            // The rows are blended in float and summed in double. Cases with a tolerance of 0
            // depend on this precision.
            sum += (double) (a + (b - a) * phi) * (double) x[(size_t) at];
        }
        y[i] = (float) sum;
    }
    return y;
}

// Whole-number ratios take a path of their own (phases blended once, outputs summed side by
// side): it must give what the interpolator gives, exactly where the phases fall on the
// table's rows (integer ratios), and within rounding of the position elsewhere.
TEST (Resampler, EveryPathGivesTheInterpolatorsSamples)
{
    struct Case
    {
        double from, to;
        int count;
        double tolerance;
    };
    // The count of 5 is far shorter than the 64 taps used for halving, so every output there runs
    // over both ends.
    const Case cases[] = {
        { 44100, 22050, 3001, 0.0 }, { 96000, 48000, 2000, 0.0 },  { 192000, 48000, 4003, 0.0 },
        { 22050, 44100, 700, 0.0 },  { 44100, 22050, 5, 0.0 },     { 48000, 16000, 3000, 1e-6 },
        { 44100, 8000, 5000, 1e-6 }, { 48000, 22050, 3000, 1e-6 }, { 44100, 16000, 3000, 1e-6 },
        { 44100.5, 22050, 3000, 0.0 }, // not whole: the general path
    };
    juce::Random random (3);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + juce::String (c.to) + ", " + juce::String (c.count));
        std::vector<float> x ((size_t) c.count);
        for (auto& v : x)
            v = random.nextFloat() - 0.5f;
        const auto expected = plainResample (x, c.from, c.to);
        const auto got = tc::resample (x.data(), c.count, c.from, c.to);
        // Stops the test on a mismatch, as the loop below indexes both vectors by one size.
        ASSERT_EQ (got.size(), expected.size());
        double worst = 0.0;
        for (size_t i = 0; i < got.size(); ++i)
            worst = std::max (worst, (double) std::abs (got[i] - expected[i]));
        EXPECT_LE (worst, c.tolerance);
    }
}

TEST (Resampler, Lengths)
{
    struct Case
    {
        int count;
        double from, to;
        size_t expected;
    };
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
        // A count of -5 would turn into a huge size_t, so the buffer holds at least one sample.
        const std::vector<float> x ((size_t) std::max (c.count, 1), 0.25f);
        EXPECT_EQ (tc::resample (x.data(), c.count, c.from, c.to).size(), c.expected) << c.count << " " << c.from << "->" << c.to;
    }
}

TEST (Resampler, EqualRatesCopy)
{
    const auto x = tone (440, 22050, 500);
    EXPECT_EQ (tc::resample (x.data(), 500, 22050, 22050), x);
    // A difference this small must still count as equal rates: filtering would change the samples,
    // as even the centre tap is only 0.94.
    EXPECT_EQ (tc::resample (x.data(), 500, 22050, 22050 + 1e-10), x);
}

TEST (Resampler, KeepsInBandAndRejectsAboveNyquist)
{
    // The output's Nyquist frequency is 11025 Hz, so 15000 Hz would fold back to 7050 Hz if it
    // weren't filtered out. Both tones have the same amplitude, so one reference level serves
    // both.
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
        // At output 0 about half the filter hangs over the edge. Going up to 48000, the centre tap
        // alone keeps 0.94 of the level, so the drop is too small to test.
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
    // Input 100 lands on output 200, and 16 input samples are 32 outputs: 168 to 232.
    EXPECT_GE (first, (size_t) (2 * (100 - 16)));
    EXPECT_LE (last, (size_t) (2 * (100 + 16)));
}
} // namespace

namespace
{
// The analysis brings files above 48 kHz down while it reads them, block by block: the
// signal it gets must be the one the whole-signal resampler gives, whatever the blocks.
TEST (Resampler, BlocksGiveTheWholeSignalsSamples)
{
    struct Case
    {
        double from, to;
        int count;
        std::vector<int> blocks; // repeated until the signal is in
    };
    // The blocks include one larger than the whole signal and single samples; the signal of 40 is
    // shorter than the filter.
    const Case cases[] = {
        { 192000, 48000, 30001, { 65536 } }, { 96000, 48000, 20000, { 1, 7, 4096 } },
        { 88200, 44100, 9999, { 333 } },     { 64000, 48000, 12345, { 1000, 3 } },
        { 50000, 48000, 5000, { 64 } },      { 192000, 48000, 40, { 5 } },
    };
    juce::Random random (5);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + juce::String (c.to) + ", " + juce::String (c.count));
        ASSERT_TRUE (tc::BlockResampler::streams (c.from, c.to));
        std::vector<float> x ((size_t) c.count);
        for (auto& v : x)
            v = random.nextFloat() - 0.5f;
        tc::BlockResampler blocks (c.from, c.to, c.count);
        std::vector<float> got;
        for (int at = 0, k = 0; at < c.count; ++k)
        {
            // Sizes repeat in turn and the last is trimmed: 20000 samples in blocks of 1, 7 and
            // 4096 end with one of 3576.
            const int n = std::min (c.blocks[(size_t) k % c.blocks.size()], c.count - at);
            blocks.push (x.data() + at, n, got);
            at += n;
        }
        EXPECT_EQ (blocks.outputs(), got.size());
        // Equal to the last bit. push has to append to got, and the final push must deliver the
        // tail, since nothing flushes afterwards.
        EXPECT_EQ (got, tc::resample (x.data(), c.count, c.from, c.to));
    }
    EXPECT_FALSE (tc::BlockResampler::streams (192000.5, 48000));
    EXPECT_FALSE (tc::BlockResampler::streams (48000, 48000));
}
} // namespace
