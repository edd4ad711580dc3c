#include "analysis/tracking/Grid.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>
#include <type_traits>

// Code that counts bars holds them in juce::int64 (long long), not std::int64_t (long here).
static_assert (std::is_same_v<decltype (tc::Grid().barAndBeat (0)), std::pair<juce::int64, juce::int64>>);

namespace
{
tc::Grid gridOf (int n, double interval, int one = 0, int meter = 4)
{
    tc::Grid g;
    for (int i = 0; i < n; ++i)
        g.beats.push_back (0.5 + i * interval);
    g.one = one;
    g.beatsPerBar = meter;
    return g;
}

struct BarCase
{
    int meter;
    std::vector<int> setOnes;
    juce::int64 beat, bar, inBar;
};

TEST (GridBarAndBeat, MatchesCountingRules)
{
    const BarCase cases[] = {
        { 4, {}, -1, -1, 3 },
        { 4, {}, -4, -1, 0 },
        { 4, {}, -5, -2, 3 },
        { 4, {}, 0, 0, 0 },
        { 4, {}, 7, 1, 3 },
        { 3, {}, 7, 2, 1 },
        { 0, {}, 7, 1, 3 },    // meter 0 reads as 4
        { -3, {}, -1, -1, 3 }, // and so does a negative one
        // one set 1 at index 9 (one = 0): bar 1 holds five beats
        { 4, { 9 }, 3, 0, 3 },
        { 4, { 9 }, 4, 1, 0 },
        { 4, { 9 }, 8, 1, 4 },
        { 4, { 9 }, 9, 2, 0 },
        { 4, { 9 }, 13, 3, 0 },
        // a set 1 at beat 6: a short bar of two beats, and beat 6 starts bar 2
        { 4, { 6 }, 4, 1, 0 },
        { 4, { 6 }, 5, 1, 1 },
        { 4, { 6 }, 6, 2, 0 },
        // set 1s at or before the 1, or not after the previous one, change nothing
        { 4, { 0 }, 5, 1, 1 },
        { 4, { 8, 8 }, 9, 2, 1 },
        { 4, { 8, 5 }, 9, 2, 1 },
        // negative beats ignore set 1s
        { 4, { 2 }, -1, -1, 3 },
        // a set 1 beyond the last beat still counts
        { 4, { 200 }, 198, 49, 2 },
    };
    for (const auto& c : cases)
    {
        auto g = gridOf (40, 0.5, 0, c.meter);
        g.setOnes = c.setOnes;
        const auto [bar, inBar] = g.barAndBeat (c.beat);
        EXPECT_EQ (bar, c.bar) << "meter " << c.meter << " beat " << c.beat;
        EXPECT_EQ (inBar, c.inBar) << "meter " << c.meter << " beat " << c.beat;
    }
}

TEST (GridBarAndBeat, CountsFromTheOne)
{
    auto g = gridOf (40, 0.5, 2);
    g.setOnes = { 11 }; // beat number 9
    EXPECT_EQ (g.barAndBeat (8), (std::pair<juce::int64, juce::int64> { 1, 4 }));
    EXPECT_EQ (g.barAndBeat (9), (std::pair<juce::int64, juce::int64> { 2, 0 }));
}

TEST (GridOddBars, ListsShortAndLongBars)
{
    struct Case
    {
        int one;
        std::vector<int> setOnes;
        std::vector<tc::Grid::OddBar> expected;
    };
    const Case cases[] = {
        { 0, { 9 }, { { 4, 5 } } },
        { 1, { 7 }, { { 5, 2 } } },       // beat number 6: two beats after one full bar
        { 0, { 2 }, { { 0, 2 } } },       // shorter than one bar
        { 0, { 8 }, {} },                 // whole bars
        { 0, { 0, 3 }, { { 0, 3 } } },    // the one at the 1 is skipped
        { 0, { 9, 14 }, { { 4, 5 }, { 9, 5 } } },
        { 0, { 50 }, {} },                // beyond the beats
        { 2, { 1 }, {} },                 // before the 1
    };
    for (const auto& c : cases)
    {
        auto g = gridOf (40, 0.5, c.one);
        g.setOnes = c.setOnes;
        EXPECT_EQ (g.oddBars(), c.expected) << "first set 1 " << c.setOnes.front();
    }
}

TEST (GridTime, InterpolatesAndExtrapolates)
{
    tc::Grid g;
    g.beats = { 1.0, 1.5, 2.5, 3.0 };
    g.one = 1;
    EXPECT_DOUBLE_EQ (g.timeAtBeat (0), 1.5);
    EXPECT_DOUBLE_EQ (g.timeAtBeat (0.5), 2.0);
    EXPECT_DOUBLE_EQ (g.timeAtBeat (-2), 0.5);  // first interval backwards
    EXPECT_DOUBLE_EQ (g.timeAtBeat (4), 4.0);   // last interval forwards

    for (double x : { -3.5, -1.0, -0.25, 0.0, 0.7, 1.5, 1.99, 2.0, 2.5, 7.25 })
        EXPECT_NEAR (g.beatAtTime (g.timeAtBeat (x)), x, 1e-12) << x;
}

TEST (GridTime, DegenerateGrids)
{
    tc::Grid g;
    g.one = 3;
    EXPECT_EQ (g.timeAtBeat (5), 0.0);
    EXPECT_EQ (g.beatAtTime (5), 0.0);
    g.beats = { 2.0 };
    EXPECT_EQ (g.timeAtBeat (-7), 2.0);
    EXPECT_EQ (g.timeAtBeat (9.5), 2.0);
    EXPECT_EQ (g.beatAtTime (5), 0.0); // no subtraction of the 1
}

// A NaN beat used to be cast to an index, reading far outside the list.
TEST (GridTime, NotANumberGivesNotANumber)
{
    tc::Grid g;
    g.beats = { 1.0, 1.5, 2.5, 3.0 };
    g.one = 1;
    EXPECT_TRUE (std::isnan (g.timeAtBeat (std::nan (""))));
    EXPECT_EQ (g.timeAtBeat (-std::numeric_limits<double>::infinity()), -std::numeric_limits<double>::infinity());
    EXPECT_EQ (g.timeAtBeat (std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
}

TEST (GridTime, EqualBeatsStayFinite)
{
    tc::Grid g;
    g.beats = { 1.0, 1.0, 2.0, 2.0 };
    for (double t : { 0.0, 1.0, 1.5, 2.0, 3.0 })
        EXPECT_TRUE (std::isfinite (g.beatAtTime (t))) << t;
}

TEST (GridMoved, ComparesWithTheSnapshot)
{
    auto g = gridOf (4, 0.5);
    EXPECT_FALSE (g.moved (1));
    EXPECT_EQ (g.movedCount(), 0);

    g.beats[1] = 0.0;
    g.analysedBeats = g.beats;
    g.analysedBeats[1] = 1e-9; // exactly the tolerance: not moved
    g.beats[2] += 0.01;
    g.analysedBeats.pop_back();
    EXPECT_FALSE (g.moved (1));
    EXPECT_TRUE (g.moved (2));
    EXPECT_FALSE (g.moved (3)); // beyond the snapshot
    EXPECT_FALSE (g.moved (-1));
    EXPECT_EQ (g.movedCount(), 1);
}

TEST (GridCopy, MoveEmptiesTheSource)
{
    auto g = gridOf (4, 0.5, 1, 3);
    g.notes = { "a" };
    tc::Grid h;
    h = std::move (g);
    EXPECT_EQ (h.beats.size(), 4u);
    EXPECT_EQ (h.one, 1);
    EXPECT_EQ (h.beatsPerBar, 3);
    EXPECT_TRUE (g.beats.empty()); // NOLINT: the moved-from state is part of the contract
    EXPECT_TRUE (g.notes.empty());

    tc::Grid& same = h;
    h = same;
    EXPECT_EQ (h.beats.size(), 4u);
}
} // namespace
