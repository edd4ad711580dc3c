#include "analysis/tracking/TrackingPrimitives.h"

#include "analysis/audio/Resampler.h"
#include "analysis/audio/StopCheck.h"
#include "analysis/tracking/TrackingMaths.h"

#include "analysis/fft/Fft.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tc
{

double beatsTempo (const std::vector<double>& beats, int skip)
{
    if (beats.size() < 2)
        return 0.0;

    const size_t first = skip > 0 && beats.size() >= (size_t) skip + 2 ? (size_t) skip : 0;
    const size_t n = beats.size() - first;

    // Positions are 0, 1, 2, ...: their mean and spread are known in closed form.
    const double mx = 0.5 * (double) (n - 1);
    double mt = 0.0;
    for (size_t i = first; i < beats.size(); ++i)
        mt += beats[i];
    mt /= (double) n;

    double sxt = 0.0, sxx = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double dx = (double) i - mx;
        sxt += dx * (beats[first + i] - mt);
        sxx += dx * dx;
    }

    if (! (sxx > 0.0))
        return 0.0;
    const double slope = sxt / sxx;
    return slope > 0.0 ? 60.0 / slope : 0.0;
}

} // namespace tc

namespace tc::detail
{
namespace
{
constexpr int snapOrder = 9, snapSize = 1 << snapOrder, snapHop = 32;
constexpr double snapCentre = 435.2; // where in a frame a rise of the flux is heard
constexpr double snapRatio = 3.0;

constexpr int onsetOrder = 10, onsetSize = 1 << onsetOrder, onsetHop = 160;
constexpr double onsetRate = 16000.0, onsetShift = 3.2; // frame centre, in 10 ms hops

constexpr double hitWindow = 0.015, hitTolerance = 0.006;

std::vector<double> symmetricHann (int size)
{
    std::vector<double> w ((size_t) size);
    for (int k = 0; k < size; ++k)
        w[(size_t) k] = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * k / (size - 1));
    return w;
}

// Log-compressed magnitudes of one windowed frame; bins 0..bins-1.
void logSpectrum (juce::dsp::FFT& fft, std::vector<float>& buffer, const float* samples,
                  const std::vector<double>& window, int bins, std::vector<double>& out)
{
    const int size = (int) window.size();
    for (int k = 0; k < size; ++k)
        buffer[(size_t) k] = (float) (samples[k] * window[(size_t) k]);
    std::fill (buffer.begin() + size, buffer.end(), 0.0f);
    fft.performFrequencyOnlyForwardTransform (buffer.data(), true);

    out.resize ((size_t) bins);
    for (int k = 0; k < bins; ++k)
        out[(size_t) k] = std::log (1.0 + 100.0 * (double) buffer[(size_t) k]);
}

double positiveFlux (const std::vector<double>& from, const std::vector<double>& to)
{
    double sum = 0.0;
    for (size_t k = 0; k < to.size(); ++k)
        sum += std::max (0.0, to[k] - from[k]);
    return sum;
}
} // namespace

void snapToOnsets (std::vector<double>& beats, const std::vector<float>& audio, double sampleRate,
                   std::vector<bool>* snapped, double window)
{
    std::vector<bool> scratch;
    std::vector<bool>& flags = snapped != nullptr ? *snapped : scratch;
    flags.assign (beats.size(), false);

    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate) || ! (window >= 0.0) || ! std::isfinite (window))
        return;

    // Bins up to 4 kHz, never more than the transform has (low rates would ask for more).
    int bins = (int) std::min (std::floor (2048000.0 / sampleRate), 1.0e6);
    if (bins < 3)
        bins = 2;
    bins = std::min (bins, snapSize / 2 + 1);

    const std::vector<double> hann = symmetricHann (snapSize);
    juce::dsp::FFT fft (snapOrder);
    std::vector<float> buffer (2 * snapSize);
    std::vector<std::vector<double>> spectra;
    std::vector<double> flux;
    const auto total = (int64_t) audio.size();

    for (size_t i = 0; i < beats.size(); ++i)
    {
        checkStop();
        const double t = beats[i];
        const double from = (t - window) * sampleRate, to = (t + window) * sampleRate;
        // Out of range (or not finite) means near no audio at all: leave the beat.
        if (! (from >= 512.0) || ! (to <= (double) total))
            continue;

        const auto a = (int64_t) from;
        const auto b = (int64_t) to + snapSize;
        if (a < 512 || b > total)
            continue;

        const int v = (int) ((b - a) / snapHop);
        if (v < 1)
            continue;

        spectra.resize ((size_t) v + 1);
        for (int j = 0; j <= v; ++j)
            logSpectrum (fft, buffer, audio.data() + (a - snapSize + (int64_t) snapHop * j), hann, bins,
                         spectra[(size_t) j]);

        flux.resize ((size_t) v);
        for (int j = 0; j < v; ++j)
            flux[(size_t) j] = positiveFlux (spectra[(size_t) j], spectra[(size_t) j + 1]);

        double best = -1.0, bestTime = 0.0;
        bool found = false;
        for (int j = 1; j <= v; ++j)
        {
            const double c = ((double) (a - snapSize + (int64_t) snapHop * j) + snapCentre) / sampleRate;
            if (std::abs (c - t) <= window && flux[(size_t) j - 1] > best)
            {
                best = flux[(size_t) j - 1];
                bestTime = c;
                found = true;
            }
        }

        if (found && best / (median (flux) + 1e-9) > snapRatio)
        {
            beats[i] = bestTime;
            flags[i] = true;
        }
    }
}

