#include "analysis/tracking/MachineTimed.h"

#include "analysis/audio/Resampler.h"
#include "analysis/tracking/Attacks.h"

#include "analysis/tracking/TrackingPrimitives.h"
#include "support/Synthetic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace syn = tc::synthetic;
using namespace tc::detail;

namespace
{
constexpr double rate = 44100.0;

syn::SnappedClicks snappedOnto (const std::vector<double>& clickTimes)
{
    return syn::snappedClicks (clickTimes, rate);
}

} // namespace

TEST (MachineTimed, AnExactLoopIsOneLine)
{
    const auto clicks = syn::steadyBeats (120, 200, 1.0);
    auto s = snappedOnto (clicks);
    std::string text;
    bool oneLine = false;

    EXPECT_EQ (machineTimed (s.beats, s.flags, Attacks (s.audio, rate, tc::resample), text, oneLine), 1);
    EXPECT_TRUE (oneLine);
    EXPECT_TRUE (text.empty()) << text;
    ASSERT_EQ (s.beats.size(), clicks.size());
    EXPECT_LT (syn::largestGap (s.beats, clicks), 0.001);
    // A line: every interval the same.
    for (size_t i = 2; i < s.beats.size(); ++i)
        EXPECT_NEAR (s.beats[i] - s.beats[i - 1], s.beats[1] - s.beats[0], 1e-9);
}

TEST (MachineTimed, ATempoStepGivesTwoPieces)
{
    // 120 to 122 BPM: a 1.6 % step, clear of the 3 % a piece may differ from the median.
    const auto clicks = syn::tempoStep (120, 120, 122, 120, 1.0);
    auto s = snappedOnto (clicks);
    std::string text;
    bool oneLine = true;

    EXPECT_EQ (machineTimed (s.beats, s.flags, Attacks (s.audio, rate, tc::resample), text, oneLine), 2);
    EXPECT_FALSE (oneLine);
    // The failed one-line test stays on record.
    EXPECT_NE (text.find ("attacks on one line"), std::string::npos) << text;
    EXPECT_LT (syn::largestGap (s.beats, clicks), 0.002);
}

TEST (MachineTimed, AHumanPerformanceIsNot)
{
    // Tempo wandering and every hit 9 ms off on average.
    const auto clicks = syn::liveDrummer (120, 200, 1.0, 0.009, 0.004, 3);
    auto s = snappedOnto (clicks);
    const auto before = s.beats;
    std::string text;
    bool oneLine = true;

    EXPECT_EQ (machineTimed (s.beats, s.flags, Attacks (s.audio, rate, tc::resample), text, oneLine), 0);
    EXPECT_FALSE (oneLine);
    EXPECT_EQ (s.beats, before);
    // The one-line failure first, the piecewise one appended after it.
    EXPECT_EQ (text.rfind ("one line: spread ", 0), 0u) << text;
    EXPECT_NE (text.find ("; "), std::string::npos) << text;
    EXPECT_NE (text.find ("pieces"), std::string::npos) << text;
}

TEST (MachineTimed, ShortListsAndMismatchedFlagsAreLeftAlone)
{
    const auto clicks = syn::steadyBeats (120, 64, 1.0);
    auto s = snappedOnto (clicks);

    struct Case
    {
        const char* name;
        size_t beats, flags;
    };
    const Case cases[] = {
        { "seven beats", 7, 7 },
        { "flags short by one", 64, 63 },
        { "no flags", 64, 0 },
        { "flags long by ten", 64, 74 },
    };
    for (const auto& c : cases)
    {
        std::vector<double> beats (s.beats.begin(), s.beats.begin() + (std::ptrdiff_t) c.beats);
        std::vector<bool> flags (c.flags, true);
        const auto before = beats;
        std::string text = "kept";
        bool oneLine = true;
        EXPECT_EQ (machineTimed (beats, flags, Attacks (s.audio, rate, tc::resample), text, oneLine), 0) << c.name;
        EXPECT_FALSE (oneLine) << c.name;
        EXPECT_EQ (text, "kept") << c.name;
        EXPECT_EQ (beats, before) << c.name;
        EXPECT_EQ (straightPieces (beats, flags, Attacks (s.audio, rate, tc::resample), text), 0) << c.name;
        EXPECT_EQ (beats, before) << c.name;
    }
}

TEST (MachineTimed, TooFewAttacksForALineOrPieces)
{
    // Only every seventh beat has a click: 29 attacks, under the 32 a line needs.
    const auto grid = syn::steadyBeats (120, 200, 1.0);
    std::vector<double> clicks;
    for (size_t i = 0; i < grid.size(); i += 7)
        clicks.push_back (grid[i]);
    const auto audio = syn::quietClicks (clicks, rate);
    auto beats = grid;
    std::vector<bool> flags;
    snapToOnsets (beats, audio, rate, &flags, 0.015);

    std::string text;
    bool oneLine = true;
    EXPECT_EQ (machineTimed (beats, flags, Attacks (audio, rate, tc::resample), text, oneLine), 0);
    EXPECT_EQ (text, "29 attacks on one line; pieces: 29 clean attacks");
}

TEST (OnTheMusic, CountsHitsAndMissedRuns)
{
    const auto clicks = syn::steadyBeats (120, 40, 1.0);
    auto s = snappedOnto (clicks);
    ASSERT_EQ (std::count (s.flags.begin(), s.flags.end(), true), 40);

    const MusicHits on = onTheMusic (clicks, s.flags, Attacks (s.audio, rate, tc::resample));
    EXPECT_EQ (on.on, 40);
    EXPECT_EQ (on.of, 40);
    EXPECT_EQ (on.missedInARow, 0);

    // 10 ms off: the snap still reaches the clicks but the beats moved too far to count.
    const MusicHits off = onTheMusic (syn::shifted (clicks, 0.01), s.flags, Attacks (s.audio, rate, tc::resample));
    EXPECT_EQ (off.on, 0);
    EXPECT_EQ (off.missedInARow, 40);

    // Misses count only where the flags say an attack was: unflagged beats break the run.
    std::vector<bool> flags (40, true);
    flags[20] = false;
    const MusicHits split = onTheMusic (syn::shifted (clicks, 0.01), flags, Attacks (s.audio, rate, tc::resample));
    EXPECT_EQ (split.of, 39);
    EXPECT_EQ (split.missedInARow, 20);

    // Fewer flags than beats: the missing ones count as clear.
    const MusicHits few = onTheMusic (syn::shifted (clicks, 0.01), std::vector<bool> (10, true),
                                      Attacks (s.audio, rate, tc::resample));
    EXPECT_EQ (few.of, 10);
    EXPECT_EQ (few.missedInARow, 10);
}
