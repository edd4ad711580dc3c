/*
 * Finds the tempo and phase of a steady beat from two curves, one holding 50 values per second and
 * the other 100. comb rates a list of tempi by autocorrelation, tempoCandidates adds the ratings
 * of both curves and keeps the highest local maxima, and fitGrid searches tempi and phases around
 * one BPM by brute force. barRepeat measures repetition too, but sums the products directly
 * because it needs just two lags. Times become fractional positions in a curve, read by linear
 * interpolation.
 */
#include "analysis/tracking/TempoCandidates.h"

#include "analysis/fft/Fft.h"

#include <algorithm>
#include <cmath>

namespace tc::detail
{
namespace
{
double readAt (const std::vector<double>& values, double x) noexcept
{
    if (values.empty())
        return 0.0;
    if (! (x > 0.0)) // NaN reads the first value too
        return values.front();
    const double last = (double) (values.size() - 1);
    // Returning here for the last position and beyond keeps values[i + 1] below inside the list
    // and the cast to size_t in range. With values 2 and 4, x = 0.25 reads 2.5 and x = 1 reads 4.
    if (x >= last)
        return values.back();
    const auto i = (size_t) x;
    const double f = x - (double) i;
    return values[i] + (values[i + 1] - values[i]) * f;
}

} // namespace

double curveAt (const std::vector<double>& curve, double rate, double t) noexcept
{
    return readAt (curve, t * rate);
}

} // namespace tc::detail

