#include "analysis/tracking/BeatSmoothing.h"

#include "analysis/tracking/Attacks.h"
#include "text/LocaleFreeNumbers.h"
#include "analysis/tracking/ModelStrengths.h"
#include "analysis/tracking/TrackingMaths.h"
#include "analysis/tracking/TrackingPrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tc
{
namespace
{
using detail::median;

// A straight fit is refit on the beats within 30 ms of it when 8 of them are.
constexpr double straightKeep = 0.03;
constexpr size_t straightRefit = 8;

// Smoothing: from 64 beats, each beat's local line through the snapped beats within 32
// either side (8 of them, 3 on each side), refit on those within 2.5 robust spreads (and
// never under 8 ms); the attacks must follow the lines within 4 ms at the median, over
// half the beats, and a beat moves at most 40 ms onto its line.
constexpr int minSmoothBeats = 64, smoothReach = 32;
constexpr size_t minLinePoints = 8;
constexpr int minPointsEachSide = 3;
constexpr double keepSpreads = 2.5, minKeep = 0.008, maxSmoothSpread = 0.004, maxSmoothMove = 0.04;
constexpr double placeWindow = 0.015;

// Straight edges: from 24 beats, the steady middle is where 8 beats in a row are at least
// half the median strength (and 2); an edge of 4 beats up to a quarter of the track that
// is weaker wandered when a 4-beat span is 6 % off the tempo of the 64 beats next to it,
// which it must meet within a quarter beat.
constexpr int minEdgeBeats = 24, strongRun = 8, minEdge = 4, edgeFitBeats = 64;
constexpr double minStrength = 2.0, strengthShare = 0.5, maxEdgeMeet = 0.25, maxWander = 0.06;

/** Least-squares line over beat indices lo..hi-1, refit on the points within 30 ms when
    at least 8 are. Fails on a degenerate fit or a slope that is not positive. */
bool straightFit (const std::vector<double>& beats, int lo, int hi, double& slope, double& offset)
{
    const auto fit = [&] (const std::vector<int>& xs)
    {
        double c = (double) xs.size(), sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (auto x : xs)
        {
            const double y = beats[(size_t) x];
            sx += x;
            sy += y;
            sxx += (double) x * x;
            sxy += x * y;
        }
        const double denominator = c * sxx - sx * sx;
        if (! (denominator > 0.0))
            return false;
        slope = (c * sxy - sx * sy) / denominator;
        offset = (sy - slope * sx) / c;
        return true;
    };

    std::vector<int> all;
    for (int i = std::max (lo, 0); i < std::min (hi, (int) beats.size()); ++i)
        all.push_back (i);
    if (! fit (all))
        return false;

    std::vector<int> close;
    for (auto x : all)
        if (std::abs (beats[(size_t) x] - (slope * x + offset)) <= straightKeep)
            close.push_back (x);
    if (close.size() >= straightRefit && ! fit (close))
        return false;
    return slope > 0.0;
}

/** The largest raw beat logit within two frames of t, never below -10. */
double beatStrength (double t, const std::vector<float>& logits)
{
    const auto r = (int64_t) std::floor (50.0 * t + 0.5);
    const int64_t lo = std::max<int64_t> (r - 2, 0), hi = std::min<int64_t> (r + 2, (int64_t) logits.size() - 1);
    double best = -10.0;
    for (auto f = lo; f <= hi; ++f)
        best = std::max (best, (double) logits[(size_t) f]);
    return best;
}

/** The largest relative error of 4-beat spans over beats[from..to+4] against the slope. */
double wander (const std::vector<double>& beats, int from, int to, double slope)
{
    double w = 0.0;
    for (int k = from; k <= to; ++k)
        w = std::max (w, std::abs ((beats[(size_t) k + 4] - beats[(size_t) k]) / (4.0 * slope) - 1.0));
    return w;
}
} // namespace

std::vector<double> smoothBeats (const std::vector<double>& beats, const detail::Attacks& attacks,
                                 std::vector<std::string>* notes)
{
    const int n = (int) beats.size();
    if (n < minSmoothBeats)
        return beats;

    auto hits = beats;
    std::vector<bool> snapped;
    attacks.snap (hits, &snapped, placeWindow);
    snapped.resize ((size_t) n, false);

    std::vector<double> onLine ((size_t) n, 0.0), spreads;
    std::vector<bool> hasValue ((size_t) n, false);
    int count = 0;

    for (int i = 0; i < n; ++i)
    {
        std::vector<double> xs, ys;
        int before = 0, after = 0;
        for (int j = std::max (i - smoothReach, 0); j <= std::min (i + smoothReach, n - 1); ++j)
            if (snapped[(size_t) j])
            {
                xs.push_back (j);
                ys.push_back (hits[(size_t) j]);
                before += j < i ? 1 : 0;
                after += j > i ? 1 : 0;
            }
        if (xs.size() < minLinePoints || before < minPointsEachSide || after < minPointsEachSide)
            continue;

        auto line = detail::fitLine (xs, ys);
        std::vector<double> residuals;
        for (size_t p = 0; p < xs.size(); ++p)
            residuals.push_back (ys[p] - line.at (xs[p]));
        const double tolerance = std::max (keepSpreads * detail::robustSpread (residuals), minKeep);

        std::vector<double> keptX, keptY;
        for (size_t p = 0; p < xs.size(); ++p)
            if (std::abs (residuals[p]) <= tolerance)
            {
                keptX.push_back (xs[p]);
                keptY.push_back (ys[p]);
            }
        if (keptX.size() < minLinePoints)
            continue;

        line = detail::fitLine (keptX, keptY);
        std::vector<double> keptResiduals;
        for (size_t p = 0; p < keptX.size(); ++p)
            keptResiduals.push_back (keptY[p] - line.at (keptX[p]));

        onLine[(size_t) i] = line.at (i);
        spreads.push_back (detail::robustSpread (keptResiduals));
        hasValue[(size_t) i] = true;
        ++count;
    }

    if (2 * count < n)
        return beats;
    const double m = median (spreads);
    if (m > maxSmoothSpread)
        return beats;

    if (notes != nullptr)
        notes->push_back (printfText ("a smoothly moving tempo through the hits (the clock drifts; they sit within %.1f ms of it)",
                                  m * 1000.0));

    auto result = beats;
    for (int i = 0; i < n; ++i)
        if (hasValue[(size_t) i] && std::abs (onLine[(size_t) i] - beats[(size_t) i]) <= maxSmoothMove)
            result[(size_t) i] = onLine[(size_t) i];
    return result;
}

std::vector<double> straightEdges (const std::vector<double>& beats, const std::vector<float>& beatLogits,
                                   std::vector<std::string>* notes, bool smoothed)
{
    const int n = (int) beats.size();
    if (n < minEdgeBeats)
        return beats;

    std::vector<double> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = beatStrength (beats[(size_t) i], beatLogits);
    const double thr = std::max (strengthShare * median (v), minStrength);

    int firstStart = -1, lastEnd = -1;
    for (int s = 0; s + strongRun <= n; ++s)
    {
        if (! std::all_of (v.begin() + s, v.begin() + s + strongRun, [thr] (double x) { return x >= thr; }))
            continue;
        if (firstStart < 0)
            firstStart = s;
        lastEnd = s + strongRun - 1;
    }
    if (firstStart < 0)
        return beats;

    const auto weakEdge = [&] (int lo, int hi, double& m)
    {
        const int count = hi - lo + 1;
        if (count < minEdge || count > n / 4)
            return false;
        m = median (std::vector<double> (v.begin() + lo, v.begin() + hi + 1));
        return m < 0.0 || (smoothed && m < thr);
    };
    const auto say = [notes] (std::string line)
    {
        if (notes != nullptr)
            notes->push_back (std::move (line));
    };

    auto result = beats;
    double m = 0.0, slope = 0.0, offset = 0.0;

    if (weakEdge (lastEnd + 1, n - 1, m)
        && straightFit (beats, std::max (lastEnd - edgeFitBeats + 1, 0), lastEnd + 1, slope, offset)
        && std::abs (lastEnd * slope + offset - beats[(size_t) lastEnd]) <= maxEdgeMeet * slope)
    {
        const double wandered = wander (beats, lastEnd, n - 5, slope);
        if (wandered > maxWander)
        {
            result.resize ((size_t) lastEnd + 1);
            for (int k = lastEnd + 1;; ++k)
            {
                const double t = offset + k * slope;
                if (t > beats[(size_t) n - 1] + slope / 2.0)
                    break;
                result.push_back (t);
            }
            const auto where = printfText ("%.0f-%.0f s", beats[(size_t) lastEnd], beats[(size_t) n - 1]);
            say (printfText ("a %s outro (%s, wandered %.0f %%): straight at %.2f BPM, the tempo before it",
                         m < 0.0 ? "beatless" : "faint", where.c_str(), wandered * 100.0, 60.0 / slope));
        }
    }

    if (weakEdge (0, firstStart - 1, m)
        && straightFit (beats, firstStart, std::min (firstStart + edgeFitBeats, n), slope, offset)
        && std::abs (firstStart * slope + offset - beats[(size_t) firstStart]) <= maxEdgeMeet * slope)
    {
        const double wandered = wander (beats, 0, firstStart - 4, slope);
        if (wandered > maxWander)
        {
            std::vector<double> intro;
            for (int k = firstStart - 1;; --k)
            {
                const double t = offset + k * slope;
                if (t < beats[0] - slope / 2.0)
                    break;
                intro.push_back (t);
            }
            std::reverse (intro.begin(), intro.end());
            result.erase (result.begin(), result.begin() + firstStart);
            result.insert (result.begin(), intro.begin(), intro.end());

            const auto where = printfText ("%.0f-%.0f s", beats[0], beats[(size_t) firstStart]);
            say (printfText ("a %s intro (%s, wandered %.0f %%): straight at %.2f BPM, the tempo after it",
                         m < 0.0 ? "beatless" : "faint", where.c_str(), wandered * 100.0, 60.0 / slope));
        }
    }
    return result;
}

} // namespace tc
