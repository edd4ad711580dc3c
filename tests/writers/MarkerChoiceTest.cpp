#include "writers/MarkerChoice.h"

#include <gtest/gtest.h>

namespace
{
/** n beats every 0.5 s from `first`. */
tc::Grid steadyGrid (int n, double first = 0.0, int one = 0)
{
    tc::Grid grid;
    for (int i = 0; i < n; ++i)
        grid.beats.push_back (first + 0.5 * i);
    grid.one = one;
    grid.beatsPerBar = 4;
    return grid;
}

using Indices = std::vector<int>;
} // namespace

TEST (MarkerBeats, EveryBeatOrShortGridsKeepEveryIndex)
{
    EXPECT_EQ (tc::markerBeats (steadyGrid (5), tc::everyBeat, 100.0), (Indices { 0, 1, 2, 3, 4 }));
    for (const auto spacing : { tc::everyBeat, tc::everyBar, tc::every8Bars })
    {
        EXPECT_EQ (tc::markerBeats (steadyGrid (1), spacing, 100.0), (Indices { 0 }));
        EXPECT_EQ (tc::markerBeats (steadyGrid (2), spacing, 100.0), (Indices { 0, 1 }));
        EXPECT_TRUE (tc::markerBeats (steadyGrid (0), spacing, 100.0).empty());
    }
}

TEST (MarkerBeats, BarLinesCountFromTheOne)
{
    // one = 2: bar lines at 2, 6, 10; index 0 as the first, 11 as the last. Index 1 is the
    // first beat at or after 0 s only when the grid starts before 0 s.
    EXPECT_EQ (tc::markerBeats (steadyGrid (12, 0.0, 2), tc::everyBar, 100.0), (Indices { 0, 2, 6, 10, 11 }));
    EXPECT_EQ (tc::markerBeats (steadyGrid (12, -0.5, 2), tc::everyBar, 100.0), (Indices { 0, 1, 2, 6, 10, 11 }));

    auto waltz = steadyGrid (10, 0.0, 1);
    waltz.beatsPerBar = 3;
    EXPECT_EQ (tc::markerBeats (waltz, tc::everyBar, 100.0), (Indices { 0, 1, 4, 7, 9 }));

    // A meter of 0 reads as 4; any spacing beyond 1 is every 8 bars (32 beats).
    auto noMeter = steadyGrid (12, 0.0, 2);
    noMeter.beatsPerBar = 0;
    EXPECT_EQ (tc::markerBeats (noMeter, tc::everyBar, 100.0), (Indices { 0, 2, 6, 10, 11 }));
    EXPECT_EQ (tc::markerBeats (steadyGrid (70), (tc::MarkerSpacing) 7, 100.0), (Indices { 0, 32, 64, 69 }));
}

TEST (MarkerBeats, KeepsTheBeatsAtTheFilesEnds)
{
    // Beats from -2 s to 37.5 s in a file of 29 s: index 4 is the first at 0 s and index 62
    // the last at or before 29 s.
    EXPECT_EQ (tc::markerBeats (steadyGrid (80, -2.0), tc::every8Bars, 29.0), (Indices { 0, 4, 32, 62, 64, 79 }));
    // A duration of 0 (no sample rate) marks the last beat at or before 0 s instead.
    EXPECT_EQ (tc::markerBeats (steadyGrid (80, -2.0), tc::every8Bars, 0.0), (Indices { 0, 4, 32, 64, 79 }));
    EXPECT_EQ (tc::markerBeats (steadyGrid (80, -2.25), tc::every8Bars, 0.0), (Indices { 0, 4, 5, 32, 64, 79 }));
}

TEST (MarkerBeats, MachineTimedAndVocalGridsMarkEveryIntervalChange)
{
    auto grid = steadyGrid (70);
    for (size_t i = 11; i < grid.beats.size(); ++i)
        grid.beats[i] -= 0.1 * (double) (i - 10);   // the interval shortens after index 10

    EXPECT_EQ (tc::markerBeats (grid, tc::every8Bars, 100.0), (Indices { 0, 32, 64, 69 }));
    grid.machineTimed = true;
    EXPECT_EQ (tc::markerBeats (grid, tc::every8Bars, 100.0), (Indices { 0, 10, 32, 64, 69 }));
    grid.machineTimed = false;
    grid.kind = tc::Grid::vocal;
    EXPECT_EQ (tc::markerBeats (grid, tc::every8Bars, 100.0), (Indices { 0, 10, 32, 64, 69 }));
}

TEST (MarkerBeats, MovedBeatsAndSetOnesAfterTheOneStay)
{
    auto grid = steadyGrid (70, 0.0, 2);
    grid.analysedBeats = grid.beats;
    grid.beats[17] += 0.01;
    grid.setOnes = { 1, 2, 23, 90 };   // at or before the 1, and past the end, add nothing

    EXPECT_EQ (tc::markerBeats (grid, tc::every8Bars, 100.0), (Indices { 0, 2, 17, 23, 34, 66, 69 }));
    EXPECT_EQ (tc::markerBeats (grid, tc::everyBar, 100.0).size(), 21u);   // 17 bar lines + 0, 17, 23, 69
}

TEST (MarkerSlack, NinetyFifthPercentileOfTheBeatsBetweenMarkers)
{
    // Beats 0.5 s apart, beat j displaced by j ms: a straight line between the outer
    // markers misses beat j by j ms.
    const auto displaced = [] (int inner) {
        auto grid = steadyGrid (inner + 2);
        for (int j = 1; j <= inner; ++j)
            grid.beats[(size_t) j] += 0.001 * j;
        return grid;
    };

    const auto twenty = displaced (20);
    EXPECT_NEAR (tc::markerSlack (twenty, { 0, 21 }, 100.0), 0.020, 1e-12);   // k = 19, the largest
    const auto hundred = displaced (100);
    EXPECT_NEAR (tc::markerSlack (hundred, { 0, 101 }, 100.0), 0.096, 1e-12);   // k = 95

    // Only beats inside the file count.
    EXPECT_NEAR (tc::markerSlack (twenty, { 0, 21 }, 2.0), 0.003, 1e-12);
}

TEST (MarkerSlack, ZeroWhenNothingIsMeasured)
{
    const auto grid = steadyGrid (10);
    EXPECT_EQ (tc::markerSlack (grid, tc::markerBeats (grid, tc::everyBeat, 100.0), 100.0), 0.0);
    EXPECT_EQ (tc::markerSlack (grid, { 3 }, 100.0), 0.0);
    EXPECT_EQ (tc::markerSlack (grid, {}, 100.0), 0.0);
}