std::vector<bool> onAttacks (const std::vector<double>& times, const std::vector<float>& audio, double sampleRate)
{
    std::vector<double> moved = times;
    std::vector<bool> flags;
    snapToOnsets (moved, audio, sampleRate, &flags, hitWindow);
    for (size_t i = 0; i < times.size(); ++i)
        flags[i] = flags[i] && std::abs (moved[i] - times[i]) <= hitTolerance;
    return flags;
}

std::vector<double> pickPeaks (const std::vector<float>& logits)
{
    std::vector<double> peaks;
    const auto n = (int64_t) logits.size();
    int64_t latest = -10;

    for (int64_t i = 0; i < n; ++i)
    {
        const float y = logits[(size_t) i];
        if (! (y > 0.0f))
            continue;

        bool isMax = true;
        for (int64_t k = std::max<int64_t> (i - 3, 0); k <= std::min (i + 3, n - 1) && isMax; ++k)
            isMax = ! (logits[(size_t) k] > y);
        if (! isMax)
            continue;

        const int64_t previous = latest;
        latest = i;
        if (i - previous <= 1)
            continue;

        double position = (double) i;
        if (i > 0 && i < n - 1)
        {
            const double ym = logits[(size_t) i - 1], y0 = y, yp = logits[(size_t) i + 1];
            const double e = ym - 2.0 * y0 + yp;
            if (e < 0.0)
                position += std::clamp (0.5 * (ym - yp) / e, -0.5, 0.5);
        }
        peaks.push_back (position / 50.0);
    }
    return peaks;
}

std::vector<double> onsetCurve (const std::vector<float>& audio, double sampleRate)
{
    if (! (sampleRate > 0.0) || audio.size() > (size_t) std::numeric_limits<int>::max())
        return {};

    const std::vector<float> x = resample (audio.data(), (int) audio.size(), sampleRate, onsetRate);
    const auto total = (int64_t) x.size();
    if (total < onsetSize + onsetHop)
        return {};

    const auto m = (size_t) ((total - onsetSize) / onsetHop + 1);
    const std::vector<double> hann = symmetricHann (onsetSize);
    juce::dsp::FFT fft (onsetOrder);
    std::vector<float> buffer (2 * onsetSize);
    std::vector<double> previous, current;

    std::vector<double> u (m, 0.0);
    for (size_t i = 0; i < m; ++i)
    {
        checkStop();
        logSpectrum (fft, buffer, x.data() + (int64_t) i * onsetHop, hann, onsetSize / 2 + 1, current);
        if (i > 0)
            u[i] = positiveFlux (previous, current);
        std::swap (previous, current);
    }

    std::vector<double> out (m);
    double peak = 0.0;
    for (size_t k = 0; k < m; ++k)
    {
        const double p = (double) k - onsetShift;
        double value;
        if (p <= 0.0)
            value = u[0];
        else if (p >= (double) (m - 1))
            value = u[m - 1];
        else
        {
            const auto i = (size_t) p;
            const double f = p - (double) i;
            value = u[i] + (u[i + 1] - u[i]) * f;
        }
        out[k] = value;
        peak = std::max (peak, value);
    }

    for (auto& v : out)
        v /= peak + 1e-12;
    return out;
}

std::vector<double> barScores (const std::vector<double>& beats, const std::vector<float>& downbeatLogits,
                               int beatsPerBar)
{
    if (beatsPerBar <= 0)
        return {};

    std::vector<double> scores ((size_t) beatsPerBar, 0.0);
    if (downbeatLogits.empty())
        return scores;

    for (size_t i = 0; i < beats.size(); ++i)
        scores[i % (size_t) beatsPerBar] += downbeatStrength (beats[i], downbeatLogits);
    return scores;
}

} // namespace tc::detail
