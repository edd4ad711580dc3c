#include "analysis/tracking/PhaseMending.h"

#include "analysis/tracking/Format.h"
#include "analysis/tracking/ModelStrengths.h"
#include "analysis/tracking/TrackingMaths.h"
#include "analysis/tracking/TrackingPrimitives.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tc::detail
{
namespace
{
Line fitIndices (const std::vector<double>& beats, const std::vector<int>& indices)
{
    std::vector<double> xs, ys;
    xs.reserve (indices.size());
    ys.reserve (indices.size());
    for (auto i : indices)
    {
        xs.push_back ((double) i);
        ys.push_back (beats[(size_t) i]);
    }
    return fitLine (xs, ys);
}
} // namespace

void countLine (const std::vector<double>& beats, int first, int last, double& period, double& offset,
                double& spread)
{
    first = std::max (first, 0);
    last = std::min (last, (int) beats.size() - 1);
    if (first > last)
    {
        period = 0.0;
        offset = std::numeric_limits<double>::quiet_NaN();
        spread = 0.0;
        return;
    }

    std::vector<int> all;
    for (int i = first; i <= last; ++i)
        all.push_back (i);

    auto line = fitIndices (beats, all);

    std::vector<int> close;
    for (auto i : all)
        if (std::abs (beats[(size_t) i] - line.at (i)) <= 0.03)
            close.push_back (i);
    if (close.size() >= 8)
        line = fitIndices (beats, close);

    std::vector<double> residuals;
    for (auto i : all)
        residuals.push_back (beats[(size_t) i] - line.at (i));

    period = line.slope;
    offset = line.offset;
    spread = robustSpread (residuals);
}

int localOneOf (const std::vector<double>& strengths, int beatsPerBar, int first, int last, bool& clear)
{
    const int slots = beatsPerBar == 3 ? 3 : 4;
    double sums[4] = { 0.0, 0.0, 0.0, 0.0 };
    first = std::max (first, 0);
    last = std::min (last, (int) strengths.size() - 1);
    for (int i = first; i <= last; ++i)
        sums[i % slots] += strengths[(size_t) i];

    double total = 0.0;
    int best = 0;
    for (int p = 0; p < slots; ++p)
    {
        total += sums[p];
        if (sums[p] > sums[best])
            best = p;
    }

    double second = -1.0;
    for (int p = 0; p < slots; ++p)
        if (p != best)
            second = std::max (second, sums[p]);

    clear = total > 2.0 && sums[best] > 1.5 * second;
    return best;
}

std::vector<double> mendPhaseOneWay (const std::vector<double>& beats, const std::vector<double>& peaks,
                                     const std::vector<double>& peakStrengths,
                                     const std::vector<double>& downbeatStrengths, int beatsPerBar, bool backward,
                                     const std::vector<bool>& blocked, Spans& spans,
                                     std::vector<std::string>* notes)
{
    const int n = (int) beats.size();
    if (n < 40 || peaks.empty())
        return beats;

    const auto isBlocked = [&] (int i) { return ! blocked.empty() && i < (int) blocked.size() && blocked[(size_t) i]; };
    const auto strengthOf = [&] (int p) { return p < (int) peakStrengths.size() ? peakStrengths[(size_t) p] : 0.0; };

    std::vector<bool> onPeak ((size_t) n, false);
    std::vector<double> beatStrength ((size_t) n, 0.0);
    for (int i = 0; i < n; ++i)
    {
        const int p = nearestPeak (peaks, beats[(size_t) i]);
        if (p >= 0 && std::abs (peaks[(size_t) p] - beats[(size_t) i]) <= 0.05)
        {
            onPeak[(size_t) i] = true;
            beatStrength[(size_t) i] = strengthOf (p);
        }
    }

    std::vector<double> iv ((size_t) (n - 1));
    for (int j = 0; j + 1 < n; ++j)
        iv[(size_t) j] = beats[(size_t) j + 1] - beats[(size_t) j];

    std::vector<bool> odd ((size_t) (n - 1), false);
    for (int j = 0; j + 1 < n; ++j)
    {
        const double med = medianOfRange (iv, j - 16, j + 16);
        odd[(size_t) j] = med > 0.0 && std::abs (iv[(size_t) j] / med - 1.0) > 0.15;
    }

    // Between intervals and their in-between peaks.
    std::vector<int> betweenPeak ((size_t) (n - 1), -1);
    for (int j = 0; j + 1 < n; ++j)
    {
        const double a = beats[(size_t) j], b = beats[(size_t) j + 1];
        const double mid = 0.5 * (a + b), reach = (b - a) * 0.25;
        int best = -1;
        for (auto it = std::upper_bound (peaks.begin(), peaks.end(), a + 0.05); it != peaks.end() && *it < b - 0.05; ++it)
        {
            const int p = (int) (it - peaks.begin());
            if (std::abs (*it - mid) <= reach && (best < 0 || strengthOf (p) > strengthOf (best)))
                best = p;
        }
        if (best >= 0 && strengthOf (best) >= 0.6
            && strengthOf (best) >= std::max (beatStrength[(size_t) j], beatStrength[(size_t) j + 1]) + 0.15)
            betweenPeak[(size_t) j] = best;
    }

    struct PhaseRun
    {
        int first, last;
        std::vector<int> between;
    };
    std::vector<PhaseRun> runs;
    for (int j = 0; j + 1 < n; ++j)
    {
        if (betweenPeak[(size_t) j] < 0)
            continue;
        if (runs.empty() || j - runs.back().last >= 3)
            runs.push_back ({ j, j, {} });
        runs.back().last = j;
        runs.back().between.push_back (j);
    }
    runs.erase (std::remove_if (runs.begin(), runs.end(), [] (const PhaseRun& r) { return r.between.size() <= 3; }),
                runs.end());
    if (runs.empty())
        return beats;

    const auto onPeakCount = [&] (int lo, int hi)
    {
        int count = 0;
        for (int i = lo; i <= hi; ++i)
            count += onPeak[(size_t) i] ? 1 : 0;
        return count;
    };
    const auto anyOdd = [&] (int lo, int hi)
    {
        for (int j = lo; j <= hi; ++j)
            if (odd[(size_t) j])
                return true;
        return false;
    };

    std::vector<double> result = beats;
    int spreadAnchor = std::numeric_limits<int>::max(); // near anchor of the stretch mended last

    for (auto r = runs.rbegin(); r != runs.rend(); ++r)
    {
        const int s = r->first, e = r->last;

        int A = -1;
        for (int k = s; k >= std::max (s - 3, 0); --k)
            if (onPeak[(size_t) k] && beatStrength[(size_t) k] >= 0.6)
            {
                A = k;
                break;
            }
        if (A < 16 || anyOdd (A - 16, A - 1) || onPeakCount (A - 16, A) < 13)
            continue;

        double P1, O1, S1;
        countLine (beats, A - 16, A, P1, O1, S1);
        if (! (P1 > 0.0) || S1 > 0.02)
            continue;

        std::vector<double> distances;
        for (auto j : r->between)
        {
            const double phi = (peaks[(size_t) betweenPeak[(size_t) j]] - O1) / P1;
            distances.push_back (std::abs (phi - std::nearbyint (phi)));
        }
        if (median (distances) > 0.15)
            continue;

        bool anyBlocked = false;
        for (int i = A; i <= e + 1 && i < n; ++i)
            anyBlocked = anyBlocked || isBlocked (i);
        if (anyBlocked)
            continue;

        const int L = std::min (A + 64, n - 17);
        if (e >= L)
            continue;

        const auto miss = [&] (int m, double P2, double O2, int c)
        {
            return (std::abs (O1 + P1 * (A + m) - beats[(size_t) c]) / P1
                    + std::abs (O2 + P2 * (c - m) - beats[(size_t) A]) / P2)
                 / 2.0;
        };

        int Z = -1, U = 0, F = -1;
        double B = 0.0;
        for (int c = e + 1; c - 1 < L; ++c)
        {
            if (isBlocked (c) || (F >= 0 && c - 1 >= F + 8))
                break;
            if (! onPeak[(size_t) c])
                continue;

            const double phi = (beats[(size_t) c] - O1) / P1;
            const int k = (int) std::nearbyint (phi);
            if (std::abs (phi - k) > 0.15 || std::abs (k - c) != 1)
                continue;
            const int offset = k - c;
            if (Z >= 0 && offset != U)
                continue;

            double P2, O2, S2;
            countLine (beats, c, c + 16, P2, O2, S2);
            if (! (P2 > 0.0) || anyOdd (c, c + 15) || S2 > 0.02)
                continue;

            const int K = k - A;
            if (K <= 0) // the count would divide by zero
                continue;
            const double span = beats[(size_t) c] - beats[(size_t) A];

            if (std::abs (P2 / P1 - 1.0) <= 0.03)
            {
                if (onPeakCount (c, c + 16) < 9)
                    continue;
                bool clear1 = false, clear2 = false;
                const int o1 = localOneOf (downbeatStrengths, beatsPerBar, std::max (A - 32, 0), A, clear1);
                const int o2 = localOneOf (downbeatStrengths, beatsPerBar, c, std::min (c + 32, n - 1), clear2);
                const int shiftedTwo = ((o2 + offset) % beatsPerBar + beatsPerBar) % beatsPerBar;
                const bool conflict = clear1 && clear2 && (o1 == o2 || o1 != shiftedTwo);

                const double e1 = miss (K, P2, O2, c);
                if (e1 > 0.25 || miss (c - A, P2, O2, c) < e1 + 0.5
                    || std::abs (span / K / ((P1 + P2) / 2.0) - 1.0) > 0.03 || conflict)
                    continue;
                if (Z < 0 || e1 < B)
                {
                    Z = c;
                    U = offset;
                    B = e1;
                    if (F < 0)
                        F = c;
                }
            }
            else if (Z < 0)
            {
                if (onPeakCount (c, c + 16) < 13 || K < 2)
                    continue;
                int hits = 0;
                double sum = 0.0;
                for (int m = 1; m < K; ++m)
                {
                    const double t = beats[(size_t) A] + span * m / K;
                    const int p = nearestPeak (peaks, t);
                    const double strength = (p >= 0 && std::abs (peaks[(size_t) p] - t) <= 0.05) ? strengthOf (p) : 0.0;
                    hits += strength >= 0.6 ? 1 : 0;
                    sum += strength; // the mean over every even position, hit or not
                }
                double total = 0.0;
                for (int i = A + 1; i < c; ++i)
                    total += beatStrength[(size_t) i];
                const double oldMean = c - A - 1 > 0 ? total / (c - A - 1) : 0.0;
                if (hits >= (K - 1) * 0.75 && sum / (K - 1) >= oldMean + 0.25)
                {
                    Z = c;
                    U = offset;
                    break;
                }
            }
        }

        // A stretch reaching past the anchor of the one mended after it would be spread twice.
        if (Z < 0 || Z > spreadAnchor)
            continue;

        const int N = U + (Z - A);
        if (N <= 0)
            continue;
        const double span = beats[(size_t) Z] - beats[(size_t) A];
        const double step = span / N;

        std::vector<double> inner;
        for (int m = 1; m < N; ++m)
        {
            const double even = beats[(size_t) A] + span * m / N;
            int best = -1;
            double bestDistance = 0.2 * step;
            for (auto it = std::lower_bound (peaks.begin(), peaks.end(), even - 0.2 * step);
                 it != peaks.end() && *it <= even + 0.2 * step; ++it)
            {
                const int p = (int) (it - peaks.begin());
                const double d = std::abs (*it - even);
                if (strengthOf (p) >= 0.6 && d <= bestDistance && (best < 0 || d < bestDistance))
                {
                    best = p;
                    bestDistance = d;
                }
            }
            double placed = even;
            if (best >= 0)
            {
                const double prev = inner.empty() ? beats[(size_t) A] : inner.back();
                const double next = m + 1 < N ? beats[(size_t) A] + span * (m + 1) / N : beats[(size_t) Z];
                const double t = peaks[(size_t) best];
                const auto within = [step] (double gap) { return gap >= 0.75 * step && gap <= 1.25 * step; };
                if (within (t - prev) && within (next - t))
                    placed = t;
            }
            inner.push_back (placed);
        }

        std::vector<double> next (result.begin(), result.begin() + A + 1);
        next.insert (next.end(), inner.begin(), inner.end());
        if (Z < (int) result.size())
            next.insert (next.end(), result.begin() + Z, result.end());
        result = std::move (next);
        spreadAnchor = A;

        spans.emplace_back (beats[(size_t) A], beats[(size_t) Z]);
        const char* fmt = "%.0f-%.0fs: the beats ran between the model's beats; %d beats where the steady grid %s it says %d: recounted";
        if (backward)
            notes->push_back (format (fmt, -beats[(size_t) Z], -beats[(size_t) A], Z - A, "after", N));
        else
            notes->push_back (format (fmt, beats[(size_t) A], beats[(size_t) Z], Z - A, "before", N));
    }

    return result;
}

} // namespace tc::detail
