/*
 * Picks which beats of a grid become warp markers and measures what leaving the others out costs
 * in timing. markerBeats sets flags in an array with one slot per beat, so overlapping rules
 * cannot produce duplicates, and a final sweep reads them out in ascending order. markerSlack
 * takes such a list and compares the beats skipped between neighbouring markers with evenly spaced
 * ones.
 */
#include "writers/MarkerChoice.h"

#include <algorithm>
#include <cmath>

namespace tc
{

std::vector<int> markerBeats (const Grid& grid, MarkerSpacing spacing, double endTime)
{
    const auto& B = grid.beats;
    const int n = (int) B.size();
    std::vector<int> result;

    // Leaving here for n <= 2 also covers an empty grid, which the first and last flags below
    // could not index.
    if (spacing == everyBeat || n <= 2)
    {
        for (int i = 0; i < n; ++i)
            result.push_back (i);
        return result;
    }

    const int step = spacing == everyBar ? grid.meter() : 8 * grid.meter();
    std::vector<char> marked ((size_t) n, 0);

    marked[0] = 1;
    marked[(size_t) n - 1] = 1;

    // Adding step keeps beats before the 1 on the bar pattern, where % goes negative: with
    // grid.one 5 and step 4, i = 2 gives -3, then 1, while i = 1 gives 0 and is marked.
    for (int i = 0; i < n; ++i)
        if (((i - grid.one) % step + step) % step == 0)
            marked[(size_t) i] = 1;

    for (int i = 0; i < n; ++i)
        if (B[(size_t) i] >= 0.0)
        {
            marked[(size_t) i] = 1;
            break;
        }

    for (int i = n - 1; i >= 0; --i)
        if (B[(size_t) i] <= endTime)
        {
            marked[(size_t) i] = 1;
            break;
        }

    // Live draws straight lines between markers, so every bend of a machine-timed or
    // vocal grid needs a marker of its own.
    if (grid.machineTimed || grid.kind == Grid::vocal)
        for (int k = 1; k < n - 1; ++k)
            if (std::abs ((B[(size_t) k + 1] - B[(size_t) k]) - (B[(size_t) k] - B[(size_t) k - 1])) > 1e-6)
                marked[(size_t) k] = 1;

    const int snapshot = std::min (n, (int) grid.analysedBeats.size());
    for (int c = 0; c < snapshot; ++c)
        if (std::abs (B[(size_t) c] - grid.analysedBeats[(size_t) c]) > 1e-9)
            marked[(size_t) c] = 1;

    // The binary search relies on setOnes being in ascending order, as does stopping at the first
    // index past the grid.
    for (auto it = std::upper_bound (grid.setOnes.begin(), grid.setOnes.end(), grid.one);
         it != grid.setOnes.end() && *it < n; ++it)
        marked[(size_t) *it] = 1;

    for (int i = 0; i < n; ++i)
        if (marked[(size_t) i])
            result.push_back (i);
    return result;
}

double markerSlack (const Grid& grid, const std::vector<int>& markers, double endTime)
{
    const auto& B = grid.beats;
    std::vector<double> errors;

    for (size_t m = 1; m < markers.size(); ++m)
    {
        const int a = markers[m - 1], b = markers[m];
        if (a < 0 || b >= (int) B.size() || b <= a + 1)
            continue;
        // Markers on beats 0 and 4 at 0 s and 2 s give a step of 0.5 s, so a beat 2 at 1.1 s
        // counts as 0.1 s off.
        const double step = (B[(size_t) b] - B[(size_t) a]) / (b - a);
        for (int j = 1; j < b - a; ++j)
        {
            const double t = B[(size_t) (a + j)];
            if (t < 0.0 || t > endTime)
                continue;
            errors.push_back (std::abs (B[(size_t) a] + j * step - t));
        }
    }

    if (errors.empty())
        return 0.0;
    const auto count = errors.size();
    // With 10 errors k is 9, the largest; with 50 it is 47, leaving two above it.
    const auto k = std::min (count - 1, (size_t) std::floor (0.95 * (double) count));
    std::nth_element (errors.begin(), errors.begin() + (std::ptrdiff_t) k, errors.end());
    return errors[k];
}

} // namespace tc
