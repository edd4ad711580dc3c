#include "analysis/tracking/PhaseMending.h"

#include "text/LocaleFreeNumbers.h"
#include "analysis/tracking/ModelStrengths.h"
#include "analysis/tracking/TrackingMaths.h"
#include "analysis/tracking/TrackingPrimitives.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tc::detail
{
namespace
{
// The count line: a refit on the beats within 30 ms of the first fit, when 8 are.
constexpr double countLineKeep = 0.03;
constexpr size_t countLineRefit = 8;

// The bar position the model hears: clear with more than 2 in all and half again the
// runner-up's sum.
constexpr double minOneTotal = 2.0, oneLead = 1.5;

// Two steady sides of 16 beats with a stretch between them need at least 40 beats.
constexpr int minBeats = 40;
// A beat within 50 ms of a model peak sits on it; a peak of strength 0.6 is one the model
// is fairly sure of.
constexpr double onPeakReach = 0.05, strongPeak = 0.6;
// An interval more than 15 % off the median of the 16 either side breaks a steady side.
constexpr int oddReach = 16;
constexpr double oddTolerance = 0.15;
// A peak between two beats: 50 ms clear of both, within a quarter interval of the middle,
// and stronger than both beats by 0.15.
constexpr double betweenMargin = 0.05, betweenReach = 0.25, betweenLead = 0.15;
// Intervals with a peak between them make one run unless 3 intervals apart; a run needs
// more than 3 of them to be more than chance.
constexpr int runGap = 3;
constexpr size_t minRunIntervals = 3;
// The anchor: a strong on-peak beat at most 3 beats before the run, with a steady grid of
// 16 beats before it (13 of its 17 beats on peaks, a spread within 20 ms).
constexpr int anchorLookBack = 3, sideBeats = 16, minSideOnPeaks = 13;
constexpr double maxSideSpread = 0.02;
// The peaks between sit on the grid before: half a beat off it is the phase slip.
constexpr double maxPhaseOff = 0.15;
// The beats come back to the grid within 64 beats of the anchor, and 17 beats before the end.
constexpr int returnReach = 64;
// Once a return is found, 8 more beats are tried for a better one.
constexpr int betterReturnReach = 8;
// A return at the same tempo: 9 of 17 beats after it on peaks, the 1 of both sides read
// over 32 beats, the two grids meeting within a quarter beat and 0.5 better than the
// uncounted guess, the stretch within 3 % of the sides' period.
constexpr double sameTempo = 0.03;
constexpr int minSameTempoOnPeaks = 9, oneReach = 32;
constexpr double maxMiss = 0.25, missLead = 0.5, maxSpanOff = 0.03;
// A return at a new tempo: 13 of 17 beats on peaks, three quarters of the even positions
// on strong peaks, stronger on average than the old beats by 0.25.
constexpr int minNewTempoOnPeaks = 13;
constexpr double minEvenHits = 0.75, evenStrengthLead = 0.25;
// Respacing: a strong peak within a fifth of a step of an even position takes the beat
// when both its gaps stay within a quarter step.
constexpr double respacePeakReach = 0.2, minRespacedGap = 0.75, maxRespacedGap = 1.25;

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

/** One run of intervals with a peak between their beats, first..last. */
struct PhaseRun
{
    int first = 0, last = 0;
    std::vector<int> between; // the intervals of the run that have one
};

/** Where the beats come back onto the grid before: the beat and how many beats the
    stretch lost (+1) or gained (-1). */
struct Return
{
    int beat = -1;
    int offset = 0;
};

/** One way of the phase mending over one list: what each beat and interval says, then
    the runs mended from the last. */
class OneWayMend
{
public:
    explicit OneWayMend (const PhaseMendInput& in) : input (in), beats (in.beats), count ((int) in.beats.size())
    {
        measureBeats();
        measureIntervals();
    }

    std::vector<double> mend (Spans& spans, std::vector<std::string>* notes)
    {
        const auto runs = phaseRuns();
        std::vector<double> result = beats;
        int spreadAnchor = std::numeric_limits<int>::max(); // anchor of the stretch mended last

        for (auto run = runs.rbegin(); run != runs.rend(); ++run)
        {
            const int anchor = anchorBefore (*run);
            if (anchor < 0)
                continue;
            const CountLine before = countLine (beats, anchor - sideBeats, anchor);
            if (! (before.period > 0.0) || before.spread > maxSideSpread || ! betweenPeaksOnGrid (*run, before)
                || blockedFrom (anchor, run->last + 1))
                continue;

            const int searchEnd = std::min (anchor + returnReach, count - sideBeats - 1);
            if (run->last >= searchEnd)
                continue;

            const Return back = returnAfter (*run, anchor, searchEnd, before);
            // A stretch reaching past the anchor of the one mended after it would be spread twice.
            if (back.beat < 0 || back.beat > spreadAnchor)
                continue;

            const int recounted = back.offset + (back.beat - anchor);
            if (recounted <= 0)
                continue;

            std::vector<double> next (result.begin(), result.begin() + anchor + 1);
            const auto inner = respaced (anchor, back.beat, recounted);
            next.insert (next.end(), inner.begin(), inner.end());
            if (back.beat < (int) result.size())
                next.insert (next.end(), result.begin() + back.beat, result.end());
            result = std::move (next);
            spreadAnchor = anchor;

            spans.emplace_back (beats[(size_t) anchor], beats[(size_t) back.beat]);
            note (notes, anchor, back.beat, recounted);
        }
        return result;
    }

private:
    bool isBlocked (int i) const
    {
        return ! input.blocked.empty() && i < (int) input.blocked.size() && input.blocked[(size_t) i];
    }

    double strengthOf (int peak) const
    {
        return peak < (int) input.peakStrengths.size() ? input.peakStrengths[(size_t) peak] : 0.0;
    }

    void measureBeats()
    {
        onPeak.assign ((size_t) count, false);
        beatStrength.assign ((size_t) count, 0.0);
        for (int i = 0; i < count; ++i)
        {
            const int peak = nearestPeak (input.peaks, beats[(size_t) i]);
            if (peak >= 0 && std::abs (input.peaks[(size_t) peak] - beats[(size_t) i]) <= onPeakReach)
            {
                onPeak[(size_t) i] = true;
                beatStrength[(size_t) i] = strengthOf (peak);
            }
        }
    }

    void measureIntervals()
    {
        std::vector<double> intervals ((size_t) (count - 1));
        for (int j = 0; j + 1 < count; ++j)
            intervals[(size_t) j] = beats[(size_t) j + 1] - beats[(size_t) j];

        odd.assign ((size_t) (count - 1), false);
        for (int j = 0; j + 1 < count; ++j)
        {
            const double local = medianOfRange (intervals, j - oddReach, j + oddReach);
            odd[(size_t) j] = local > 0.0 && std::abs (intervals[(size_t) j] / local - 1.0) > oddTolerance;
        }

        betweenPeak.assign ((size_t) (count - 1), -1);
        for (int j = 0; j + 1 < count; ++j)
            betweenPeak[(size_t) j] = peakBetween (j);
    }

    // The strongest peak in the middle of interval j, when it outshines both its beats.
    int peakBetween (int interval) const
    {
        const double from = beats[(size_t) interval], to = beats[(size_t) interval + 1];
        const double middle = 0.5 * (from + to), reach = (to - from) * betweenReach;
        const auto& peaks = input.peaks;
        int best = -1;
        for (auto it = std::upper_bound (peaks.begin(), peaks.end(), from + betweenMargin);
             it != peaks.end() && *it < to - betweenMargin; ++it)
        {
            const int peak = (int) (it - peaks.begin());
            if (std::abs (*it - middle) <= reach && (best < 0 || strengthOf (peak) > strengthOf (best)))
                best = peak;
        }
        if (best >= 0 && strengthOf (best) >= strongPeak
            && strengthOf (best)
                   >= std::max (beatStrength[(size_t) interval], beatStrength[(size_t) interval + 1]) + betweenLead)
            return best;
        return -1;
    }

    std::vector<PhaseRun> phaseRuns() const
    {
        std::vector<PhaseRun> runs;
        for (int j = 0; j + 1 < count; ++j)
        {
            if (betweenPeak[(size_t) j] < 0)
                continue;
            if (runs.empty() || j - runs.back().last >= runGap)
                runs.push_back ({ j, j, {} });
            runs.back().last = j;
            runs.back().between.push_back (j);
        }
        runs.erase (std::remove_if (runs.begin(), runs.end(),
                                    [] (const PhaseRun& run) { return run.between.size() <= minRunIntervals; }),
                    runs.end());
        return runs;
    }

    int onPeakCount (int first, int last) const
    {
        int hits = 0;
        for (int i = first; i <= last; ++i)
            hits += onPeak[(size_t) i] ? 1 : 0;
        return hits;
    }

    bool anyOdd (int first, int last) const
    {
        for (int j = first; j <= last; ++j)
            if (odd[(size_t) j])
                return true;
        return false;
    }

    bool blockedFrom (int first, int last) const
    {
        bool any = false;
        for (int i = first; i <= last && i < count; ++i)
            any = any || isBlocked (i);
        return any;
    }

    // The strong on-peak beat the run starts from, with a steady side before it; -1 when none.
    int anchorBefore (const PhaseRun& run) const
    {
        int anchor = -1;
        for (int beat = run.first; beat >= std::max (run.first - anchorLookBack, 0); --beat)
            if (onPeak[(size_t) beat] && beatStrength[(size_t) beat] >= strongPeak)
            {
                anchor = beat;
                break;
            }
        if (anchor < sideBeats || anyOdd (anchor - sideBeats, anchor - 1)
            || onPeakCount (anchor - sideBeats, anchor) < minSideOnPeaks)
            return -1;
        return anchor;
    }

    // Whether the peaks between the run's beats fall on the beats of the grid before.
    bool betweenPeaksOnGrid (const PhaseRun& run, const CountLine& grid) const
    {
        std::vector<double> distances;
        for (auto j : run.between)
        {
            const double phase = (input.peaks[(size_t) betweenPeak[(size_t) j]] - grid.offset) / grid.period;
            distances.push_back (std::abs (phase - std::nearbyint (phase)));
        }
        return ! (median (distances) > maxPhaseOff);
    }

    // How far the two grids miss each other's far end (in periods, averaged) when the
    // stretch from the anchor to beat candidate holds steps beats.
    double miss (int anchor, const CountLine& before, int steps, const CountLine& after, int candidate) const
    {
        return (std::abs (before.offset + before.period * (anchor + steps) - beats[(size_t) candidate]) / before.period
                + std::abs (after.offset + after.period * (candidate - steps) - beats[(size_t) anchor]) / after.period)
             / 2.0;
    }

    Return returnAfter (const PhaseRun& run, int anchor, int searchEnd, const CountLine& before) const
    {
        Return found;
        int firstFound = -1;
        double bestMiss = 0.0;
        for (int candidate = run.last + 1; candidate - 1 < searchEnd; ++candidate)
        {
            if (isBlocked (candidate) || (firstFound >= 0 && candidate - 1 >= firstFound + betterReturnReach))
                break;
            if (! onPeak[(size_t) candidate])
                continue;

            const double phase = (beats[(size_t) candidate] - before.offset) / before.period;
            const int onGrid = (int) std::nearbyint (phase);
            if (std::abs (phase - onGrid) > maxPhaseOff || std::abs (onGrid - candidate) != 1)
                continue;
            const int offset = onGrid - candidate;
            if (found.beat >= 0 && offset != found.offset)
                continue;

            const CountLine after = countLine (beats, candidate, candidate + sideBeats);
            if (! (after.period > 0.0) || anyOdd (candidate, candidate + sideBeats - 1) || after.spread > maxSideSpread)
                continue;

            const int steps = onGrid - anchor;
            if (steps <= 0) // the count would divide by zero
                continue;

            if (std::abs (after.period / before.period - 1.0) <= sameTempo)
            {
                const auto error = sameTempoMiss (anchor, before, candidate, after, steps, offset);
                if (! error)
                    continue;
                if (found.beat < 0 || *error < bestMiss)
                {
                    found = { candidate, offset };
                    bestMiss = *error;
                    if (firstFound < 0)
                        firstFound = candidate;
                }
            }
            else if (found.beat < 0 && newTempoHolds (anchor, candidate, steps))
            {
                found = { candidate, offset };
                break;
            }
        }
        return found;
    }

    // The miss of a return at the same tempo, or nothing when the return does not hold.
    std::optional<double> sameTempoMiss (int anchor, const CountLine& before, int candidate, const CountLine& after,
                                         int steps, int offset) const
    {
        if (onPeakCount (candidate, candidate + sideBeats) < minSameTempoOnPeaks)
            return std::nullopt;

        const int perBar = input.beatsPerBar;
        bool clearBefore = false, clearAfter = false;
        const int oneBefore = localOneOf (input.downbeatStrengths, perBar, std::max (anchor - oneReach, 0), anchor,
                                          clearBefore);
        const int oneAfter = localOneOf (input.downbeatStrengths, perBar, candidate,
                                         std::min (candidate + oneReach, count - 1), clearAfter);
        const int shiftedAfter = ((oneAfter + offset) % perBar + perBar) % perBar;
        const bool conflict = clearBefore && clearAfter && (oneBefore == oneAfter || oneBefore != shiftedAfter);

        const double span = beats[(size_t) candidate] - beats[(size_t) anchor];
        const double error = miss (anchor, before, steps, after, candidate);
        if (error > maxMiss || miss (anchor, before, candidate - anchor, after, candidate) < error + missLead
            || std::abs (span / steps / ((before.period + after.period) / 2.0) - 1.0) > maxSpanOff || conflict)
            return std::nullopt;
        return error;
    }

    // Whether a return at a new tempo has the model's strong peaks on the even positions.
    bool newTempoHolds (int anchor, int candidate, int steps) const
    {
        if (onPeakCount (candidate, candidate + sideBeats) < minNewTempoOnPeaks || steps < 2)
            return false;

        const double span = beats[(size_t) candidate] - beats[(size_t) anchor];
        int hits = 0;
        double sum = 0.0;
        for (int position = 1; position < steps; ++position)
        {
            const double evenTime = beats[(size_t) anchor] + span * position / steps;
            const int peak = nearestPeak (input.peaks, evenTime);
            const double strength =
                (peak >= 0 && std::abs (input.peaks[(size_t) peak] - evenTime) <= onPeakReach) ? strengthOf (peak) : 0.0;
            hits += strength >= strongPeak ? 1 : 0;
            sum += strength; // the mean over every even position, hit or not
        }
        double total = 0.0;
        for (int i = anchor + 1; i < candidate; ++i)
            total += beatStrength[(size_t) i];
        const double oldMean = candidate - anchor - 1 > 0 ? total / (candidate - anchor - 1) : 0.0;
        return hits >= (steps - 1) * minEvenHits && sum / (steps - 1) >= oldMean + evenStrengthLead;
    }

    // The recounted beats strictly between anchor and back: even steps, each moved onto a
    // strong peak close by when that keeps the steps even enough.
    std::vector<double> respaced (int anchor, int back, int recounted) const
    {
        const auto& peaks = input.peaks;
        const double span = beats[(size_t) back] - beats[(size_t) anchor];
        const double step = span / recounted;

        std::vector<double> inner;
        for (int position = 1; position < recounted; ++position)
        {
            const double even = beats[(size_t) anchor] + span * position / recounted;
            int best = -1;
            double bestDistance = respacePeakReach * step;
            for (auto it = std::lower_bound (peaks.begin(), peaks.end(), even - respacePeakReach * step);
                 it != peaks.end() && *it <= even + respacePeakReach * step; ++it)
            {
                const int peak = (int) (it - peaks.begin());
                const double distance = std::abs (*it - even);
                if (strengthOf (peak) >= strongPeak && distance <= bestDistance && (best < 0 || distance < bestDistance))
                {
                    best = peak;
                    bestDistance = distance;
                }
            }
            double placed = even;
            if (best >= 0)
            {
                const double previous = inner.empty() ? beats[(size_t) anchor] : inner.back();
                const double next = position + 1 < recounted
                                        ? beats[(size_t) anchor] + span * (position + 1) / recounted
                                        : beats[(size_t) back];
                const double peakTime = peaks[(size_t) best];
                const auto evenEnough = [step] (double gap)
                { return gap >= minRespacedGap * step && gap <= maxRespacedGap * step; };
                if (evenEnough (peakTime - previous) && evenEnough (next - peakTime))
                    placed = peakTime;
            }
            inner.push_back (placed);
        }
        return inner;
    }

    void note (std::vector<std::string>* notes, int anchor, int back, int recounted) const
    {
        const char* text = "%.0f-%.0fs: the beats ran between the model's beats; %d beats where the steady grid %s it "
                           "says %d: recounted";
        if (input.backward)
            notes->push_back (printfText (text, -beats[(size_t) back], -beats[(size_t) anchor], back - anchor, "after",
                                      recounted));
        else
            notes->push_back (printfText (text, beats[(size_t) anchor], beats[(size_t) back], back - anchor, "before",
                                      recounted));
    }

    const PhaseMendInput& input;
    const std::vector<double>& beats;
    const int count;
    std::vector<bool> onPeak;        // per beat: within reach of a model peak
    std::vector<double> beatStrength; // per beat: that peak's strength, 0 when off the peaks
    std::vector<bool> odd;           // per interval: off the local median
    std::vector<int> betweenPeak;    // per interval: the peak between its beats, -1 when none
};
} // namespace

CountLine countLine (const std::vector<double>& beats, int first, int last)
{
    first = std::max (first, 0);
    last = std::min (last, (int) beats.size() - 1);
    if (first > last)
        return { 0.0, std::numeric_limits<double>::quiet_NaN(), 0.0 };

    std::vector<int> all;
    for (int i = first; i <= last; ++i)
        all.push_back (i);

    auto line = fitIndices (beats, all);

    std::vector<int> close;
    for (auto i : all)
        if (std::abs (beats[(size_t) i] - line.at (i)) <= countLineKeep)
            close.push_back (i);
    if (close.size() >= countLineRefit)
        line = fitIndices (beats, close);

    std::vector<double> residuals;
    for (auto i : all)
        residuals.push_back (beats[(size_t) i] - line.at (i));

    return { line.slope, line.offset, robustSpread (residuals) };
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
    for (int slot = 0; slot < slots; ++slot)
    {
        total += sums[slot];
        if (sums[slot] > sums[best])
            best = slot;
    }

    double second = -1.0;
    for (int slot = 0; slot < slots; ++slot)
        if (slot != best)
            second = std::max (second, sums[slot]);

    clear = total > minOneTotal && sums[best] > oneLead * second;
    return best;
}

std::vector<double> mendPhaseOneWay (const PhaseMendInput& input, Spans& spans, std::vector<std::string>* notes)
{
    if ((int) input.beats.size() < minBeats || input.peaks.empty())
        return input.beats;
    return OneWayMend (input).mend (spans, notes);
}

} // namespace tc::detail
