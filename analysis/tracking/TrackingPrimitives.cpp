/*
 * Measures beats, audio and logits for the tracker: a tempo from beat times, attacks near beats,
 * peaks of the logits, an onset curve and a downbeat score for each place in the bar. Attack
 * search and onset curve share one method: logSpectrum turns overlapping frames into compressed
 * magnitudes, and positiveFlux sums how much they rise from one frame to the next. FrameTransform
 * owns the work buffer they overwrite, so one instance must not serve two threads at once.
 * snapToOnsets runs canSnap before it builds an AttackSearch, whose set-up divides by the sample
 * rate.
 */
#include "analysis/tracking/TrackingPrimitives.h"

#include "analysis/tracking/TrackingMaths.h"

#include "analysis/fft/Fft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>

namespace tc
{

// Fits a least-squares line of beat time against beat index; its slope is the beat length. Beats
// at 0, 0.5 and 1.0 s give sxt = 1 and sxx = 2, so 0.5 s and 120 BPM.
double beatsTempo (const std::vector<double>& beats, int skip)
{
    if (beats.size() < 2)
        return 0.0;

    // The skip applies only if at least two beats remain after it: a skip of 4 needs 6 beats, and
    // with 5 all of them are used.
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
    // Duplicate or descending beats have no positive slope and give 0 instead of an infinite or
    // negative tempo.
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
// A hop of 160 samples at 16000 Hz is 10 ms, which makes 100 values per second; 3.2 hops are 512
// samples, half a frame.
constexpr double onsetRate = 16000.0, onsetShift = 3.2; // frame centre, in 10 ms hops
// 1024 frames are about 10 s of audio and a few milliseconds of work.
constexpr size_t onsetFramesPerStopCheck = 1024;

std::vector<double> symmetricHann (int size)
{
    // size must be at least 2, as the formula divides by size - 1.
    std::vector<double> w ((size_t) size);
    for (int k = 0; k < size; ++k)
        w[(size_t) k] = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * k / (size - 1));
    return w;
}

/** A windowed transform of one frame size: the FFT, its symmetric Hann window and a
    buffer, made once for many frames. */
struct FrameTransform
{
    explicit FrameTransform (int order)
        : fft (fftOfOrder (order)), hann (symmetricHann (1 << order)), buffer ((size_t) (2 << order))
    {
    }

    // Held by reference, so the object fftOfOrder returns must outlive this one.
    const juce::dsp::FFT& fft;
    const std::vector<double> hann;
    std::vector<float> buffer;
};

// Log-compressed magnitudes of one windowed frame; bins 0..bins-1.
void logSpectrum (FrameTransform& transform, const float* samples, int bins, std::vector<double>& out)
{
    auto& buffer = transform.buffer;
    const auto& window = transform.hann;
    const int size = (int) window.size();
    for (int k = 0; k < size; ++k)
        buffer[(size_t) k] = (float) (samples[k] * window[(size_t) k]);
    // The previous call left its spectrum here, and the transform works in place, so the second
    // half must be cleared for each frame.
    std::fill (buffer.begin() + size, buffer.end(), 0.0f);
    // With true, only the bins from 0 to half the size are sure to be filled, so bins must not
    // exceed size / 2 + 1.
    transform.fft.performRealOnlyForwardTransform (buffer.data(), true);

    // The magnitudes performFrequencyOnlyForwardTransform would give, of the bins used only.
    const auto* spectrum = reinterpret_cast<const std::complex<float>*> (buffer.data());
    out.resize ((size_t) bins);
    // Adding 1 makes silence 0 rather than minus infinity.
    for (int k = 0; k < bins; ++k)
        out[(size_t) k] = std::log (1.0 + 100.0 * (double) std::abs (spectrum[k]));
}

// Falling bins count as 0, so a note that dies away cannot hide one that starts: from {1, 2} to
// {3, 1} the flux is 2. from must be at least as long as to.
double positiveFlux (const std::vector<double>& from, const std::vector<double>& to)
{
    double sum = 0.0;
    for (size_t k = 0; k < to.size(); ++k)
        sum += std::max (0.0, to[k] - from[k]);
    return sum;
}
} // namespace

