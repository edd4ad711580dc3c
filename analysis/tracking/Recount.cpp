/*
 * Corrects stretches where a beat list counts one beat too many or too few between steady beats.
 * One route finds clusters of uneven intervals, compares the lines fitted to the beats on both
 * sides and spreads the agreed number evenly between them. The other runs the phase mending
 * forwards and then on a mirrored list, so either side can serve as the reference. Both append the
 * time ranges they change to a span list, and the mending leaves ranges already listed alone, so
 * the first route's spans must reach the second. The mending's notes stay apart because the final
 * choice between old and mended beats reads them.
 */
#include "analysis/tracking/Recount.h"

#include "analysis/tracking/AttackAlignment.h"
#include "text/LocaleFreeNumbers.h"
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
// 16 steady beats either side of a stretch and the stretch itself.
constexpr int minBeats = 36, sideBeats = 16;
// An interval more than 15 % off the median of its neighbours is uneven; uneven intervals
// within 8 of each other make one cluster.
constexpr double unevenTolerance = 0.15;
constexpr int clusterGap = 8;
// A beat within 50 ms of a model peak sits on it.
constexpr double onPeakReach = 0.05;
// The sides: at most 32 beats apart, 13 of their 17 beats on peaks, spread within 20 ms,
// periods within 3 % of each other.
constexpr int maxSideGap = 32, minSideOnPeaks = 13;
constexpr double maxSideSpread = 0.02, samePeriod = 0.03;
// The new count: both grids meet within a quarter beat and 0.5 better than the old count,
// the stretch within 3 % of the sides' period; the 1 of each side read over 32 beats.
constexpr double maxMiss = 0.25, missLead = 0.5, maxSpanOff = 0.03;
constexpr int oneReach = 32;
// The phase mending reads 16 steady beats either side of a stretch, and follows 8 peaks.
constexpr size_t minMendBeats = 40, minMendPeaks = 8;

// Spans are in seconds, not indices, so they still fit after a recount has changed the number of
// beats. Both ends count as inside, so the anchor beats are flagged too.
std::vector<bool> insideSpans (const std::vector<double>& beats, const Spans& spans)
{
    std::vector<bool> flags (beats.size(), false);
    for (size_t i = 0; i < beats.size(); ++i)
        for (const auto& [first, last] : spans)
            if (first <= beats[i] && beats[i] <= last)
                flags[i] = true;
    return flags;
}

// Negating alone would leave the times descending; reading them backwards as well keeps them
// ascending, so 1, 2, 4 becomes -4, -2, -1. A second call restores the list.
std::vector<double> mirrored (const std::vector<double>& times)
{
    std::vector<double> result (times.rbegin(), times.rend());
    for (auto& t : result)
        t = -t;
    return result;
}

// Both ends are included and neither is checked against the list, so the caller has to test the
// range first.
int countOf (const std::vector<bool>& flags, int first, int last)
{
    int set = 0;
    for (int i = first; i <= last; ++i)
        set += flags[(size_t) i] ? 1 : 0;
    return set;
}

// Per interval: off the median of the intervals around it.
std::vector<bool> unevenIntervals (const std::vector<double>& beats)
{
    // At least one beat is required, because the sizes below are n - 1 in unsigned arithmetic; the
    // minBeats test at the entry ensures it.
    const int n = (int) beats.size();
    std::vector<double> intervals ((size_t) n - 1);
    for (int j = 0; j + 1 < n; ++j)
        intervals[(size_t) j] = beats[(size_t) j + 1] - beats[(size_t) j];

    std::vector<bool> uneven ((size_t) n - 1, false);
    for (int j = 0; j + 1 < n; ++j)
    {
        // The window includes interval j itself and ends at the last interval, n - 2. Among
        // intervals of 0.5 s, one of 0.6 s is 20 % off and uneven, while one of 0.55 s is 10 % off
        // and passes.
        const double local = medianOfRange (intervals, j - sideBeats, std::min (j + sideBeats + 1, n - 1) - 1);
        uneven[(size_t) j] = local > 0.0 && std::abs (intervals[(size_t) j] / local - 1.0) > unevenTolerance;
    }
    return uneven;
}

