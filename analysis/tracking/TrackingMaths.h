#pragma once

#include <vector>

namespace tc::detail
{

/** y = offset + slope * x. */
struct Line
{
    double slope = 0.0;
    double offset = 0.0;

    double at (double x) const noexcept { return offset + slope * x; }
};

/** Least-squares line through the points (xs[i], ys[i]); the shorter list sets the count.
    The slope is 0 when the xs do not spread, and the line then passes through the mean. */
Line fitLine (const std::vector<double>& xs, const std::vector<double>& ys);

/** Median of a list: the mean of the two middle values for an even count, 0 when empty. */
double median (std::vector<double> values);

/** Median of the values[lo..hi] (both included, clamped to the list); 0 when that is empty. */
double medianOfRange (const std::vector<double>& values, int lo, int hi);

/** 1.4826 times the median absolute deviation from the median: a spread that a few wild
    values do not move. 0 for an empty list. */
double robustSpread (const std::vector<double>& values);

/** Linear quantile at fraction p (0..1) of a copy sorted ascending; 0 for an empty list. */
double quantile (std::vector<double> values, double p);

/** The logit frame (50 per second) nearest to a time, rounding halves away from zero and
    clamped into 0..frameCount-1. Negative, huge and non-finite times land on an end rather
    than overflowing. -1 when there are no frames. */
int frameAt (double seconds, int frameCount) noexcept;

/** The downbeat strength at a time: the largest logistic of the logits within two frames
    of frameAt. 0 when there are no logits. */
double downbeatStrength (double seconds, const std::vector<float>& logits);

} // namespace tc::detail
