/*
 * Splits mono samples into three frequency bands, reduces them to peaks and energies per short
 * column, and later turns a span of columns into heights and a colour. build filters chunk by
 * chunk, adds each sample to its column and takes the track's maxima last. between divides by
 * those maxima and finds its columns through columnRate, so it needs a finished build. When build
 * gives up, the vectors are left empty and between answers with zeros.
 */
#include "ui/wave/WaveBands.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

namespace tc
{
namespace
{
constexpr double lowSplit = 200.0;
constexpr double highSplit = 2500.0;
constexpr int chunkSize = 32768;

// A cut-off at or above Nyquist makes JUCE's coefficients unstable; the analysis never
// hands over such a rate, but the bands must not fill with infinities if someone does.
double belowNyquist (double frequency, double sampleRate)
{
    // At 4000 Hz the upper split drops from 2500 to 1800 Hz; at 44100 Hz the limit is 19845 and
    // changes nothing.
    return std::min (frequency, 0.45 * sampleRate);
}

float largest (const std::vector<float>& v, float floor)
{
    // A positive floor keeps a silent track's maximum above zero, so dividing by it gives 0 and
    // not NaN.
    float top = floor;
    for (const float x : v)
        top = std::max (top, x);
    return top;
}

float spanMax (const std::vector<float>& v, size_t first, size_t last)
{
    // last is inclusive, so callers must keep it below v.size().
    float top = 0.0f;
    for (size_t i = first; i <= last; ++i)
        top = std::max (top, v[i]);
    return top;
}

double spanSum (const std::vector<float>& v, size_t first, size_t last)
{
    double sum = 0.0;
    for (size_t i = first; i <= last; ++i)
        sum += (double) v[i];
    return sum;
}

float height (float peak, float normaliser)
{
    // The root lifts quiet parts: a peak at a quarter of the normaliser is drawn at half height.
    return std::sqrt (std::min (peak / normaliser, 1.0f));
}
} // namespace

bool WaveBands::build (const std::vector<float>& samples, double f, const Progress& progress)
{
    const std::array<std::vector<float>*, 7> columns { &lowPeaks, &midPeaks, &highPeaks, &fullPeaks,
                                                       &lowEnergy, &midEnergy, &highEnergy };
    const auto giveUp = [&] {
        for (auto* v : columns)
            *v = {};
        return false;
    };

    const bool rated = f > 0.0 && std::isfinite (f);
    long c = rated ? std::lround (f / 400.0) : 1L;
    // Rates below 600 Hz get one sample per column, which also keeps c from being a zero divisor.
    if (c < 2)
        c = 1;
    // The true rate keeps columns aligned with time: 44100 Hz gives 110 samples per column and
    // 400.909 columns per second. A flat 400 would be some 270 columns off after five minutes.
    columnRate = rated ? f / (double) c : 400.0;
    const size_t n = samples.size();
    // The extra column takes the remainder, so the last sample's index (n - 1) / c is always in
    // range.
    const size_t count = n / (size_t) c + 1;

    std::vector<float> low, mid, high;
    try
    {
        for (auto* v : columns)
            v->assign (count, 0.0f);
        if (rated && n > 0)
        {
            low.resize (chunkSize);
            mid.resize (chunkSize);
            high.resize (chunkSize);
        }
    }
    catch (const std::bad_alloc&)
    {
        return giveUp();
    }

    // Without samples or a usable rate the zeroed columns stand and the build counts as done.
    if (! rated || n == 0)
        return true;

    const auto lowPass = [f] (double hz) { return juce::IIRCoefficients::makeLowPass (f, belowNyquist (hz, f)); };
    const auto highPass = [f] (double hz) { return juce::IIRCoefficients::makeHighPass (f, belowNyquist (hz, f)); };
    // Each stage needs its own filter, declared outside the loop, because its state must carry
    // over from chunk to chunk; a restart would put a click at every chunk border.
    juce::IIRFilter low1, low2, mid1, mid2, high1, high2;
    low1.setCoefficients (lowPass (lowSplit));
    low2.setCoefficients (lowPass (lowSplit));
    mid1.setCoefficients (highPass (lowSplit));
    mid2.setCoefficients (lowPass (highSplit));
    high1.setCoefficients (highPass (highSplit));
    high2.setCoefficients (highPass (highSplit));

    for (size_t start = 0; start < n; start += chunkSize)
    {
        if (progress && ! progress ((double) start / (double) n))
            return giveUp();

        const int m = (int) std::min<size_t> (chunkSize, n - start);
        const float* s = samples.data() + start;
        std::copy (s, s + m, low.data());
        std::copy (s, s + m, mid.data());
        std::copy (s, s + m, high.data());
        low1.processSamples (low.data(), m);
        low2.processSamples (low.data(), m);
        mid1.processSamples (mid.data(), m);
        mid2.processSamples (mid.data(), m);
        high1.processSamples (high.data(), m);
        high2.processSamples (high.data(), m);

        for (int k = 0; k < m; ++k)
        {
            // Counting from the track's start lets a column straddle two chunks: with c = 110,
            // column 297 gets 98 samples from the first chunk and 12 from the second.
            const size_t j = (start + (size_t) k) / (size_t) c;
            const float l = low[(size_t) k], md = mid[(size_t) k], h = high[(size_t) k];
            lowPeaks[j] = std::max (lowPeaks[j], std::abs (l));
            midPeaks[j] = std::max (midPeaks[j], std::abs (md));
            highPeaks[j] = std::max (highPeaks[j], 0.9f * std::abs (h));
            fullPeaks[j] = std::max (fullPeaks[j], std::abs (s[k]));
            lowEnergy[j] += l * l;
            midEnergy[j] += md * md;
            highEnergy[j] += h * h;
        }
    }

    // One maximum shared by the bands keeps their heights comparable with each other.
    bandMax = std::max ({ largest (lowPeaks, 1e-6f), largest (midPeaks, 1e-6f), largest (highPeaks, 1e-6f) });
    fullMax = largest (fullPeaks, 1e-6f);
    if (progress)
        progress (1.0);
    return true;
}

WaveBands::Column WaveBands::between (double t0, double t1) const
{
    Column out;
    const double from = std::min (t0, t1), to = std::max (t0, t1);
    const auto count = (long long) lowPeaks.size();
    if (count == 0 || to < 0.0 || ! std::isfinite (t0) || ! std::isfinite (t1))
        return out;

    const auto first = std::max ((long long) std::floor (from * columnRate), 0LL);
    if (first >= count)
        return out;
    // The end is exclusive: at 400 columns per second, 0.25 to 0.5 s covers columns 100 to 199. An
    // empty span at 0.25 s would give 99 and is raised to 100.
    const auto last = std::min (std::max ((long long) std::ceil (to * columnRate) - 1, first), count - 1);

    const auto a = (size_t) first, z = (size_t) last;
    out.low = height (spanMax (lowPeaks, a, z), bandMax);
    out.mid = height (spanMax (midPeaks, a, z), bandMax);
    out.high = height (spanMax (highPeaks, a, z), bandMax);
    out.full = std::min (spanMax (fullPeaks, a, z) / fullMax, 1.0f);

    // Below nine columns the colour would flicker from pixel to pixel; it is taken over
    // the nine around the span's middle instead.
    auto colourFirst = first, colourLast = last;
    if (last - first < 8)
    {
        const auto m = (first + last) / 2;
        colourFirst = std::max (m - 4, 0LL);
        colourLast = std::min (m + 4, count - 1);
    }
    const auto ca = (size_t) colourFirst, cz = (size_t) colourLast;
    // The exponent draws the weights together: a band at half the amplitude of another weighs
    // about 0.62 of it, before the factors for mid and high.
    const double wr = std::pow (std::sqrt (spanSum (lowEnergy, ca, cz)), 0.7);
    const double wg = std::pow (0.92 * std::sqrt (spanSum (midEnergy, ca, cz)), 0.7);
    const double wb = std::pow (2.1 * std::sqrt (spanSum (highEnergy, ca, cz)), 0.7);
    const double top = std::max ({ wr, wg, wb });
    // Silence would divide by zero here, so its colour stays 0.
    if (top > 1e-12)
    {
        out.r = (float) (wr / top);
        out.g = (float) (wg / top);
        out.b = (float) (wb / top);
    }
    return out;
}

} // namespace tc
