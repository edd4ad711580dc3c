/*
 * Checks which beat grids tc::gridProblem accepts for a file of known length and which message it
 * gives for the others. Each case starts from the same usable grid, spoils it through a small
 * function and compares the returned text, where an empty text means the grid can be used.
 */
#include "writers/GridCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// Eight beats at 120 BPM from 0.5 s in a 5 s file, the 1 on the third.
tc::Grid goodGrid()
{
    tc::Grid g;
    for (int i = 0; i < 8; ++i)
        g.beats.push_back (0.5 + 0.5 * i);
    g.one = 2;
    g.tempo = 120.0;
    return g;
}
} // namespace

TEST (GridCheck, NamesWhatMakesAGridUnusable)
{
    constexpr double duration = 5.0;
    // The rows sit on both sides of each limit. Beats may lie up to 10 s outside the 5 s file, so
    // -10 passes while -10.1 and 15.1 do not. With eight beats the 1 may be index 0 to 7, but a
    // set 1 may also be 8, just past the last beat. Speech is exempt from the tempo range.
    const struct
    {
        const char* what;
        std::function<void (tc::Grid&)> change;
        const char* problem; // empty: usable
    } cases[] = {
        { "as analysed", [] (tc::Grid&) {}, "" },
        { "a beat 10 s before the file", [] (tc::Grid& g) { g.beats[0] = -10.0; }, "" },
        { "a beat 10.1 s before the file", [] (tc::Grid& g) { g.beats[0] = -10.1; }, "a beat lies outside the file" },
        { "a beat 10.1 s after it", [] (tc::Grid& g) { g.beats.back() = duration + 10.1; }, "a beat lies outside the file" },
        { "a NaN beat", [] (tc::Grid& g) { g.beats[4] = std::nan (""); }, "the beats are not finite times in rising order" },
        { "two equal beats", [] (tc::Grid& g) { g.beats[4] = g.beats[3]; }, "the beats are not finite times in rising order" },
        { "the 1 on the last beat", [] (tc::Grid& g) { g.one = 7; }, "" },
        { "the 1 past the beats", [] (tc::Grid& g) { g.one = 8; }, "the 1 is not one of the beats" },
        { "a negative 1", [] (tc::Grid& g) { g.one = -1; }, "the 1 is not one of the beats" },
        { "meter 0 reads as 4", [] (tc::Grid& g) { g.beatsPerBar = 0; }, "" },
        { "meter 3", [] (tc::Grid& g) { g.beatsPerBar = 3; }, "" },
        { "meter 5", [] (tc::Grid& g) { g.beatsPerBar = 5; }, "the meter is neither 3 nor 4" },
        { "a set 1 after the last beat", [] (tc::Grid& g) { g.setOnes = { 8 }; }, "" },
        { "a set 1 far past the beats", [] (tc::Grid& g) { g.setOnes = { 9 }; }, "a set 1 is not one of the beats" },
        { "a negative set 1", [] (tc::Grid& g) { g.setOnes = { -3 }; }, "a set 1 is not one of the beats" },
        { "a first word long after the file", [] (tc::Grid& g) { g.firstWord = 1e9; }, "the first word lies outside the file" },
        { "tempo 1e308", [] (tc::Grid& g) { g.tempo = 1e308; }, "the tempo is outside 20 to 999 BPM" },
        { "tempo 1e-300", [] (tc::Grid& g) { g.tempo = 1e-300; }, "the tempo is outside 20 to 999 BPM" },
        { "tempo 1", [] (tc::Grid& g) { g.tempo = 1.0; }, "the tempo is outside 20 to 999 BPM" },
        { "speech keeps no tempo", [] (tc::Grid& g) { g.kind = tc::Grid::speech; g.tempo = 0.0; }, "" },
    };
    for (const auto& c : cases)
    {
        // A new grid for each row, so that one change cannot hide or cause the problem of the
        // next.
        auto g = goodGrid();
        c.change (g);
        EXPECT_EQ (tc::gridProblem (g, duration), c.problem) << c.what;
    }
    // The grid itself is good here. Comparisons with NaN are false, so beats cannot be judged
    // against such a length.
    EXPECT_EQ (tc::gridProblem (goodGrid(), std::nan ("")), "the file's length is unknown");
}
