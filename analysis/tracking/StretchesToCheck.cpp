#include "analysis/tracking/StretchesToCheck.h"

#include "analysis/tracking/ModelStrengths.h"
#include "analysis/tracking/TrackingMaths.h"
#include "analysis/tracking/TrackingPrimitives.h"

#include <algorithm>
#include <cmath>

namespace tc::detail
{
namespace
{
// A machine's interval more than 15 % off the median is a tempo step to hear.
constexpr double maxIntervalOff = 0.15;
// An ordinary beat is doubtful 50 ms from the model's nearest peak, or 30 ms off the line
// through the 4 beats either side of it.
constexpr double farFromPeak = 0.05, offTheLine = 0.03;
constexpr int lineReach = 4;
// A check reaches two bars either side; doubts within four bars of each other make one.
constexpr int marginBars = 2, joinBars = 4;
} // namespace

std::vector<Grid::Check> machineChecks (const std::vector<double>& beats, int beatsPerBar)
{
    const int n = (int) beats.size();
    if (n < 3)
        return {};

    std::vector<double> iv;
    for (int k = 0; k + 1 < n; ++k)
        iv.push_back (beats[(size_t) k + 1] - beats[(size_t) k]);
    const double med = median (iv);
    if (! (med > 0.0)) // duplicate beats only: no beat length to measure against
        return {};

    const int margin = marginBars * beatsPerBar;
    std::vector<Grid::Check> checks;
    for (int k = 0; k + 1 < n; ++k)
    {
        if (std::abs (iv[(size_t) k] / med - 1.0) <= maxIntervalOff)
            continue;
        const double from = beats[(size_t) std::max (k - margin, 0)];
        const double to = beats[(size_t) std::min (k + margin + 1, n - 1)];
        if (! checks.empty() && checks.back().to >= from)
        {
            checks.back().to = to;
            checks.back().beats += 1;
        }
        else
        {
            checks.push_back ({ from, to, 1, false });
        }
    }
    return checks;
}

std::vector<Grid::Check> ordinaryChecks (const std::vector<double>& beats, int beatsPerBar,
                                         const std::vector<float>& beatLogits)
{
    const int n = (int) beats.size();
    if (n < 9)
        return {};

    const auto peaks = pickPeaks (beatLogits);
    struct Doubt
    {
        int index;
        bool far;
    };
    std::vector<Doubt> doubts;

    for (int i = 0; i < n; ++i)
    {
        const double t = beats[(size_t) i];
        const int p = nearestPeak (peaks, t);
        const double d = p < 0 ? 1e9 : std::abs (peaks[(size_t) p] - t);
        const bool far = d > farFromPeak;

        bool offLine = false;
        if (i >= 2 && i <= n - 3)
        {
            std::vector<double> xs, ys;
            for (int o = -lineReach; o <= lineReach; ++o)
                if (o != 0 && i + o >= 0 && i + o < n)
                {
                    xs.push_back (o);
                    ys.push_back (beats[(size_t) (i + o)]);
                }
            offLine = std::abs (t - fitLine (xs, ys).at (0.0)) > offTheLine;
        }
        if (far || offLine)
            doubts.push_back ({ i, far });
    }

    const int margin = marginBars * beatsPerBar;
    std::vector<Grid::Check> checks;
    for (size_t g = 0; g < doubts.size();)
    {
        size_t h = g;
        bool anyFar = doubts[g].far;
        while (h + 1 < doubts.size() && doubts[h + 1].index <= doubts[h].index + joinBars * beatsPerBar)
        {
            ++h;
            anyFar = anyFar || doubts[h].far;
        }
        checks.push_back ({ beats[(size_t) std::max (doubts[g].index - margin, 0)],
                            beats[(size_t) std::min (doubts[h].index + margin, n - 1)], (int) (h - g + 1), anyFar });
        g = h + 1;
    }
    return checks;
}

} // namespace tc::detail
