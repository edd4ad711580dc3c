/*
 * Tests which parts of a beat list are put forward for checking, once from the intervals alone and
 * once from the beats together with the model's logits. Each case builds a regular grid, disturbs
 * chosen beats or peaks, and compares the complete list of checks. A check holds the start and end
 * times, the number of doubts inside, and a flag that is true where the beats lie far from the
 * model's peaks.
 */
#include "analysis/tracking/StretchesToCheck.h"

#include "support/Synthetic.h"

#include <gtest/gtest.h>

namespace
{
using namespace tc;
namespace syn = tc::synthetic;

using Checks = std::vector<Grid::Check>;

TEST (MachineChecks, FlagsIntervalsOffTheBeatLength)
{
    const auto even = syn::steadyBeats (120.0, 64, 0.0);

    // Intervals 20 and 25 stretched: two bars of margin each, so one stretch of two.
    auto twoOdd = even;
    // Every later beat moves along, so only the interval from beat 20 to 21 grows. Moving one beat
    // alone would change the intervals on both sides of it.
    for (size_t i = 21; i < twoOdd.size(); ++i)
        twoOdd[i] += 0.2;
    for (size_t i = 26; i < twoOdd.size(); ++i)
        twoOdd[i] += 0.2;

    struct Case
    {
        const char* name;
        std::vector<double> beats;
        Checks expected;
    };
    // Two bars of 4 are 8 beats: interval 20 starts at beat 20, giving 12, and interval 25 ends at
    // beat 26, giving 34.
    const Case cases[] = {
        { "all intervals equal", even, {} },
        { "two beats", { 0.0, 0.7 }, {} },
        { "duplicate beats", { 1.0, 1.0, 1.0, 1.0 }, {} },
        { "two odd intervals five apart", twoOdd, { { twoOdd[12], twoOdd[34], 2, false } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (detail::machineChecks (c.beats, 4), c.expected) << c.name;
}

TEST (OrdinaryChecks, FlagsBeatsAwayFromPeaksOrOffTheirNeighbours)
{
    const auto grid = syn::steadyBeats (120.0, 64, 1.0);
    const auto logits = syn::logitBumps (grid, { 4.0 }, syn::framesFor (40.0));

    // 40 ms off the line, with a model peak under it: not far.
    auto offLine = grid;
    offLine[30] += 0.04;
    const auto offLineLogits = syn::logitBumps (offLine, { 4.0 }, syn::framesFor (40.0));

    // On the line, but the model's peak is 60 ms away.
    auto farPeaks = grid;
    farPeaks[30] += 0.06;
    const auto farLogits = syn::logitBumps (farPeaks, { 4.0 }, syn::framesFor (40.0));

    // The peaks move with the beats, leaving the distance from the neighbours' line as the sole
    // cause of doubt.
    const auto doubtsAt = [&] (int a, int b)
    {
        auto beats = grid;
        beats[(size_t) a] += 0.04;
        beats[(size_t) b] += 0.04;
        std::vector<double> peaks = beats;
        return std::make_pair (beats, syn::logitBumps (peaks, { 4.0 }, syn::framesFor (40.0)));
    };
    const auto [sixteenApart, sixteenLogits] = doubtsAt (10, 26);
    const auto [seventeenApart, seventeenLogits] = doubtsAt (10, 27);

    struct Case
    {
        const char* name;
        std::vector<double> beats;
        std::vector<float> logits;
        Checks expected;
    };
    // Each doubt reaches 8 beats both ways. Doubts at 10 and 26 meet at beat 18 and merge, while
    // 10 and 27 end at 18 and start at 19, so they stay apart.
    const Case cases[] = {
        { "a straight grid on the peaks", grid, logits, {} },
        { "eight beats", std::vector<double> (grid.begin(), grid.begin() + 8), {}, {} },
        { "off the line, on a peak", offLine, offLineLogits, { { grid[22], grid[38], 1, false } } },
        { "on the line, far from the peaks", grid, farLogits, { { grid[22], grid[38], 1, true } } },
        { "doubts 16 apart: one group", sixteenApart, sixteenLogits, { { grid[2], grid[34], 2, false } } },
        { "doubts 17 apart: two groups", seventeenApart, seventeenLogits,
          { { grid[2], grid[18], 1, false }, { grid[19], grid[35], 1, false } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (detail::ordinaryChecks (c.beats, 4, c.logits), c.expected) << c.name;
}

} // namespace