bool canSnap (double sampleRate, double window) noexcept
{
    return sampleRate > 0.0 && std::isfinite (sampleRate) && window >= 0.0 && std::isfinite (window);
}

struct AttackSearch::Transform : FrameTransform
{
    Transform() : FrameTransform (snapOrder) {}
};

namespace
{
// Bins up to 4 kHz, never more than the transform has (low rates would ask for more).
int snapBins (double sampleRate)
{
    // 2048000 is 4000 Hz times 512 samples: 16000 Hz gives 128 bins and 44100 Hz gives 46. The
    // upper limit keeps the cast to int in range at very low rates.
    int bins = (int) std::min (std::floor (2048000.0 / sampleRate), 1.0e6);
    if (bins < 3)
        bins = 2;
    return std::min (bins, snapSize / 2 + 1);
}
} // namespace

AttackSearch::AttackSearch (const std::vector<float>& signal, double rate)
    : audio (signal), sampleRate (rate), bins (snapBins (rate)), transform (std::make_unique<Transform>())
{
}

// Defined here because unique_ptr needs the complete Transform to delete it.
AttackSearch::~AttackSearch() = default;

// Takes the strongest flux whose time lies within window of t, and accepts it only if it stands
// out from the median flux around it. Otherwise it returns nothing.
std::optional<double> AttackSearch::attackNear (double t, double window)
{
    const auto total = (int64_t) audio.size();
    const double from = (t - window) * sampleRate, to = (t + window) * sampleRate;
    // Out of range (or not finite) means near no audio at all: leave the beat.
    if (! (from >= 512.0) || ! (to <= (double) total))
        return std::nullopt;

    const auto a = (int64_t) from;
    // The first frame starts 512 samples before a and the last ends at or before b. At 16000 Hz, t
    // = 1 and window = 0.0625 give a = 15000 and b = 17512, hence 78 hops and 79 spectra.
    const auto b = (int64_t) to + snapSize;
    if (a < 512 || b > total)
        return std::nullopt;

    const int v = (int) ((b - a) / snapHop);
    if (v < 1)
        return std::nullopt;

    spectra.resize ((size_t) v + 1);
    for (int j = 0; j <= v; ++j)
        logSpectrum (*transform, audio.data() + (a - snapSize + (int64_t) snapHop * j), bins, spectra[(size_t) j]);

    flux.resize ((size_t) v);
    for (int j = 0; j < v; ++j)
        flux[(size_t) j] = positiveFlux (spectra[(size_t) j], spectra[(size_t) j + 1]);

    double best = -1.0, bestTime = 0.0;
    bool found = false;
    for (int j = 1; j <= v; ++j)
    {
        // flux[j - 1] is the rise from frame j - 1 to frame j and is timed by frame j. Rises
        // outside the window cannot win but still count in the median.
        const double c = ((double) (a - snapSize + (int64_t) snapHop * j) + snapCentre) / sampleRate;
        if (std::abs (c - t) <= window && flux[(size_t) j - 1] > best)
        {
            best = flux[(size_t) j - 1];
            bestTime = c;
            found = true;
        }
    }

    // The small term avoids dividing by 0 in silence, where best is 0 too and the beat stays.
    if (found && best / (median (flux) + 1e-9) > snapRatio)
        return bestTime;
    return std::nullopt;
}

