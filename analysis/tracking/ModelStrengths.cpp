/*
 * Turns the model's logits into strengths between 0 and 1, at given times or for whole lists, and
 * finds the peak closest to a time. Times are in seconds and become frame positions at 50 per
 * second. The list functions return one value per input, in the same order.
 */
#include "analysis/tracking/ModelStrengths.h"

#include "analysis/tracking/TrackingMaths.h"

#include <algorithm>
#include <cmath>

namespace tc::detail
{

double logistic (double x) noexcept
{
    return 1.0 / (1.0 + std::exp (-x));
}

std::vector<double> logistic (const std::vector<float>& logits)
{
    std::vector<double> out (logits.size());
    std::transform (logits.begin(), logits.end(), out.begin(), [] (float x) { return logistic ((double) x); });
    return out;
}

double peakStrength (double t, const std::vector<float>& logits)
{
    double value = 0.0;
    if (! logits.empty())
    {
        const double f = 50.0 * t;
        const auto last = (double) (logits.size() - 1);
        // Written as a negation so that NaN takes the first frame too, instead of reaching the
        // cast below.
        if (! (f > 0.0))
            value = logits.front();
        else if (f >= last)
            value = logits.back();
        else
        {
            // f is below the last frame, so i + 1 exists. At t = 0.05, f is 2.5 and frames 2 and 3
            // count half each; the mix is of logits, before the logistic.
            const auto i = (size_t) f;
            const double w = f - (double) i;
            value = (1.0 - w) * logits[i] + w * logits[i + 1];
        }
    }
    return 1.0 / (1.0 + std::exp (-value));
}

std::vector<double> peakStrengths (const std::vector<double>& peaks, const std::vector<float>& logits)
{
    std::vector<double> result;
    result.reserve (peaks.size());
    for (auto t : peaks)
        result.push_back (peakStrength (t, logits));
    return result;
}

std::vector<double> downbeatStrengths (const std::vector<double>& beats, const std::vector<float>& downbeatLogits)
{
    std::vector<double> result;
    result.reserve (beats.size());
    // Negative strengths become 0, so they cannot cancel out others in a sum.
    for (auto t : beats)
        result.push_back (std::max (downbeatStrength (t, downbeatLogits), 0.0));
    return result;
}

int nearestPeak (const std::vector<double>& peaks, double t)
{
    if (peaks.empty())
        return -1;
    // The binary search needs ascending peaks. With peaks at 1.0 and 2.0, t = 1.5 is a tie and
    // gives index 0.
    const auto after = std::lower_bound (peaks.begin(), peaks.end(), t);
    if (after == peaks.begin())
        return 0;
    if (after == peaks.end())
        return (int) peaks.size() - 1;
    const auto before = after - 1;
    return (int) ((t - *before <= *after - t ? before : after) - peaks.begin());
}

} // namespace tc::detail