std::vector<bool> onModelPeaks (const std::vector<double>& beats, const std::vector<double>& peaks)
{
    std::vector<bool> onModel (beats.size(), false);
    for (size_t i = 0; i < beats.size(); ++i)
    {
        // A negative index means no peak was found, which leaves the beat off the model.
        const int peak = nearestPeak (peaks, beats[i]);
        onModel[i] = peak >= 0 && std::abs (peaks[(size_t) peak] - beats[i]) <= onPeakReach;
    }
    return onModel;
}

// Runs of uneven intervals (first, last), close ones joined.
std::vector<std::pair<int, int>> unevenClusters (const std::vector<bool>& uneven)
{
    std::vector<std::pair<int, int>> clusters;
    for (int j = 0; j < (int) uneven.size(); ++j)
    {
        if (! uneven[(size_t) j])
            continue;
        // The gap is measured from the last uneven interval of the cluster, not its first, so a
        // chain can grow long. Uneven intervals 20, 27 and 40 give the clusters (20, 27) and (40,
        // 40).
        if (clusters.empty() || j - clusters.back().second > clusterGap)
            clusters.emplace_back (j, j);
        else
            clusters.back().second = j;
    }
    return clusters;
}

/** One cluster's steady sides: the on-peak beats before and after it. */
struct Sides
{
    int before = 0, after = 0;
};

/** The recount between two steady sides. */
class SteadySides
{
public:
    // The list is held by reference and must outlive this object. The flags and strengths are
    // worked out once from it, so each cluster is judged on the beats as they came in, not on the
    // partly recounted result.
    SteadySides (const std::vector<double>& list, const ModelBeats& model)
        : beats (list),
          count ((int) list.size()),
          uneven (unevenIntervals (list)),
          onModel (onModelPeaks (list, model.peaks)),
          strengths (downbeatStrengths (list, model.downbeatLogits)),
          beatsPerBar (model.beatsPerBar)
    {
    }

    std::vector<double> recount (Spans& spans, std::vector<std::string>& notes) const
    {
        auto result = beats;
        int spreadAnchor = std::numeric_limits<int>::max(); // near anchor of the cluster spread last

        const auto clusters = unevenClusters (uneven);
        // Going from the last cluster to the first keeps indices valid: a replacement shifts only
        // the beats behind its near anchor, so the original indices still fit the result for
        // everything earlier.
        for (auto cluster = clusters.rbegin(); cluster != clusters.rend(); ++cluster)
        {
            const Sides sides = sidesAround (*cluster);
            if (! steady (sides))
                continue;
            // Shared anchors: a cluster reaching past the one already spread would be spread twice.
            if (sides.after > spreadAnchor)
                continue;

            const int newCount = countBetween (sides);
            if (newCount <= 0 || ! onesAgree (sides, newCount))
                continue;

            const int a = sides.before, b = sides.after;
            std::vector<double> inner;
            // The step is the anchors' distance divided by the new count, so 10.0 s and 15.5 s
            // with a count of 11 give ten inner beats 0.5 s apart. A count of 1 gives none.
            for (int j = 1; j < newCount; ++j)
                inner.push_back (beats[(size_t) a] + j * (beats[(size_t) b] - beats[(size_t) a]) / newCount);
            // Only beats strictly between the anchors are replaced. That is why two neighbouring
            // clusters may share an anchor beat.
            result.erase (result.begin() + a + 1, result.begin() + b);
            result.insert (result.begin() + a + 1, inner.begin(), inner.end());
            spreadAnchor = a;

            spans.emplace_back (beats[(size_t) a], beats[(size_t) b]);
            notes.push_back (printfText ("%.0f-%.0fs: %d beats where both sides' grids and the model's 1s say %d: spread evenly",
                                     beats[(size_t) a], beats[(size_t) b], b - a, newCount));
        }
        return result;
    }

private:
    Sides sidesAround (const std::pair<int, int>& cluster) const
    {
        // Interval j runs from beat j to beat j + 1, so the beats bounding the cluster are first
        // and last + 1; the search moves outwards from there to beats on a peak.
        const auto [first, last] = cluster;
        Sides sides { first, count - 1 };
        while (sides.before > 0 && ! onModel[(size_t) sides.before])
            --sides.before;
        // Without a hit, after stays at the last beat, which steady() rejects for lack of beats
        // behind it. A walk back that ends at beat 0 is rejected there likewise.
        for (int i = last + 1; i <= count - 2; ++i)
            if (onModel[(size_t) i])
            {
                sides.after = i;
                break;
            }
        return sides;
    }

