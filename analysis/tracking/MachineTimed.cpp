/*
 * Decides whether beats run on a clock and, if they do, replaces them with computed times.
 * machineTimed turns the flagged beats into points of index against time and fits one line under
 * narrowing tolerances, accepting it when the points stay close or the resulting grid lands on
 * attacks. Otherwise straightPieces drops stray points, splits the rest by dynamic programming and
 * fits one line per piece. The beats are overwritten only on acceptance, so the second step still
 * sees the original times after a failed first one. The first step sets text, the second appends
 * to it.
 */
#include "analysis/tracking/MachineTimed.h"

#include "analysis/tracking/Attacks.h"
#include "text/LocaleFreeNumbers.h"
#include "analysis/tracking/TrackingMaths.h"
#include "analysis/tracking/TrackingPrimitives.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace tc::detail
{
namespace
{
constexpr size_t minBeats = 8;
constexpr size_t minLinePoints = 32;
// In seconds. The first fit takes every point, and each later one keeps the points within the next
// entry of the line before it, so a rough first line does not throw out good points.
constexpr double lineTolerances[] = { 0.05, 0.03, 0.015, 0.015 };
// In seconds: a point counts as within the line under 25 ms and as off it over 30 ms; in between
// it is neither.
constexpr double maxLineSpread = 0.004, withinLine = 0.025, offLine = 0.03;
constexpr int maxMissedInARow = 16;
constexpr double minShareOn = 0.9;

// The reach is in beats, the two tolerances in seconds.
constexpr double neighbourReach = 12.0, neighbourKeep = 0.01, cleanTolerance = 0.012;
constexpr size_t minCleanAttacks = 48;
constexpr size_t minPieceAttacks = 24;
// The penalty is in squared seconds, like the error it is added to. One more piece pays only when
// it lowers the summed squared error by more than 0.0003, about what 24 points 3.5 ms off their
// line add up to.
constexpr double piecePenalty = 0.0003, maxPieceSpread = 0.005, maxTempoOff = 0.03;

struct Points
{
    std::vector<double> x, y;
};

// x keeps the index in the whole beat list, so unflagged beats leave gaps in x and a fitted slope
// stays in seconds per beat. x rises strictly, which the window in cleanAttacks relies on.
Points snappedPoints (const std::vector<double>& beats, const std::vector<bool>& snapped)
{
    Points p;
    for (size_t i = 0; i < beats.size() && i < snapped.size(); ++i)
        if (snapped[i])
        {
            p.x.push_back ((double) i);
            p.y.push_back (beats[i]);
        }
    return p;
}

std::vector<double> residuals (const Points& p, const Line& line)
{
    std::vector<double> r (p.x.size());
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = p.y[i] - line.at (p.x[i]);
    return r;
}

Points keepWithin (const Points& p, const Line& line, double tolerance)
{
    Points kept;
    for (size_t i = 0; i < p.x.size(); ++i)
        if (std::abs (p.y[i] - line.at (p.x[i])) < tolerance)
        {
            kept.x.push_back (p.x[i]);
            kept.y.push_back (p.y[i]);
        }
    return kept;
}

std::vector<double> gridOf (const Line& line, size_t n)
{
    std::vector<double> grid (n);
    for (size_t i = 0; i < n; ++i)
        grid[i] = line.at ((double) i);
    return grid;
}

// h.on also counts unflagged grid beats that hit an attack, while h.of counts flagged beats. With
// 100 flagged beats, 90 hits are enough unless more than 16 flagged beats in a row missed.
bool holdsOnTheMusic (const MusicHits& h)
{
    return h.on >= minShareOn * h.of && h.missedInARow <= maxMissedInARow;
}

// Whether each attack agrees with a line through its neighbours within 12 beats; a
// stray hit that does not is left out of the segmentation.
std::vector<bool> cleanAttacks (const Points& p)
{
    const size_t count = p.x.size();
    std::vector<bool> clean (count, false);
    size_t lo = 0, hi = 0;
    Points near;

    for (size_t s = 0; s < count; ++s)
    {
        // Both ends of the window only move forward because x rises. lo stops at s at the latest
        // and hi reaches at least s, so the attack is part of its own window.
        while (p.x[s] - p.x[lo] > neighbourReach)
            ++lo;
        while (hi + 1 < count && p.x[hi + 1] - p.x[s] <= neighbourReach)
            ++hi;

        // With 5 points or fewer, the attack itself included, there is too little to judge by, so
        // it is kept.
        if (hi - lo + 1 <= 5)
        {
            clean[s] = true;
            continue;
        }

        near.x.assign (p.x.begin() + (std::ptrdiff_t) lo, p.x.begin() + (std::ptrdiff_t) hi + 1);
        near.y.assign (p.y.begin() + (std::ptrdiff_t) lo, p.y.begin() + (std::ptrdiff_t) hi + 1);
        Line line = fitLine (near.x, near.y);
        // The second fit leaves out neighbours 10 ms or more from the first line, so a stray hit,
        // which may be the attack under test, does not bend the line it is measured against. With
        // fewer than 4 left the first line stands.
        const Points kept = keepWithin (near, line, neighbourKeep);
        if (kept.x.size() >= 4)
            line = fitLine (kept.x, kept.y);
        clean[s] = std::abs (p.y[s] - line.at (p.x[s])) < cleanTolerance;
    }
    return clean;
}

// Splits the attacks into straight segments of at least minPieceAttacks, each costing its
// squared error plus a fixed penalty. Returns [start, end) index pairs in order.
std::vector<std::pair<size_t, size_t>> segment (const Points& p)
{
    const size_t count = p.x.size();

    // The squared error of a line fit does not change when a line is taken off y, so a
    // global fit is removed first: the prefix sums then stay small and exact enough.
    const Line global = fitLine (p.x, p.y);
    const double x0 = p.x.empty() ? 0.0 : p.x.front();
    // Entry i sums the first i points, so a sum over the points from i up to but not including j
    // is entry j minus entry i.
    std::vector<double> sx (count + 1, 0.0), sy (count + 1, 0.0), sxx (count + 1, 0.0), sxy (count + 1, 0.0),
        syy (count + 1, 0.0);
    for (size_t i = 0; i < count; ++i)
    {
        const double x = p.x[i] - x0, y = p.y[i] - global.at (p.x[i]);
        sx[i + 1] = sx[i] + x;
        sy[i + 1] = sy[i] + y;
        sxx[i + 1] = sxx[i] + x * x;
        sxy[i + 1] = sxy[i] + x * y;
        syy[i + 1] = syy[i] + y * y;
    }

    // Squared error of the best line through points i to j - 1, in constant time from centred
    // sums. Points (0, 0), (1, 1), (2, 0) give cxx 2, cxy 0 and cyy 2/3, hence an error of 2/3.
    // The floor on cxx avoids a division by zero.
    auto error = [&] (size_t i, size_t j)
    {
        const double m = (double) (j - i);
        const double a = sx[j] - sx[i], b = sy[j] - sy[i];
        const double cxx = (sxx[j] - sxx[i]) - a * a / m;
        const double cxy = (sxy[j] - sxy[i]) - a * b / m;
        const double cyy = (syy[j] - syy[i]) - b * b / m;
        return cyy - cxy * cxy / std::max (cxx, 1e-12);
    };

    const double infinity = std::numeric_limits<double>::infinity();
    // cost[j] is the cheapest split of the first j points and start[j] the index where its last
    // piece begins. Infinity marks a count that cannot be split, such as 1 to 23.
    std::vector<double> cost (count + 1, infinity);
    std::vector<size_t> start (count + 1, 0);
    cost[0] = 0.0;

    for (size_t j = minPieceAttacks; j <= count; ++j)
        for (size_t i = 0; i + minPieceAttacks <= j; ++i)
        {
            if (! std::isfinite (cost[i]))
                continue;
            const double candidate = cost[i] + error (i, j) + piecePenalty;
            // The strict comparison keeps the earliest start on a tie.
            if (candidate < cost[j])
            {
                cost[j] = candidate;
                start[j] = i;
            }
        }

    std::vector<std::pair<size_t, size_t>> pieces;
    // Infinite for 1 to 23 points. Without points the cost is 0 and the walk below adds nothing,
    // so the result is empty as well.
    if (! std::isfinite (cost[count]))
        return pieces;
    // Walks back from the end, finding the last piece first, hence the reversal afterwards.
    for (size_t j = count; j > 0; j = start[j])
        pieces.emplace_back (start[j], j);
    std::reverse (pieces.begin(), pieces.end());
    return pieces;
}
} // namespace

// straightPieces can return 1 too, for a single piece, and oneLine then stays false; the flag, not
// the count, tells the two results apart.
int machineTimed (std::vector<double>& beats, const std::vector<bool>& snapped, const Attacks& attacks,
                  std::string& text, bool& oneLine)
{
    oneLine = false;
    const size_t n = beats.size();
    // Flags that do not pair with the beats cannot say which beats are attacks.
    if (n < minBeats || snapped.size() != n)
        return 0;

    const Points points = snappedPoints (beats, snapped);
    Points kept = points;
    Line line;
    bool measured = true;

    for (size_t round = 0; round <= std::size (lineTolerances); ++round)
    {
        // Filters the full set again and not the previous selection, so a point dropped by a poor
        // early line can come back.
        if (round > 0)
            kept = keepWithin (points, line, lineTolerances[round - 1]);
        // Too few points on one line does not end the search: after a tempo step the points may
        // still make good pieces.
        if (kept.x.size() < minLinePoints)
        {
            text = printfText ("%d attacks on one line", (int) kept.x.size());
            measured = false;
            break;
        }
        line = fitLine (kept.x, kept.y);
    }

    if (measured)
    {
        const double spread = robustSpread (residuals (kept, line));
        // Measured over all snapped points, so those dropped during the fit still count against
        // the line.
        const std::vector<double> all = residuals (points, line);
        int within = 0, offInARow = 0, run = 0;
        for (const double r : all)
        {
            within += std::abs (r) < withinLine ? 1 : 0;
            run = std::abs (r) > offLine ? run + 1 : 0;
            offInARow = std::max (offInARow, run);
        }

        if (spread > maxLineSpread || line.slope <= 0.0)
        {
            text = printfText ("one line: spread %.1f ms", spread * 1000.0);
        }
        else
        {
            const std::vector<double> lineGrid = gridOf (line, n);
            const auto pointCount = (int) points.x.size();
            MusicHits hits;
            // Of 100 points at least 90 must lie within 25 ms, with no more than 16 in a row over
            // 30 ms off.
            bool holds = within >= minShareOn * pointCount && offInARow <= maxMissedInARow;
            // A second chance for a line that the snapped beats stray from: its own beats may
            // still land on attacks.
            if (! holds)
            {
                hits = onTheMusic (lineGrid, snapped, attacks);
                holds = holdsOnTheMusic (hits);
            }

            if (holds)
            {
                beats = lineGrid;
                oneLine = true;
                return 1;
            }

            text = printfText ("one line: spread %.1f ms, %.0f%% within 25 ms, %d off in a row; on the music %d of %d, "
                           "%d missed in a row",
                           spread * 1000.0, 100.0 * within / std::max (pointCount, 1), offInARow, hits.on, hits.of,
                           hits.missedInARow);
        }
    }

    return straightPieces (beats, snapped, attacks, text);
}

int straightPieces (std::vector<double>& beats, const std::vector<bool>& snapped, const Attacks& attacks,
                    std::string& text)
{
    const size_t n = beats.size();
    if (snapped.size() != n)
        return 0;

    const Points points = snappedPoints (beats, snapped);
    const std::vector<bool> isClean = cleanAttacks (points);
    Points clean;
    for (size_t i = 0; i < isClean.size(); ++i)
        if (isClean[i])
        {
            clean.x.push_back (points.x[i]);
            clean.y.push_back (points.y[i]);
        }

    // 48 is room for two pieces of the minimum 24.
    if (clean.x.size() < minCleanAttacks)
    {
        text += printfText ("; pieces: %d clean attacks", (int) clean.x.size());
        return 0;
    }

    const auto ranges = segment (clean);
    if (ranges.empty())
        return 0;

    std::vector<Piece> pieces;
    double maxSpread = 0.0;
    // i and j are positions among the clean points, while the piece's from and to are beat
    // indices.
    for (const auto& [i, j] : ranges)
    {
        Points part;
        part.x.assign (clean.x.begin() + (std::ptrdiff_t) i, clean.x.begin() + (std::ptrdiff_t) j);
        part.y.assign (clean.y.begin() + (std::ptrdiff_t) i, clean.y.begin() + (std::ptrdiff_t) j);
        const Line line = fitLine (part.x, part.y);
        pieces.push_back ({ part.x.front(), part.x.back(), line.slope, line.offset });
        maxSpread = std::max (maxSpread, robustSpread (residuals (part, line)));
    }

    std::vector<double> grid (n);
    size_t p = 0;
    for (size_t i = 0; i < n; ++i)
    {
        // The change of piece lies halfway across the gap. With one piece ending at beat 100 and
        // the next starting at 105, beats up to 102 follow the first and 103 onwards the second.
        // Beats outside the fitted range extend the first or last line.
        while (p + 1 < pieces.size() && (double) i > 0.5 * (pieces[p].to + pieces[p + 1].from))
            ++p;
        grid[i] = pieces[p].offset + pieces[p].slope * (double) i;
    }

    std::vector<double> intervals;
    // At least 48 clean attacks mean at least 48 beats, so the list is not empty when its smallest
    // and largest entries are read.
    for (size_t i = 1; i < n; ++i)
        intervals.push_back (grid[i] - grid[i - 1]);
    const double med = median (intervals);
    const double shortest = *std::min_element (intervals.begin(), intervals.end());
    const double longest = *std::max_element (intervals.begin(), intervals.end());

    // Infinity makes the test below fail when the median interval is not positive.
    double tempoOff = med > 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
    if (med > 0.0)
        for (const auto& piece : pieces)
            tempoOff = std::max (tempoOff, std::abs (piece.slope / med - 1.0));

    const MusicHits hits = onTheMusic (grid, snapped, attacks);
    const auto pieceCount = (int) pieces.size();

    // Neighbouring lines need not meet, so the interval limits catch a jump at a seam. The number
    // of pieces is capped by length: 100 beats allow 2, 240 allow 5.
    if (maxSpread <= maxPieceSpread && shortest >= 0.5 * med && longest <= 1.5 * med && tempoOff <= maxTempoOff
        && pieceCount <= std::max (2, (int) (n / 48)) && holdsOnTheMusic (hits))
    {
        beats = grid;
        return pieceCount;
    }

    const double safeMedian = med != 0.0 ? med : 1.0;
    text += printfText ("; %d pieces: spread up to %.1f ms, beats %.2f-%.2f long, tempo up to %.1f%% off, on the music "
                    "%d of %d, %d missed in a row",
                    pieceCount, maxSpread * 1000.0, shortest / safeMedian, longest / safeMedian, tempoOff * 100.0,
                    hits.on, hits.of, hits.missedInARow);
    return 0;
}

MusicHits onTheMusic (const std::vector<double>& gridBeats, const std::vector<bool>& snapped, const Attacks& attacks)
{
    const std::vector<bool> on = attacks.onAttacks (gridBeats);
    MusicHits hits;
    int run = 0;

    for (const bool flag : snapped)
        hits.of += flag ? 1 : 0;

    for (size_t i = 0; i < gridBeats.size(); ++i)
    {
        hits.on += on[i] ? 1 : 0;
        const bool flagged = i < snapped.size() && snapped[i];
        // An unflagged beat ends the run just as a hit does, so a run covers neighbouring beats
        // that were all snapped and all missed.
        run = flagged && ! on[i] ? run + 1 : 0;
        hits.missedInARow = std::max (hits.missedInARow, run);
    }
    return hits;
}

} // namespace tc::detail
