#include "analysis/tracking/Recount.h"

#include "analysis/tracking/AttackAlignment.h"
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
std::vector<bool> insideSpans (const std::vector<double>& beats, const Spans& spans)
{
    std::vector<bool> flags (beats.size(), false);
    for (size_t i = 0; i < beats.size(); ++i)
        for (const auto& [first, last] : spans)
            if (first <= beats[i] && beats[i] <= last)
                flags[i] = true;
    return flags;
}

std::vector<double> mirrored (const std::vector<double>& times)
{
    std::vector<double> result (times.rbegin(), times.rend());
    for (auto& t : result)
        t = -t;
    return result;
}
} // namespace

std::vector<double> recountSteadySides (const std::vector<double>& beats, const std::vector<double>& peaks,
                                        const std::vector<float>& downbeatLogits, int beatsPerBar, Spans& spans,
                                        std::vector<std::string>& notes)
{
    const int n = (int) beats.size();
    if (n < 36)
        return beats;

    std::vector<double> iv ((size_t) n - 1);
    for (int j = 0; j + 1 < n; ++j)
        iv[(size_t) j] = beats[(size_t) j + 1] - beats[(size_t) j];

    std::vector<bool> uneven ((size_t) n - 1, false);
    for (int j = 0; j + 1 < n; ++j)
    {
        const double local = medianOfRange (iv, j - 16, std::min (j + 17, n - 1) - 1);
        uneven[(size_t) j] = local > 0.0 && std::abs (iv[(size_t) j] / local - 1.0) > 0.15;
    }

    std::vector<bool> onModel ((size_t) n, false);
    for (int i = 0; i < n; ++i)
    {
        const int p = nearestPeak (peaks, beats[(size_t) i]);
        onModel[(size_t) i] = p >= 0 && std::min (std::abs (peaks[(size_t) p] - beats[(size_t) i]), 9.0) <= 0.05;
    }
    const auto strengths = downbeatStrengths (beats, downbeatLogits);

    std::vector<std::pair<int, int>> clusters;
    for (int j = 0; j + 1 < n; ++j)
    {
        if (! uneven[(size_t) j])
            continue;
        if (clusters.empty() || j - clusters.back().second > 8)
            clusters.emplace_back (j, j);
        else
            clusters.back().second = j;
    }

    const auto count = [] (const std::vector<bool>& flags, int lo, int hi)
    {
        int c = 0;
        for (int i = lo; i <= hi; ++i)
            c += flags[(size_t) i] ? 1 : 0;
        return c;
    };

    auto copy = beats;
    int spreadAnchor = std::numeric_limits<int>::max(); // near anchor of the cluster spread last

    for (auto cluster = clusters.rbegin(); cluster != clusters.rend(); ++cluster)
    {
        const auto [f, l] = *cluster;
        int a = f;
        while (a > 0 && ! onModel[(size_t) a])
            --a;
        int b = n - 1;
        for (int i = l + 1; i <= n - 2; ++i)
            if (onModel[(size_t) i])
            {
                b = i;
                break;
            }

        if (a < 16 || b - a > 32 || b + 16 >= n || count (uneven, a - 16, a - 1) > 0 || count (uneven, b, b + 15) > 0
            || count (onModel, a - 16, a) < 13 || count (onModel, b, b + 16) < 13)
            continue;
        // Shared anchors: a cluster reaching past the one already spread would be spread twice.
        if (b > spreadAnchor)
            continue;

        double P1, O1, s1, P2, O2, s2;
        countLine (beats, a - 16, a, P1, O1, s1);
        countLine (beats, b, b + 16, P2, O2, s2);
        if (! (P1 > 0.0) || ! (P2 > 0.0) || s1 > 0.02 || s2 > 0.02 || std::abs (P1 / P2 - 1.0) > 0.03)
            continue;

        const auto err = [&] (int c)
        {
            return (std::abs (O1 + (a + c) * P1 - beats[(size_t) b]) / P1
                    + std::abs (O2 + (b - c) * P2 - beats[(size_t) a]) / P2)
                 / 2.0;
        };
        const int c0 = b - a;
        int c = c0 - 1;
        if (err (c0 - 1) > err (c0))
            c = c0;
        if (err (c0 + 1) < err (c))
            c = c0 + 1;

        if (c == c0 || c <= 0 || err (c) > 0.25 || err (c) + 0.5 > err (c0)
            || std::abs (((beats[(size_t) b] - beats[(size_t) a]) / c) / ((P1 + P2) / 2.0) - 1.0) > 0.03)
            continue;

        bool clear1 = false, clear2 = false;
        const int one1 = localOneOf (strengths, beatsPerBar, std::max (a - 32, 0), a, clear1);
        const int one2 = localOneOf (strengths, beatsPerBar, b, std::min (b + 32, n - 1), clear2);
        if (! clear1 || ! clear2 || one1 == one2
            || ((one2 + c - c0) % beatsPerBar + beatsPerBar) % beatsPerBar != one1)
            continue;

        std::vector<double> inner;
        for (int j = 1; j < c; ++j)
            inner.push_back (beats[(size_t) a] + j * (beats[(size_t) b] - beats[(size_t) a]) / c);
        copy.erase (copy.begin() + a + 1, copy.begin() + b);
        copy.insert (copy.begin() + a + 1, inner.begin(), inner.end());
        spreadAnchor = a;

        spans.emplace_back (beats[(size_t) a], beats[(size_t) b]);
        notes.push_back (format ("%.0f-%.0fs: %d beats where both sides' grids and the model's 1s say %d: spread evenly",
                                 beats[(size_t) a], beats[(size_t) b], c0, c));
    }
    return copy;
}