    bool steady (const Sides& sides) const
    {
        const int a = sides.before, b = sides.after;
        // The index tests must come first: they stop the evaluation before countOf would read
        // outside the flags. Each side has 16 intervals, none of them uneven, but 17 beats, of
        // which 13 must be on peaks.
        return ! (a < sideBeats || b - a > maxSideGap || b + sideBeats >= count || countOf (uneven, a - sideBeats, a - 1) > 0
                  || countOf (uneven, b, b + sideBeats - 1) > 0 || countOf (onModel, a - sideBeats, a) < minSideOnPeaks
                  || countOf (onModel, b, b + sideBeats) < minSideOnPeaks);
    }

    // The count one away from the current one that both sides' grids agree on; 0 when none.
    int countBetween (const Sides& sides) const
    {
        const int a = sides.before, b = sides.after;
        const CountLine before = countLine (beats, a - sideBeats, a);
        const CountLine after = countLine (beats, b, b + sideBeats);
        if (! (before.period > 0.0) || ! (after.period > 0.0) || before.spread > maxSideSpread
            || after.spread > maxSideSpread || std::abs (before.period / after.period - 1.0) > samePeriod)
            return 0;

        // Extends each side's line across the stretch as if it held this many steps and averages
        // how far, in beats, the two land from the opposite anchor.
        const auto miss = [&] (int steps)
        {
            return (std::abs (before.offset + (a + steps) * before.period - beats[(size_t) b]) / before.period
                    + std::abs (after.offset + (b - steps) * after.period - beats[(size_t) a]) / after.period)
                 / 2.0;
        };
        const int current = b - a;
        // Only one fewer, the same or one more is tried. With both periods 0.5 s and anchors 10
        // beats but 5.5 s apart, the misses for 9, 10 and 11 are 2, 1 and 0, so 11 wins.
        int best = current - 1;
        if (miss (current - 1) > miss (current))
            best = current;
        if (miss (current + 1) < miss (best))
            best = current + 1;

        // A small miss alone is not enough: the new count must also clearly beat the current one,
        // so a stretch that fits both about equally well stays as it is.
        if (best == current || best <= 0 || miss (best) > maxMiss || miss (best) + missLead > miss (current)
            || std::abs (((beats[(size_t) b] - beats[(size_t) a]) / best) / ((before.period + after.period) / 2.0) - 1.0)
                   > maxSpanOff)
            return 0;
        return best;
    }

    // Whether the model's 1s on both sides are clear, apart, and one count apart.
    bool onesAgree (const Sides& sides, int newCount) const
    {
        const int a = sides.before, b = sides.after;
        bool clearBefore = false, clearAfter = false;
        const int oneBefore = localOneOf (strengths, beatsPerBar, std::max (a - oneReach, 0), a, clearBefore);
        const int oneAfter = localOneOf (strengths, beatsPerBar, b, std::min (b + oneReach, count - 1), clearAfter);
        // Bar positions are indices modulo the bar, and a recount shifts every later index by
        // newCount - (b - a). Going from 10 to 11 beats in four, a 1 at position 3 after the
        // stretch moves to 0 and must match the one before. The second modulo is for negative
        // sums: 0 - 1 becomes 3.
        return clearBefore && clearAfter && oneBefore != oneAfter
            && ((oneAfter + newCount - (b - a)) % beatsPerBar + beatsPerBar) % beatsPerBar == oneBefore;
    }

