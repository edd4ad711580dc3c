/*
 * Small numeric helpers for beat times and model logits. Empty input gives a plain value instead
 * of a failure: 0, a zero line, or -1 from frameAt, which downbeatStrength tests for. Functions
 * that sort do so on their own copy, so the caller's list keeps its order.
 */
#include "analysis/tracking/TrackingMaths.h"

#include <algorithm>
#include <cmath>

namespace tc::detail
{

double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    const size_t m = values.size() / 2;
    return values.size() % 2 == 1 ? values[m] : 0.5 * (values[m - 1] + values[m]);
}

double medianOfRange (const std::vector<double>& values, int lo, int hi)
{
    // A window may hang over either end: -3..2 reads 0..2.
    lo = std::max (lo, 0);
    hi = std::min (hi, (int) values.size() - 1);
    if (lo > hi)
        return 0.0;
    return median (std::vector<double> (values.begin() + lo, values.begin() + hi + 1));
}

Line fitLine (const std::vector<double>& xs, const std::vector<double>& ys)
{
    const size_t n = std::min (xs.size(), ys.size());
    if (n == 0)
        return {};

    double mx = 0.0, my = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        mx += xs[i];
        my += ys[i];
    }
    mx /= (double) n;
    my /= (double) n;

    // Sums are taken about the means, so the fitted line passes through the mean point.
    double sxy = 0.0, sxx = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        sxy += (xs[i] - mx) * (ys[i] - my);
        sxx += (xs[i] - mx) * (xs[i] - mx);
    }

    Line line;
    line.slope = sxx > 0.0 ? sxy / sxx : 0.0;
    line.offset = my - line.slope * mx;
    return line;
}

double robustSpread (const std::vector<double>& values)
{
    if (values.empty())
        return 0.0;

    const double centre = median (values);
    std::vector<double> deviations;
    deviations.reserve (values.size());
    for (const double v : values)
        deviations.push_back (std::abs (v - centre));
    // The factor makes the result match the standard deviation for normally distributed values.
    // {1, 2, 3, 4, 100} has deviations 2, 1, 0, 1, 97 from its median 3, so the spread is 1.4826
    // despite the 100.
    return 1.4826 * median (std::move (deviations));
}

double quantile (std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    // {0, 10, 20} at p = 0.25 gives position 0.5 and so the value 5.
    const double pos = (double) (values.size() - 1) * std::clamp (p, 0.0, 1.0);
    const size_t i = (size_t) pos;
    if (i + 1 >= values.size())
        return values.back();
    const double f = pos - (double) i;
    return values[i] + (values[i + 1] - values[i]) * f;
}

int frameAt (double seconds, int frameCount) noexcept
{
    if (frameCount <= 0)
        return -1;

    const double f = seconds * 50.0;
    if (! (f > 0.0)) // negative, zero or NaN
        return 0;
    // Tested before rounding so that a huge time cannot overflow the conversion.
    if (f >= (double) frameCount)
        return frameCount - 1;
    // Rounding can still reach frameCount: 99.5 of 100 frames rounds to 100 and is capped at 99.
    return (int) std::min<long> (std::lround (f), (long) frameCount - 1);
}

double downbeatStrength (double seconds, const std::vector<float>& logits)
{
    const int count = (int) std::min<size_t> (logits.size(), (size_t) 0x7fffffff);
    const int r = frameAt (seconds, count);
    if (r < 0)
        return 0.0;

    double best = 0.0;
    // Up to five frames, 40 ms either side, cut off at the ends of the logits.
    for (int f = std::max (r - 2, 0); f <= std::min (r + 2, count - 1); ++f)
        best = std::max (best, 1.0 / (1.0 + std::exp (-(double) logits[(size_t) f])));
    return best;
}

} // namespace tc::detail