void snapToOnsets (std::vector<double>& beats, const std::vector<float>& audio, double sampleRate,
                   std::vector<bool>* snapped, double window)
{
    std::vector<bool> scratch;
    std::vector<bool>& flags = snapped != nullptr ? *snapped : scratch;
    // Reset before the early return, so the caller has one flag per beat even when nothing can be
    // snapped.
    flags.assign (beats.size(), false);

    if (! canSnap (sampleRate, window))
        return;

    AttackSearch search (audio, sampleRate);
    for (size_t i = 0; i < beats.size(); ++i)
        if (const auto moved = search.attackNear (beats[i], window))
        {
            beats[i] = *moved;
            flags[i] = true;
        }
}

std::vector<double> pickPeaks (const std::vector<float>& logits)
{
    std::vector<double> peaks;
    const auto n = (int64_t) logits.size();
    // Far enough below 0 that a peak at frame 0 does not count as a neighbour.
    int64_t latest = -10;

    for (int64_t i = 0; i < n; ++i)
    {
        const float y = logits[(size_t) i];
        // A logit above 0 is a probability above one half; NaN fails the test as well.
        if (! (y > 0.0f))
            continue;

        bool isMax = true;
        for (int64_t k = std::max<int64_t> (i - 3, 0); k <= std::min (i + 3, n - 1) && isMax; ++k)
            isMax = ! (logits[(size_t) k] > y);
        if (! isMax)
            continue;

        // latest moves on even for a dropped maximum, so a plateau at frames 10, 11 and 12 yields
        // only frame 10.
        const int64_t previous = latest;
        latest = i;
        if (i - previous <= 1)
            continue;

        double position = (double) i;
        if (i > 0 && i < n - 1)
        {
            const double ym = logits[(size_t) i - 1], y0 = y, yp = logits[(size_t) i + 1];
            // Vertex of the parabola through three frames: 1, 3, 2 shifts the peak by 1/6 frame,
            // and 1, 3, 3 by half a frame. Kept maxima are at least two frames apart, so the clamp
            // keeps the times ascending.
            const double e = ym - 2.0 * y0 + yp;
            if (e < 0.0)
                position += std::clamp (0.5 * (ym - yp) / e, -0.5, 0.5);
        }
        peaks.push_back (position / 50.0);
    }
    return peaks;
}

std::vector<double> onsetCurve (const std::vector<float>& audio, double sampleRate, const Resampler& resampler,
                                const std::function<bool()>& shouldStop)
{
    if (! (sampleRate > 0.0) || audio.size() > (size_t) std::numeric_limits<int>::max())
        return {};

    const std::vector<float> x = resampler (audio.data(), (int) audio.size(), sampleRate, onsetRate);
    const auto total = (int64_t) x.size();
    // This minimum gives at least two frames, so there is a rise to measure.
    if (total < onsetSize + onsetHop)
        return {};

    const auto m = (size_t) ((total - onsetSize) / onsetHop + 1);
    FrameTransform transform (onsetOrder);
    std::vector<double> previous, current;

    std::vector<double> u (m, 0.0);
    for (size_t i = 0; i < m; ++i)
    {
        if (shouldStop && i % onsetFramesPerStopCheck == 0 && shouldStop())
            return {};
        logSpectrum (transform, x.data() + (int64_t) i * onsetHop, onsetSize / 2 + 1, current);
        // The first frame has nothing before it and keeps a flux of 0.
        if (i > 0)
            u[i] = positiveFlux (previous, current);
        std::swap (previous, current);
    }

    std::vector<double> out (m);
    double peak = 0.0;
    for (size_t k = 0; k < m; ++k)
    {
        // Value k reads the frame centred on its time: k = 10 reads position 6.8, between u[6] and
        // u[7], and the first four values hold u[0].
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

    // Scales the largest value to about 1; a silent curve stays 0.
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

    // Beats 1, 5 and 9 of a four-beat bar add to place 1. These are sums, so 10 beats give places
    // 0 and 1 three beats and the others two.
    for (size_t i = 0; i < beats.size(); ++i)
        scores[i % (size_t) beatsPerBar] += downbeatStrength (beats[i], downbeatLogits);
    return scores;
}

} // namespace tc::detail
