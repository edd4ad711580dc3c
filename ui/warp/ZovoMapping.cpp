/*
 * Computes display time with a direct formula, and inverts it numerically by calling that same
 * formula on midpoints.
 */
#include "ui/warp/ZovoMapping.h"

#include "analysis/tracking/Grid.h"

namespace tc
{

double ZovoMapping::toDisplay (double t) const
{
    if (blend <= 0.0)
        return t;

    double warped = t;
    if (grid != nullptr && grid->beats.size() >= 2 && grid->tempo > 0.0)
    {
        const double beat = grid->beatAtTime (t);
        warped = frozen ? frozenOneTime + beat * frozenSecondsPerBeat
                        : grid->timeAtBeat (0.0) + beat * 60.0 / grid->tempo;
    }
    return (1.0 - blend) * t + blend * warped;
}

double ZovoMapping::fromDisplay (double d) const
{
    if (blend <= 0.0)
        return d;

    double lo = -600.0, hi = duration + 600.0;
    // Halving 48 times shrinks the 1500 s span of a 300 s track to about 5e-12 s. The search
    // relies on toDisplay not decreasing as track time grows.
    for (int step = 0; step < 48; ++step)
    {
        const double mid = (lo + hi) / 2.0;
        if (toDisplay (mid) < d)
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2.0;
}

} // namespace tc
