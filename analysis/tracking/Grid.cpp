/*
 * Converts between beat numbers, bars and seconds on a list of beat times, and reports bars of odd
 * length and beats that have shifted. Beat numbers are list indices minus one, so the conversions
 * add or subtract one at their edges. barAndBeat and oddBars cut the count at setOnes by the same
 * rule and have to change together. The search and the interpolation expect beats in ascending
 * order.
 */
#include "analysis/tracking/Grid.h"

#include <algorithm>
#include <cmath>

namespace tc
{
namespace
{
constexpr double movedTolerance = 1e-9;

int64_t floorDiv (int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Divides by an interval that may be 0 on duplicate beats; the caller then gets the
// whole-beat position rather than a division by zero.
double fractionOf (double offset, double interval)
{
    return interval != 0.0 ? offset / interval : 0.0;
}
} // namespace

std::pair<long long, long long> Grid::barAndBeat (long long beat) const
{
    const int64_t m = meter();

    if (beat < 0)
    {
        // Rounding down keeps the beat within 0 to m - 1 before the 1: in 4/4, beat -1 is bar -1,
        // beat 3.
        const int64_t bar = floorDiv (beat, m);
        return { bar, beat - m * bar };
    }

    int64_t start = 0, bars = 0;

    for (const int s : setOnes)
    {
        const int64_t b1 = (int64_t) s - one;
        if (b1 <= start)
            continue;

        // A single left-over beat joins the last full bar, a longer rest forms a short bar. In
        // 4/4, 9 beats make bars of 4 and 5, so beat 8 is bar 1, beat 4; 10 beats make 4, 4 and 2.
        const int64_t n = b1 - start, q = n / m, r = n % m;
        const bool beatOver = r == 1 && q >= 1;

        if (beat < b1)
        {
            const int64_t a = beat - start;
            if (beatOver && a >= (q - 1) * m)
                return { bars + q - 1, a - (q - 1) * m };
            return { bars + a / m, a % m };
        }

        bars += q + ((r != 0 && ! beatOver) ? 1 : 0);
        start = b1;
    }

    const int64_t a = beat - start;
    return { bars + a / m, a % m };
}

std::vector<Grid::OddBar> Grid::oddBars() const
{
    const int m = meter();
    std::vector<OddBar> out;
    int64_t start = 0;

    for (const int s : setOnes)
    {
        // Set 1s at or before the running start, duplicates included, and those past the last beat
        // make no bar and leave start alone.
        const int64_t b1 = (int64_t) s - one;
        if (b1 <= start || s >= (int64_t) beats.size())
            continue;

        const int64_t n = b1 - start, q = n / m, r = n % m;
        if (q >= 1 && r == 1)
            out.push_back ({ (int) (one + start + (q - 1) * m), m + 1 });
        else if (r != 0)
            out.push_back ({ (int) (one + start + q * m), (int) r });

        start = b1;
    }
    return out;
}

double Grid::timeAtBeat (double beat) const
{
    const auto n = beats.size();
    if (n == 0)
        return 0.0;
    if (n == 1)
        return beats[0];

    const double i = beat + one;
    // NaN fails both range tests below and would reach the cast to size_t, which is undefined for
    // it.
    if (std::isnan (i))
        return i;
    const double last = (double) (n - 1);

    if (i <= 0.0)
        return beats[0] + i * (beats[1] - beats[0]);
    if (i >= last)
        return beats[n - 1] + (i - last) * (beats[n - 1] - beats[n - 2]);

    // Here 0 < i < last, so k + 1 is a valid index.
    const auto k = (size_t) std::floor (i);
    return beats[k] + (i - (double) k) * (beats[k + 1] - beats[k]);
}

double Grid::beatAtTime (double t) const
{
    const auto n = beats.size();
    if (n < 2)
        return 0.0;

    if (t <= beats[0])
        return fractionOf (t - beats[0], beats[1] - beats[0]) - one;
    if (t >= beats[n - 1])
        return (double) (n - 1) + fractionOf (t - beats[n - 1], beats[n - 1] - beats[n - 2]) - one;

    // The first beat later than t; the one before it is at or before t, so this interval is above
    // 0 even among duplicates.
    const auto later = std::upper_bound (beats.begin(), beats.end(), t);
    const auto k = (size_t) (later - beats.begin()) - 1;
    return (double) k + fractionOf (t - beats[k], beats[k + 1] - beats[k]) - one;
}

bool Grid::moved (int index) const
{
    if (analysedBeats.empty() || index < 0)
        return false;
    const auto i = (size_t) index;
    if (i >= beats.size() || i >= analysedBeats.size())
        return false;
    return std::abs (beats[i] - analysedBeats[i]) > movedTolerance;
}

int Grid::movedCount() const
{
    // Only indices present in both lists are compared, so surplus beats in either do not count.
    const auto n = std::min (beats.size(), analysedBeats.size());
    int count = 0;
    for (size_t i = 0; i < n; ++i)
        if (std::abs (beats[i] - analysedBeats[i]) > movedTolerance)
            ++count;
    return count;
}

} // namespace tc