std::vector<double> mendBothWays (const std::vector<double>& beats, const std::vector<double>& peaks,
                                  const std::vector<float>& beatLogits, const std::vector<float>& downbeatLogits,
                                  int beatsPerBar, Spans& spans, std::vector<std::string>& mendNotes)
{
    if (beats.size() < 40 || peaks.size() < 8)
        return beats;

    const auto strengths = peakStrengths (peaks, beatLogits);

    Spans forwardSpans;
    const auto F = mendPhaseOneWay (beats, peaks, strengths, downbeatStrengths (beats, downbeatLogits), beatsPerBar,
                                    false, spans.empty() ? std::vector<bool>() : insideSpans (beats, spans),
                                    forwardSpans, &mendNotes);
    spans.insert (spans.end(), forwardSpans.begin(), forwardSpans.end());

    auto downbeats = downbeatStrengths (F, downbeatLogits);
    auto blocked = spans.empty() ? std::vector<bool>() : insideSpans (F, spans);
    std::reverse (downbeats.begin(), downbeats.end());
    std::reverse (blocked.begin(), blocked.end());
    const std::vector<double> reversedStrengths (strengths.rbegin(), strengths.rend());

    Spans backwardSpans;
    const auto B = mendPhaseOneWay (mirrored (F), mirrored (peaks), reversedStrengths, downbeats, beatsPerBar, true,
                                    blocked, backwardSpans, &mendNotes);
    if (backwardSpans.empty())
        return F;

    for (const auto& [first, last] : backwardSpans)
        spans.emplace_back (-last, -first);
    return mirrored (B);
}

std::vector<double> clockVeto (const std::vector<double>& before, const std::vector<double>& mended,
                               const Attacks& attacks, const std::vector<std::string>& mendNotes,
                               std::vector<std::string>& notes)
{
    if (mendNotes.empty())
        return before;

    std::vector<std::string> scratch;
    const auto path = onTheAttacks (before, attacks, scratch);
    const bool onClock = path.pieces > 0 || path.carried;

    for (const auto& line : mendNotes)
        notes.push_back (onClock ? line + " (not used: the track is on a clock, its attacks decide)" : line);
    return onClock ? before : mended;
}

} // namespace tc::detail
