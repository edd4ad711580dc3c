#include "ui/warp/ZovoMapping.h"

#include "analysis/tracking/Grid.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using tc::Grid;
using tc::ZovoMapping;

// Beats that drift: intervals 0.5, 0.6, 0.4, 0.5 s from 1.0 s, the 1 on the second beat,
// 120 BPM. Warped, beat k from the 1 lands on timeAtBeat(0) + k * 0.5 = 1.5 + 0.5 k.
Grid driftingGrid()
{
    Grid g;
    g.beats = { 1.0, 1.5, 2.1, 2.5, 3.0 };
    g.one = 1;
    g.tempo = 120.0;
    return g;
}

ZovoMapping mappingOf (const Grid* grid, double blend, double duration = 10.0)
{
    ZovoMapping m;
    m.grid = grid;
    m.blend = blend;
    m.duration = duration;
    return m;
}

// Bisection over [-600, duration + 600] in 48 halvings.
double precision (double duration)
{
    return (duration + 1200.0) / std::ldexp (1.0, 47);
}

TEST (ZovoMapping, OriginalIsTheTrackTimeExactly)
{
    const auto grid = driftingGrid();
    const auto m = mappingOf (&grid, 0.0);
    for (const double t : { -700.0, -1.0, 0.0, 1.234567, 2.1, 1e5 })
    {
        EXPECT_EQ (m.toDisplay (t), t);
        EXPECT_EQ (m.fromDisplay (t), t);
    }
}

TEST (ZovoMapping, WarpedPutsEveryBeatOnTheFixedTempo)
{
    const auto grid = driftingGrid();
    const auto m = mappingOf (&grid, 1.0);
    for (size_t i = 0; i < grid.beats.size(); ++i)
        EXPECT_NEAR (m.toDisplay (grid.beats[i]), 1.5 + 0.5 * ((double) i - 1.0), 1e-12) << i;

    // Halfway between two beats lands halfway between their places: 1.8 is halfway from 1.5 to 2.1.
    EXPECT_NEAR (m.toDisplay (1.8), 1.75, 1e-12);
    // Outside the beats the end intervals carry on: 0.5 s before the first beat is one beat
    // earlier, 0.25 s after the last (interval 0.5) half a beat later.
    EXPECT_NEAR (m.toDisplay (0.5), 0.5, 1e-12);
    EXPECT_NEAR (m.toDisplay (3.25), 3.25, 1e-12);
}

TEST (ZovoMapping, HalfBlendIsTheAverage)
{
    const auto grid = driftingGrid();
    const auto half = mappingOf (&grid, 0.5), warped = mappingOf (&grid, 1.0);
    for (const double t : { 0.2, 1.8, 2.1, 2.3, 4.0 })
        EXPECT_NEAR (half.toDisplay (t), 0.5 * (t + warped.toDisplay (t)), 1e-12) << t;
}

TEST (ZovoMapping, UnusableGridLeavesTheTimeAndClampsTheInverse)
{
    Grid oneBeat;
    oneBeat.beats = { 1.0 };
    oneBeat.tempo = 120.0;
    auto noTempo = driftingGrid();
    noTempo.tempo = 0.0;

    struct Case
    {
        const char* name;
        const Grid* grid;
    };
    const Case cases[] = { { "no grid", nullptr }, { "one beat", &oneBeat }, { "tempo 0", &noTempo } };
    for (const auto& c : cases)
    {
        const auto m = mappingOf (c.grid, 1.0, 100.0);
        EXPECT_EQ (m.toDisplay (1.8), 1.8) << c.name;
        EXPECT_NEAR (m.fromDisplay (42.0), 42.0, precision (100.0)) << c.name;
        EXPECT_NEAR (m.fromDisplay (-5000.0), -600.0, precision (100.0)) << c.name;
        EXPECT_NEAR (m.fromDisplay (5000.0), 700.0, precision (100.0)) << c.name;
    }
}

TEST (ZovoMapping, FromDisplayInvertsToDisplay)
{
    const auto grid = driftingGrid();
    for (const double blend : { 0.25, 0.5, 1.0 })
    {
        const auto m = mappingOf (&grid, blend, 4.0);
        for (const double t : { -600.0, -3.0, 0.0, 1.0, 1.77, 2.1, 2.9, 3.0, 10.0, 604.0 })
            EXPECT_NEAR (m.fromDisplay (m.toDisplay (t)), t, 2.0 * precision (4.0)) << blend << " " << t;
    }
}

TEST (ZovoMapping, FrozenKeepsTheBeatLinesWhileTheGridMoves)
{
    auto grid = driftingGrid();
    auto m = mappingOf (&grid, 1.0);
    m.frozen = true;
    m.frozenOneTime = grid.timeAtBeat (0.0);
    m.frozenSecondsPerBeat = 60.0 / grid.tempo;

    const double before = m.toDisplay (2.3);
    grid.beats[2] = 2.3;   // the third beat dragged later; so is the tempo fit
    grid.tempo = 90.0;
    EXPECT_NEAR (m.toDisplay (2.3), 1.5 + 0.5 * 1.0, 1e-12);   // still on its line, beat 1 from the 1
    EXPECT_NE (m.toDisplay (2.3), before);                     // the audio under it moved

    // Unfrozen, the same grid puts the beat on the new tempo's line.
    m.frozen = false;
    EXPECT_NEAR (m.toDisplay (2.3), 1.5 + 60.0 / 90.0, 1e-12);
}
} // namespace
