#include "writers/ArrangementLayout.h"

#include "writers/WriterFixtures.h"

#include <gtest/gtest.h>

using tc::test::clipFromTo;

namespace
{
/** A 4/4 clip with one odd bar of 2 beats at beat 8. */
tc::ClipSpec withOddBar()
{
    auto clip = clipFromTo (0.0, 40.0);
    clip.oddBars = { { 8.0, 2 } };
    return clip;
}
} // namespace

TEST (BarLineAtOrAfter, HonoursOddBarsOnlyInTheClipsOwnMeter)
{
    const auto clip = withOddBar();
    const struct
    {
        double beat;
        int meter;
        double bar;
    } cases[] = {
        { 9, 4, 10 }, { 10, 4, 10 }, { 13, 4, 14 }, { 7, 4, 8 }, { -3, 4, 0 },
        { 8, 4, 8 }, { 8.0000000001, 4, 8 },   // within the tolerance
        { 9, 3, 9 }, { 10, 3, 12 },             // 3/4 is not its meter: whole bars of 3
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (tc::barLineAtOrAfter (clip, c.beat, c.meter), c.bar) << c.beat << " in " << c.meter;

    auto looped = clip;
    looped.loopLength = 16.0;
    EXPECT_DOUBLE_EQ (tc::barLineAtOrAfter (looped, 9, 4), 12.0);
}

TEST (BeatsOfBars, CountsAnOddBarAsOneBar)
{
    const auto clip = withOddBar();
    EXPECT_DOUBLE_EQ (tc::beatsOfBars (clip, 4), 30.0);   // 2 bars + the odd bar + 5 bars of 4
    EXPECT_DOUBLE_EQ (tc::beatsOfBars (clip, 3), 24.0);
    EXPECT_DOUBLE_EQ (tc::beatsOfBars (clipFromTo (0, 10), 4), 32.0);

    auto late = clipFromTo (0.0, 80.0);
    late.oddBars = { { 40.0, 2 } };   // after the eighth bar: changes nothing
    EXPECT_DOUBLE_EQ (tc::beatsOfBars (late, 4), 32.0);
    auto eighth = clipFromTo (0.0, 80.0);
    eighth.oddBars = { { 28.0, 3 } };   // the eighth bar itself is odd
    EXPECT_DOUBLE_EQ (tc::beatsOfBars (eighth, 4), 31.0);
}

TEST (MeterEvents, MergeAtOnePositionAndNeverRepeat)
{
    using E = tc::MeterEvents;
    E events;
    tc::addMeterEvent (events, 0, 4);
    tc::addMeterEvent (events, 8, 4);   // same numerator: nothing
    EXPECT_EQ (events, (E { { 0, 4 } }));
    tc::addMeterEvent (events, 8, 3);
    EXPECT_EQ (events, (E { { 0, 4 }, { 8, 3 } }));
    tc::addMeterEvent (events, 8 + 1e-10, 2);   // same place: takes the new numerator
    EXPECT_EQ (events, (E { { 0, 4 }, { 8, 2 } }));
    tc::addMeterEvent (events, 8, 4);   // would repeat its predecessor: goes away
    EXPECT_EQ (events, (E { { 0, 4 } }));

    E odd { { 0, 4 } };
    tc::addOddBarEvents (odd, withOddBar().oddBars, 4, 16.0);
    EXPECT_EQ (odd, (E { { 0, 4 }, { 24, 2 }, { 26, 4 } }));
}

TEST (OneAfterAnother, LeadInsTakeWholeBarsBeforeTheOne)
{
    const struct
    {
        double start;
        bool onTheOne;
        double one;
    } cases[] = {
        { -2.0, false, 4.0 },      // the first bar's last two beats hold the lead-in
        { -4.0, false, 4.0 },      // exactly one bar
        { -4.000001, false, 8.0 },
        { -0.03, true, 0.0 },      // a sliver before the 1 is hidden
        { -0.03, false, 4.0 },
        { 0.5, false, 0.0 },       // audio starting after the 1
    };
    for (const auto& c : cases)
    {
        auto clip = clipFromTo (c.start, 100.0);
        clip.startOnTheOne = c.onTheOne;
        const auto layout = tc::layOutArrangement ({ clip }, 0, 4);
        ASSERT_EQ (layout.onePositions.size(), 1u);
        EXPECT_DOUBLE_EQ (layout.onePositions[0], c.one) << c.start;
    }
}

TEST (OneAfterAnother, GapsFollowEachClip)
{
    // A: S = -2, E = 100 -> 1 at 4, end at 104, then 8 empty bars.
    const auto layout = tc::layOutArrangement ({ clipFromTo (-2, 100), clipFromTo (0, 30) }, 8, 4);
    EXPECT_EQ (layout.onePositions, (std::vector<double> { 4, 136 }));
    EXPECT_DOUBLE_EQ (layout.setEnd, 168.0);   // B ends after 8 bars; no gap after the last
    EXPECT_EQ (layout.events, (tc::MeterEvents { { 0, 4 } }));
    EXPECT_DOUBLE_EQ (layout.loopStart, 4.0);
    EXPECT_DOUBLE_EQ (layout.loopLength, 32.0);

    // Audio that ends before its 1 takes no room.
    const auto early = tc::layOutArrangement ({ clipFromTo (-1, -0.5), clipFromTo (0, 8) }, 2, 4);
    EXPECT_EQ (early.onePositions, (std::vector<double> { 4, 12 }));

    auto looped = clipFromTo (0, 100);
    looped.loopLength = 6.0;
    EXPECT_EQ (tc::layOutArrangement ({ looped, clipFromTo (0, 8) }, 0, 4).onePositions,
               (std::vector<double> { 0, 8 }));
}

TEST (OneAfterAnother, OwnMetersAndOddBarsMakeEvents)
{
    auto waltz = clipFromTo (-1, 30);
    waltz.beatsPerBar = 3;
    const auto mixed = tc::layOutArrangement ({ clipFromTo (0, 10), waltz, clipFromTo (0, 10), clipFromTo (0, 10) }, 1, 0);
    // 4/4 clip: 12 beats + 1 bar gap -> 16; waltz: one bar of lead-in, 1 at 19, 30 beats,
    // a gap of 3 -> 52.
    EXPECT_EQ (mixed.onePositions, (std::vector<double> { 0, 19, 52, 68 }));
    EXPECT_EQ (mixed.events, (tc::MeterEvents { { 0, 4 }, { 16, 3 }, { 52, 4 } }));
    EXPECT_EQ (mixed.meter, 4);

    // The whole set in 4/4: the waltz lies in bars of 4 too.
    const auto straight = tc::layOutArrangement ({ clipFromTo (0, 10), waltz }, 1, 4);
    EXPECT_EQ (straight.events, (tc::MeterEvents { { 0, 4 } }));
    EXPECT_EQ (straight.onePositions, (std::vector<double> { 0, 20 }));

    const auto waltzFirst = tc::layOutArrangement ({ waltz }, 0, 0);
    EXPECT_EQ (waltzFirst.meter, 3);
    EXPECT_DOUBLE_EQ (waltzFirst.loopLength, 24.0);

    auto odd = withOddBar();
    odd.markerBeats = { -2.0, 9.0 };   // ends inside its odd bar: runs on to its end
    const auto withOdd = tc::layOutArrangement ({ clipFromTo (0, 16), odd }, 0, 0);
    EXPECT_EQ (withOdd.onePositions, (std::vector<double> { 0, 20 }));
    EXPECT_EQ (withOdd.events, (tc::MeterEvents { { 0, 4 }, { 28, 2 }, { 30, 4 } }));
    EXPECT_DOUBLE_EQ (withOdd.setEnd, 30.0);
}

TEST (Stacked, AllClipsShareTheFirstBarLineAfterTheLongestLeadIn)
{
    const auto two = tc::layOutArrangement ({ clipFromTo (-1, 20), clipFromTo (-5, 30) }, -1, 4);
    EXPECT_EQ (two.onePositions, (std::vector<double> { 8, 8 }));
    EXPECT_DOUBLE_EQ (two.setEnd, 40.0);   // raw end 38, up to the bar line
    EXPECT_EQ (two.events, (tc::MeterEvents { { 0, 4 } }));

    auto looped = clipFromTo (0, 20);
    looped.loopLength = 4.0;
    const auto loopOnly = tc::layOutArrangement ({ looped }, -1, 4);
    EXPECT_DOUBLE_EQ (loopOnly.setEnd, 64.0);

    // The first clip's odd bars shape the set; its meter is the set's with request 0.
    auto waltz = clipFromTo (0, 20);
    waltz.beatsPerBar = 3;
    waltz.oddBars = { { 6.0, 2 } };
    const auto odd = tc::layOutArrangement ({ waltz, withOddBar() }, -1, 0);
    EXPECT_EQ (odd.meter, 3);
    EXPECT_EQ (odd.events, (tc::MeterEvents { { 0, 3 }, { 6, 2 }, { 8, 3 } }));
    EXPECT_DOUBLE_EQ (odd.setEnd, 41.0);   // raw end 40 (the longest clip) -> 8 + 3 x 11
}

TEST (Layout, NoClips)
{
    const auto after = tc::layOutArrangement ({}, 0, 3);
    EXPECT_EQ (after.events, (tc::MeterEvents { { 0, 3 } }));
    EXPECT_DOUBLE_EQ (after.setEnd, 0.0);
    EXPECT_DOUBLE_EQ (after.loopStart, 0.0);
    EXPECT_DOUBLE_EQ (after.loopLength, 24.0);
    const auto stacked = tc::layOutArrangement ({}, -1, 4);
    EXPECT_EQ (stacked.events, (tc::MeterEvents { { 0, 4 } }));
    EXPECT_DOUBLE_EQ (stacked.setEnd, 64.0);
}