namespace tc
{
namespace
{
constexpr double modelRate = 50.0, onsetRate = 100.0;

/** Autocorrelation normalised to lag 0, lags 0 ... size - 1. Zero-padded to at least
    twice the length so that no lag wraps around. */
std::vector<double> autocorrelation (const std::vector<double>& curve)
{
    // The curve must not be empty, since the mean divides by its length; comb returns before
    // calling in that case.
    const size_t length = curve.size();
    int order = 1;
    // 3000 values need at least 6000 places, so order ends at 13 and the transform has 8192.
    while ((size_t (1) << order) < 2 * length)
        ++order;
    const size_t size = size_t (1) << order;

    double mean = 0.0;
    for (double v : curve)
        mean += v;
    mean /= (double) length;

    // The real-only transform works in place and needs twice its size in floats: the samples go in
    // the first half and the complex bins come out as re, im pairs.
    std::vector<float> data (2 * size, 0.0f);
    for (size_t i = 0; i < length; ++i)
        data[i] = (float) curve[i] - (float) mean;

    const auto& fft = fftOfOrder (order);
    fft.performRealOnlyForwardTransform (data.data());
    // The inverse transform of the power spectrum is the autocorrelation, which avoids a sum over
    // the whole curve for each lag.
    for (size_t bin = 0; bin < size; ++bin)
    {
        const float re = data[2 * bin], im = data[2 * bin + 1];
        data[2 * bin] = re * re + im * im;
        data[2 * bin + 1] = 0.0f;
    }
    fft.performRealOnlyInverseTransform (data.data());

    std::vector<double> a (length);
    // Dividing by lag 0 also cancels any scaling of the transforms. The small term keeps a curve
    // of zero variance from dividing 0 by 0.
    const double zero = (double) data[0] + 1e-12;
    for (size_t j = 0; j < length; ++j)
        a[j] = (double) data[j] / zero;
    return a;
}

} // namespace

std::vector<double> comb (const std::vector<double>& curve, double framesPerSecond, const std::vector<double>& bpms)
{
    std::vector<double> scores (bpms.size(), 0.0);
    if (curve.empty())
        return scores;

    const auto a = autocorrelation (curve);
    for (size_t i = 0; i < bpms.size(); ++i)
    {
        // At 120 BPM and 50 frames per second a beat is 25 frames, so the lags read are 25, 50,
        // 100 and 12.5. Lags past the end read the last autocorrelation value.
        const double beat = 60.0 / bpms[i] * framesPerSecond;
        scores[i] = detail::readAt (a, beat) + 0.5 * detail::readAt (a, 2.0 * beat)
                    + 0.5 * detail::readAt (a, 4.0 * beat) + 0.25 * detail::readAt (a, 0.5 * beat);
    }
    return scores;
}

std::vector<std::pair<double, double>> tempoCandidates (const Curves& curves)
{
    // A running sum, as the tempi have always been made: 50 + 0.05 * i differs in the last bits.
    std::vector<double> bpms;
    bpms.reserve (3000);
    // The limit sits just below 200 so that rounding in the running sum cannot let in an extra
    // entry at 200.
    for (double b = 50.0; b < 199.999999999; b += 0.05)
        bpms.push_back (b);

    const auto sM = comb (curves.model, modelRate, bpms);
    const auto sO = comb (curves.onset, onsetRate, bpms);
    const double maxM = *std::max_element (sM.begin(), sM.end());
    const double maxO = *std::max_element (sO.begin(), sO.end());

    std::vector<double> c (bpms.size());
    // Each curve is scaled by its own best score, so both weigh the same. An empty curve scores 0
    // throughout and leaves the choice to the other one.
    for (size_t i = 0; i < c.size(); ++i)
        c[i] = sM[i] / (maxM + 1e-12) + sO[i] / (maxO + 1e-12);

    std::vector<size_t> maxima;
    // The first and last tempo have one neighbour and are never candidates. On a flat stretch each
    // point counts as a maximum.
    for (size_t i = 1; i + 1 < c.size(); ++i)
        if (c[i] >= c[i - 1] && c[i] >= c[i + 1])
            maxima.push_back (i);

    // Stable, so equal scores keep the slower tempo first.
    std::stable_sort (maxima.begin(), maxima.end(), [&c] (size_t x, size_t y) { return c[x] > c[y]; });

    std::vector<std::pair<double, double>> result;
    for (size_t i = 0; i < std::min<size_t> (6, maxima.size()); ++i)
        result.emplace_back (bpms[maxima[i]], c[maxima[i]]);
    return result;
}

std::pair<double, double> fitGrid (const Curves& curves, double duration, const GridSearch& search)
{
    const double bpm = search.bpm, tolerance = search.tolerance;
    if (! (bpm > 0.0) || ! std::isfinite (bpm))
        return { 0.0, 0.0 };

    const int tempoSteps = std::max (1, search.tempoSteps);
    const int phaseSteps = std::max (1, search.phaseSteps);

    // Sums of 0 still beat the starting score of -1. If no tempo can be tried, the result is the
    // period of bpm itself at phase 0.
    double best = -1.0, bestPeriod = 60.0 / bpm, bestPhase = 0.0;
    for (int i = 0; i < tempoSteps; ++i)
    {
        // 120 BPM with tolerance 0.02 and 5 steps tries 117.6, 118.8, 120, 121.2 and 122.4. A
        // single step takes bpm itself, as the formula would divide by 0.
        const double b = tempoSteps > 1 ? bpm * (1.0 - tolerance) + 2.0 * tolerance * bpm * i / (tempoSteps - 1)
                                        : bpm;
        if (! (b > 0.0))
            continue;
        const double period = 60.0 / b;

        for (int j = 0; j < phaseSteps; ++j)
        {
            // The phases stop short of a whole period, which would be the same grid one beat
            // later: a period of 0.5 s with 4 steps gives 0, 0.125, 0.25 and 0.375.
            const double phase = period * j / phaseSteps;
            double score = 0.0;
            // Bounded by k * period, not by the point's time: the last point may read the
            // curves' held end values.
            for (int k = 0; k == 0 || k * period < duration; ++k)
            {
                const double t = phase + k * period;
                score += detail::curveAt (curves.model, modelRate, t) + detail::curveAt (curves.onset, onsetRate, t);
            }
            // A tie keeps the slower tempo, then the earlier phase.
            if (score > best)
            {
                best = score;
                bestPeriod = period;
                bestPhase = phase;
            }
        }
    }
    return { bestPeriod, bestPhase };
}

double barRepeat (const std::vector<double>& curve, double bpm)
{
    const size_t length = curve.size();
    if (length < 200 || ! (bpm > 0.0))
        return 0.0;

    double mean = 0.0;
    for (double v : curve)
        mean += v;
    mean /= (double) length;

    double variance = 0.0, power = 0.0;
    for (double v : curve)
    {
        variance += (v - mean) * (v - mean);
        power += v * v;
    }
    // A flat curve leaves only rounding in the variance sum; dividing by that would make
    // its noise look like a perfect repeat.
    if (! (variance > 1e-20 * power))
        return 0.0;

    bool fits = true;
    const auto repeat = [&] (double lag)
    {
        const double whole = std::floor (lag);
        // Checked before the cast, since a tiny bpm gives a lag too large for size_t. The
        // interpolation also needs the value after the lag.
        if (! (whole + 1.0 < (double) length))
        {
            fits = false;
            return 0.0;
        }
        const auto i = (size_t) whole;
        const double f = lag - whole;
        double sum = 0.0;
        for (size_t k = 0; k + i + 1 < length; ++k)
            sum += (curve[k] - mean) * ((1.0 - f) * curve[k + i] + f * curve[k + i + 1] - mean);
        // The variance covers the whole curve but the sum just the overlap, so longer lags read
        // lower even on an exact repeat.
        return sum / variance;
    };

    // At 120 BPM one bar is 100 values and two bars are 200, so the curve needs at least 202
    // values. Both calls must come before fits is read.
    const double bar = repeat (240.0 / bpm * modelRate);
    const double twoBars = repeat (480.0 / bpm * modelRate);
    return fits ? 0.5 * (bar + twoBars) : 0.0;
}

} // namespace tc