    const std::vector<double>& beats;
    const int count;
    const std::vector<bool> uneven;   // per interval
    const std::vector<bool> onModel;  // per beat: on a model peak
    const std::vector<double> strengths; // per beat: the model's downbeat strength
    const int beatsPerBar;
};
} // namespace

std::vector<double> recountSteadySides (const std::vector<double>& beats, const ModelBeats& model, Spans& spans,
                                        std::vector<std::string>& notes)
{
    if ((int) beats.size() < minBeats)
        return beats;
    return SteadySides (beats, model).recount (spans, notes);
}

std::vector<double> mendBothWays (const std::vector<double>& beats, const ModelBeats& model, Spans& spans,
                                  std::vector<std::string>& mendNotes)
{
    if (beats.size() < minMendBeats || model.peaks.size() < minMendPeaks)
        return beats;

    const auto strengths = peakStrengths (model.peaks, model.beatLogits);

    Spans forwardSpans;
    const auto forwardDownbeats = downbeatStrengths (beats, model.downbeatLogits);
    // Beats in spans recounted earlier are flagged, and the mending passes over stretches that
    // touch them. An empty list stands for nothing blocked.
    const auto forwardBlocked = spans.empty() ? std::vector<bool>() : insideSpans (beats, spans);
    const auto forward = mendPhaseOneWay ({ .beats = beats,
                                            .peaks = model.peaks,
                                            .peakStrengths = strengths,
                                            .downbeatStrengths = forwardDownbeats,
                                            .beatsPerBar = model.beatsPerBar,
                                            .backward = false,
                                            .blocked = forwardBlocked },
                                          forwardSpans, &mendNotes);
    spans.insert (spans.end(), forwardSpans.begin(), forwardSpans.end());

    // Strengths and flags are per beat, so they are taken again from the forward result, whose
    // count may differ. The spans now include the forward ones, which keeps the backward way off
    // them.
    auto downbeats = downbeatStrengths (forward, model.downbeatLogits);
    auto blocked = spans.empty() ? std::vector<bool>() : insideSpans (forward, spans);
    // The mirrored times run in reverse order, so every list parallel to them has to be reversed
    // too, or strengths and flags would belong to the wrong beats.
    std::reverse (downbeats.begin(), downbeats.end());
    std::reverse (blocked.begin(), blocked.end());
    const std::vector<double> reversedStrengths (strengths.rbegin(), strengths.rend());

    Spans backwardSpans;
    const auto mirroredForward = mirrored (forward);
    const auto mirroredPeaks = mirrored (model.peaks);
    const auto backward = mendPhaseOneWay ({ .beats = mirroredForward,
                                             .peaks = mirroredPeaks,
                                             .peakStrengths = reversedStrengths,
                                             .downbeatStrengths = downbeats,
                                             .beatsPerBar = model.beatsPerBar,
                                             .backward = true,
                                             .blocked = blocked },
                                           backwardSpans, &mendNotes);
    if (backwardSpans.empty())
        return forward;

    // These spans are in mirrored time. Negating swaps their ends: (-15.5, -10) becomes (10,
    // 15.5).
    for (const auto& [first, last] : backwardSpans)
        spans.emplace_back (-last, -first);
    return mirrored (backward);
}

std::vector<double> clockVeto (const std::vector<double>& before, const std::vector<double>& mended,
                               const Attacks& attacks, const std::vector<std::string>& mendNotes,
                               std::vector<std::string>& notes)
{
    // An empty note list is taken to mean that nothing was mended, so the mended list is not
    // looked at.
    if (mendNotes.empty())
        return before;

    std::vector<std::string> scratch;
    // The clock test runs on the beats before the mending, and its own notes go to a scratch list
    // that is dropped.
    const auto path = onTheAttacks (before, attacks, scratch);
    const bool onClock = path.pieces > 0 || path.carried;

    // The notes are passed on in both cases; on a clock each one says that its recount was not
    // used.
    for (const auto& line : mendNotes)
        notes.push_back (onClock ? line + " (not used: the track is on a clock, its attacks decide)" : line);
    return onClock ? before : mended;
}

} // namespace tc::detail
