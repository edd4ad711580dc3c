#include "analysis/tracking/AttackAlignment.h"

#include "analysis/tracking/Attacks.h"
#include "analysis/tracking/Format.h"
#include "analysis/tracking/MachineTimed.h"
#include "analysis/tracking/TrackingMaths.h"
#include "analysis/tracking/TrackingPrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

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

constexpr size_t minMendBeats = 64, minMendSnapped = 32;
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
        notes.push_back (format ("the model's beats sat %.0f ms %s: moved onto the attacks%s", std::abs (lag) * 1000.0,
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
    notes.push_back (format ("the line through the attacks carried through %d stretch(es) where the beat was lost "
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

std::vector<Mend> mendSlips (std::vector<double>& beats, std::vector<bool>& snapped, const Attacks& attacks)
{
    const size_t n = beats.size();
    if (n < minMendBeats || snapped.size() != n)
        return {};

    std::vector<double> xs, ys;
    for (size_t i = 0; i < n; ++i)
        if (snapped[i])
        {
            xs.push_back ((double) i);
            ys.push_back (beats[i]);
        }
    const size_t snappedCount = xs.size();
    if (snappedCount < minMendSnapped)
        return {};

    std::vector<double> values;
    for (size_t i = 16; i < n; ++i)
        values.push_back ((beats[i] - beats[i - 16]) / 16.0);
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
            return {};
        line = fitLine (kx, ky);
    }

    std::vector<double> lastResiduals;
    for (size_t i = 0; i < kx.size(); ++i)
        lastResiduals.push_back (ky[i] - line.at (kx[i]));
    const double per = line.slope, off = line.offset;
    if (per <= 0.0 || robustSpread (lastResiduals) > maxMendSpread)
        return {};

    std::vector<double> k (n), r (n);
    std::vector<bool> onLine (n);
    size_t onCount = 0;
    for (size_t i = 0; i < n; ++i)
    {
        k[i] = std::floor ((beats[i] - off) / per + 0.5);
        r[i] = beats[i] - (k[i] * per + off);
        onLine[i] = snapped[i] && std::abs (r[i]) <= onLineTolerance;
        onCount += onLine[i] ? 1 : 0;
    }
    if (2 * onCount < snappedCount)
        return {};

    std::vector<Mend> mends;
    size_t reached = 0;
    for (const Run& lost : lostStretches (r))
    {
        if (lost.from < reached)
            continue;

        size_t left = reached;
        for (size_t p = lost.from; p > reached; --p)
            if (onLine[p - 1])
            {
                left = p;
                break;
            }

        size_t end = lost.to;
        while (end < n && ! onLine[end])
            ++end;

        std::vector<double> anchors;
        for (size_t i = left >= (size_t) anchorReach ? left - anchorReach : 0; i < left; ++i)
            if (onLine[i])
                anchors.push_back (r[i]);
        for (size_t i = end; i < std::min (end + anchorReach, n); ++i)
            if (onLine[i])
                anchors.push_back (r[i]);
        const double localOffset = median (std::move (anchors));

        const double firstK = left > 0 ? k[left - 1] + 1.0 : std::ceil ((beats[0] - per / 2.0 - off) / per);
        const double lastK = end < n ? k[end] - 1.0 : std::floor ((beats[n - 1] + per / 2.0 - off) / per);
        reached = end;

        std::vector<double> times;
        for (double kk = firstK; kk <= lastK; kk += 1.0)
            times.push_back (per * kk + off + localOffset);
        if (times.size() < 2)
            continue;

        const int hitsNew = gridHits (times, attacks);
        const int hitsOld = gridHits (std::vector<double> (beats.begin() + (std::ptrdiff_t) left, beats.begin() + (std::ptrdiff_t) end),
                                      attacks);
        const int gap = hitsOld - hitsNew;
        // A sign test: the old beats win only when they hit clearly more attacks.
        if (hitsOld > hitsNew && gap * gap > 4 * (hitsOld + hitsNew))
            continue;

        mends.push_back ({ (int) left, (int) end, std::move (times) });
    }

    if (mends.empty())
        return mends;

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
