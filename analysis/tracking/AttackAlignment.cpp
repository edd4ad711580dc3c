#include "analysis/tracking/AttackAlignment.h"

#include "analysis/tracking/Attacks.h"
#include "text/LocaleFreeNumbers.h"
#include "analysis/tracking/MachineTimed.h"
#include "analysis/tracking/TrackingMaths.h"
#include "analysis/tracking/TrackingPrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

namespace tc::detail
{
namespace
{
constexpr double measureWindow = 0.05, placeWindow = 0.015;
constexpr size_t minBeatsForLag = 32;
constexpr double minLagShare = 0.3, maxLagSpread = 0.02, minLag = 0.005, lagProbe = 0.0005;

constexpr int driftParts = 6;
constexpr size_t minPartLags = 8;
constexpr double minDrift = 0.01, driftStepSlack = 0.002;

// The carried line: at least 64 beats, 32 of them snapped; a first period over 16 beats,
// then fits on the snapped beats ever closer to the line, which must hold them within
// 5 ms. A snapped beat within 15 ms is on it; 4 or more beats 25 ms off it are a lost
// stretch, joined to one 4 beats away; the offset there comes from the on-line beats
// within 32 of either side.
constexpr size_t minMendBeats = 64, minMendSnapped = 32, slopeSpan = 16;
constexpr double mendTolerances[] = { 0.05, 0.03, 0.015, 0.015 };
constexpr double maxMendSpread = 0.005, onLineTolerance = 0.015, lostTolerance = 0.025;
constexpr int minLostRun = 4, joinGap = 4, anchorReach = 32;

struct Snapped
{
    std::vector<double> beats;
    std::vector<bool> flags;
};

Snapped snapShifted (const std::vector<double>& beats, double shift, const Attacks& attacks, double window)
{
    Snapped s { beats, {} };
    for (auto& t : s.beats)
        t += shift;
    attacks.snap (s.beats, &s.flags, window);
    return s;
}

// The constant offset of the model's beats against the attacks, when the moved beats
// agree on one; 0 otherwise.
double measureLag (const std::vector<double>& beats, const Attacks& attacks)
{
    if (beats.size() < minBeatsForLag)
        return 0.0;

    const Snapped moved = snapShifted (beats, 0.0, attacks, measureWindow);
    std::vector<double> lags;
    for (size_t i = 0; i < beats.size(); ++i)
        if (moved.flags[i])
            lags.push_back (moved.beats[i] - beats[i]);

    if ((double) lags.size() < minLagShare * (double) beats.size())
        return 0.0;
    if (quantile (lags, 0.75) - quantile (lags, 0.25) > maxLagSpread)
        return 0.0;
    return median (lags);
}

// Whether a straight grid slides steadily off the attacks from one end of the track to
// the other, which a constant lag cannot explain.
bool drifts (const std::vector<double>& line, const Attacks& attacks)
{
    const Snapped moved = snapShifted (line, 0.0, attacks, measureWindow);
    const size_t n = line.size(), base = n / driftParts, extra = n % driftParts;

    std::vector<double> medians;
    size_t index = 0;
    for (size_t part = 0; part < (size_t) driftParts; ++part)
    {
        const size_t end = index + base + (part < extra ? 1 : 0);
        std::vector<double> lags;
        for (; index < end; ++index)
            if (moved.flags[index])
                lags.push_back (moved.beats[index] - line[index]);
        if (lags.size() >= minPartLags)
            medians.push_back (median (std::move (lags)));
    }

    if (medians.size() < 4)
        return false;

    const size_t m = medians.size();
    const double d = std::abs (medians[m - 1] - medians[0]);
    if (! (d > minDrift) || std::abs (medians[m - 2] - medians[1]) < d / 2.0)
        return false;

    const bool rising = medians[m - 1] > medians[0];
    for (size_t k = 0; k + 1 < m; ++k)
    {
        const double step = medians[k + 1] - medians[k];
        if (rising ? step < -driftStepSlack : step > driftStepSlack)
            return false;
    }
    return true;
}

struct Run
{
    size_t from = 0, to = 0;
};

// Runs of at least minLostRun beats off the line, with runs close together joined.
std::vector<Run> lostStretches (const std::vector<double>& residual)
{
    std::vector<Run> runs;
    const size_t n = residual.size();
    for (size_t i = 0; i < n;)
    {
        if (! (std::abs (residual[i]) > lostTolerance))
        {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < n && std::abs (residual[j]) > lostTolerance)
            ++j;
        if (j - i >= (size_t) minLostRun)
        {
            if (! runs.empty() && i - runs.back().to <= (size_t) joinGap)
                runs.back().to = j;
            else
                runs.push_back ({ i, j });
        }
        i = j;
    }
    return runs;
}
} // namespace

AttackPath onTheAttacks (const std::vector<double>& beats, const Attacks& attacks, std::vector<std::string>& notes)
{
    AttackPath path;
    path.beats = beats;
    const double lag = measureLag (beats, attacks);

    attacks.snap (path.beats, &path.snapped, placeWindow);
    path.line = path.beats;
    path.pieces = machineTimed (path.line, path.snapped, attacks, path.text, path.oneLine);

    bool exactLagOnly = false;
    if (std::abs (lag) >= minLag)
    {
        const bool drifted = path.pieces > 0 && drifts (path.line, attacks);
        if (path.pieces > 0 && ! drifted)
            return path;

        Snapped shifted = snapShifted (beats, lag, attacks, placeWindow);
        notes.push_back (printfText ("the model's beats sat %.0f ms %s: moved onto the attacks%s", std::abs (lag) * 1000.0,
                                 lag < 0.0 ? "late" : "early",
                                 drifted ? " (the straight line through the few the snap reached drifted off them)"
                                         : ""));
        path.text.clear();
        path.beats = std::move (shifted.beats);
        path.snapped = std::move (shifted.flags);
        path.line = path.beats;
        path.pieces = machineTimed (path.line, path.snapped, attacks, path.text, path.oneLine);

        if (path.pieces > 0)
        {
            // A clock that holds only at one exact lag is two attacks close together
            // taking turns, not a machine.
            for (const double probe : { -lagProbe, lagProbe })
            {
                Snapped nearby = snapShifted (beats, lag + probe, attacks, placeWindow);
                std::string scratchText;
                bool scratchLine = false;
                if (machineTimed (nearby.beats, nearby.flags, attacks, scratchText, scratchLine) == 0)
                {
                    exactLagOnly = true;
                    break;
                }
            }
            if (exactLagOnly)
            {
                path.text = "the straight grid holds only at that exact lag (two attacks close together)";
                path.pieces = 0;
                path.oneLine = false;
            }
        }
    }

    if (path.pieces != 0)
        return path;

    const std::vector<Mend> mends = mendSlips (path.beats, path.snapped, attacks);
    if (mends.empty())
        return path;

    path.carried = true;
    std::vector<std::pair<double, double>> spans;
    for (const auto& mend : mends)
        spans.emplace_back (mend.times.front(), mend.times.back());
    notes.push_back (printfText ("the line through the attacks carried through %d stretch(es) where the beat was lost "
                             "(no kick): %s",
                             (int) mends.size(), spanList (spans, spans.size()).c_str()));

    if (! exactLagOnly)
    {
        path.text.clear();
        path.line = path.beats;
        path.pieces = machineTimed (path.line, path.snapped, attacks, path.text, path.oneLine);
    }
    return path;
}

namespace
{
/** The clock through the snapped beats: beat index to time. */
struct Clock
{
    Line line;
    size_t snappedCount = 0;
};

// A line through the snapped beats, tightened round by round, when they hold one closely.
std::optional<Clock> clockOfSnapped (const std::vector<double>& beats, const std::vector<bool>& snapped)
{
    const size_t n = beats.size();
    std::vector<double> xs, ys;
    for (size_t i = 0; i < n; ++i)
        if (snapped[i])
        {
            xs.push_back ((double) i);
            ys.push_back (beats[i]);
        }
    const size_t snappedCount = xs.size();
    if (snappedCount < minMendSnapped)
        return std::nullopt;

    // A first guess that stray beats cannot pull: the median period over 16 beats, and the
    // median offset of the snapped beats against it.
    std::vector<double> values;
    for (size_t i = slopeSpan; i < n; ++i)
        values.push_back ((beats[i] - beats[i - slopeSpan]) / (double) slopeSpan);
    Line line;
    line.slope = median (values);
    values.clear();
    for (size_t i = 0; i < snappedCount; ++i)
        values.push_back (ys[i] - xs[i] * line.slope);
    line.offset = median (values);

    std::vector<double> kx, ky;
    for (const double tolerance : mendTolerances)
    {
        kx.clear();
        ky.clear();
        for (size_t i = 0; i < snappedCount; ++i)
            if (std::abs (ys[i] - line.at (xs[i])) < tolerance)
            {
                kx.push_back (xs[i]);
                ky.push_back (ys[i]);
            }
        if (kx.size() < minMendSnapped)
            return std::nullopt;
        line = fitLine (kx, ky);
    }

    std::vector<double> lastResiduals;
    for (size_t i = 0; i < kx.size(); ++i)
        lastResiduals.push_back (ky[i] - line.at (kx[i]));
    if (line.slope <= 0.0 || robustSpread (lastResiduals) > maxMendSpread)
        return std::nullopt;
    return Clock { line, snappedCount };
}

/** Every beat against the clock: its nearest clock position, how far off it is, and
    whether it is a snapped beat on the line. */
struct AgainstClock
{
    std::vector<double> position, residual;
    std::vector<bool> onLine;
    size_t onCount = 0;
};

AgainstClock againstClock (const std::vector<double>& beats, const std::vector<bool>& snapped, const Line& clock)
{
    const size_t n = beats.size();
    const double period = clock.slope, offset = clock.offset;
    AgainstClock placed { std::vector<double> (n), std::vector<double> (n), std::vector<bool> (n), 0 };
    for (size_t i = 0; i < n; ++i)
    {
        placed.position[i] = std::floor ((beats[i] - offset) / period + 0.5);
        placed.residual[i] = beats[i] - (placed.position[i] * period + offset);
        placed.onLine[i] = snapped[i] && std::abs (placed.residual[i]) <= onLineTolerance;
        placed.onCount += placed.onLine[i] ? 1 : 0;
    }
    return placed;
}

// The clock's times across a lost stretch, from the beat after the last on-line beat
// before it to the one before the first on-line beat after it, at the offset the on-line
// beats around it keep. Empty when the stretch was reached already or the old beats hit
// clearly more attacks.
std::optional<Mend> carriedAcross (const Run& lost, size_t& reached, const std::vector<double>& beats,
                                   const AgainstClock& placed, const Line& clock, const Attacks& attacks)
{
    const size_t n = beats.size();
    const double period = clock.slope, offset = clock.offset;
    if (lost.from < reached)
        return std::nullopt;

    size_t left = reached;
    for (size_t p = lost.from; p > reached; --p)
        if (placed.onLine[p - 1])
        {
            left = p;
            break;
        }

    size_t end = lost.to;
    while (end < n && ! placed.onLine[end])
        ++end;

    std::vector<double> anchors;
    for (size_t i = left >= (size_t) anchorReach ? left - anchorReach : 0; i < left; ++i)
        if (placed.onLine[i])
            anchors.push_back (placed.residual[i]);
    for (size_t i = end; i < std::min (end + anchorReach, n); ++i)
        if (placed.onLine[i])
            anchors.push_back (placed.residual[i]);
    const double localOffset = median (std::move (anchors));

    const double firstPosition = left > 0 ? placed.position[left - 1] + 1.0
                                          : std::ceil ((beats[0] - period / 2.0 - offset) / period);
    const double lastPosition = end < n ? placed.position[end] - 1.0
                                        : std::floor ((beats[n - 1] + period / 2.0 - offset) / period);
    reached = end;

    std::vector<double> times;
    for (double position = firstPosition; position <= lastPosition; position += 1.0)
        times.push_back (period * position + offset + localOffset);
    if (times.size() < 2)
        return std::nullopt;

    const int hitsNew = gridHits (times, attacks);
    const int hitsOld = gridHits (std::vector<double> (beats.begin() + (std::ptrdiff_t) left,
                                                       beats.begin() + (std::ptrdiff_t) end),
                                  attacks);
    const int gap = hitsOld - hitsNew;
    // A sign test: the old beats win only when they hit clearly more attacks.
    if (hitsOld > hitsNew && gap * gap > 4 * (hitsOld + hitsNew))
        return std::nullopt;

    return Mend { (int) left, (int) end, std::move (times) };
}

void applyMends (std::vector<double>& beats, std::vector<bool>& snapped, const std::vector<Mend>& mends)
{
    std::vector<double> newBeats;
    std::vector<bool> newFlags;
    size_t from = 0;
    for (const Mend& mend : mends)
    {
        newBeats.insert (newBeats.end(), beats.begin() + (std::ptrdiff_t) from, beats.begin() + mend.from);
        newFlags.insert (newFlags.end(), snapped.begin() + (std::ptrdiff_t) from, snapped.begin() + mend.from);
        newBeats.insert (newBeats.end(), mend.times.begin(), mend.times.end());
        newFlags.insert (newFlags.end(), mend.times.size(), false);
        from = (size_t) mend.to;
    }
    newBeats.insert (newBeats.end(), beats.begin() + (std::ptrdiff_t) from, beats.end());
    newFlags.insert (newFlags.end(), snapped.begin() + (std::ptrdiff_t) from, snapped.end());
    beats = std::move (newBeats);
    snapped = std::move (newFlags);
}
} // namespace

std::vector<Mend> mendSlips (std::vector<double>& beats, std::vector<bool>& snapped, const Attacks& attacks)
{
    if (beats.size() < minMendBeats || snapped.size() != beats.size())
        return {};

    const auto clock = clockOfSnapped (beats, snapped);
    if (! clock)
        return {};

    const AgainstClock placed = againstClock (beats, snapped, clock->line);
    // Most snapped beats must sit on the clock for it to speak for the lost ones.
    if (2 * placed.onCount < clock->snappedCount)
        return {};

    std::vector<Mend> mends;
    size_t reached = 0;
    for (const Run& lost : lostStretches (placed.residual))
        if (auto mend = carriedAcross (lost, reached, beats, placed, clock->line, attacks))
            mends.push_back (std::move (*mend));

    if (! mends.empty())
        applyMends (beats, snapped, mends);
    return mends;
}

int gridHits (const std::vector<double>& times, const Attacks& attacks)
{
    const size_t m = times.size();
    if (m < 2)
        return 0;

    std::vector<double> positions;
    positions.reserve (4 * m);
    for (size_t i = 0; i < m; ++i)
    {
        const double d = i + 1 < m ? times[i + 1] - times[i] : times[m - 1] - times[m - 2];
        for (int j = 0; j < 4; ++j)
            positions.push_back (times[i] + d * j / 4.0);
    }

    const std::vector<bool> hits = attacks.onAttacks (positions);
    return (int) std::count (hits.begin(), hits.end(), true);
}

} // namespace tc::detail
