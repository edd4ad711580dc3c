/*
 * Tests the repair of beat lists that slipped onto the off-beats and came back with one beat too
 * few, along with helpers that fit a line through beats and locate the 1 of a bar. A synthetic
 * track supplies the true grid, the faulty beats and the model curves. Peaks are picked from the
 * beat curve first, then go with the beats into the mending functions, which return a new list and
 * report through spans and notes. A mend must restore the whole grid, and a refusal must return
 * its input untouched and add no note.
 */
#include "analysis/tracking/PhaseMending.h"

#include "analysis/tracking/ModelStrengths.h"
#include "analysis/tracking/Recount.h"
#include "analysis/tracking/TrackingPrimitives.h"
#include "support/Synthetic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace tc;
namespace syn = tc::synthetic;

/** A steady 120 BPM grid whose tracked beats ran on the off-beats for `length` beats after
    grid beat `anchor`, then came back one beat short. Peaks sit on the grid except for the
    grid indices in `missing`; downbeats on every fourth grid beat. */
struct OffBeatStretch
{
    std::vector<double> grid, beats;
    std::vector<float> beatLogits, downbeatLogits;

    // With anchor 30 and length 9 the list holds grid beats 0 to 30, nine beats from 15.25 to
    // 19.25 s, then the grid again from beat 41 at 20.5 s: 99 beats for a grid of 100. The grid is
    // indexed without a check, so anchor + length must not exceed gridCount.
    OffBeatStretch (int gridCount, int anchor, int length, std::vector<int> missing = {})
    {
        grid = syn::steadyBeats (120.0, gridCount, 0.0);
        for (int k = 0; k <= anchor; ++k)
            beats.push_back (grid[(size_t) k]);
        // A quarter second is half a beat at 120 BPM, which puts these beats as far from the peaks
        // on either side as they can be.
        for (int m = 0; m < length; ++m)
            beats.push_back (grid[(size_t) (anchor + m)] + 0.25);
        // Resuming at anchor + length + 1 would keep the count right: for length 9, 10 intervals
        // over 10 grid beats. One further on, the same 10 intervals have to cover 11.
        for (int k = anchor + length + 2; k < gridCount; ++k)
            beats.push_back (grid[(size_t) k]);

        std::vector<double> peakTimes;
        for (int k = 0; k < gridCount; ++k)
            if (std::find (missing.begin(), missing.end(), k) == missing.end())
                peakTimes.push_back (grid[(size_t) k]);
        const int frames = syn::framesFor (grid.back() + 1.0);
        beatLogits = syn::logitBumps (peakTimes, { 4.0 }, frames);
        downbeatLogits = syn::downbeatCurve (grid, 4, 0, frames);
    }

    std::vector<double> peaks() const { return detail::pickPeaks (beatLogits); }
};

void expectTimes (const std::vector<double>& actual, const std::vector<double>& expected, double tolerance)
{
    // A size mismatch leaves this helper before the loop can index past the shorter list, but the
    // calling test carries on.
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], tolerance) << "beat " << i;
}

TEST (CountLine, FitsRobustlyAndReportsSpread)
{
    auto beats = syn::steadyBeats (120.0, 40, 1.0);
    beats[20] += 0.2; // a wild beat: left out of the refit
    // The bounds choose which beats are fitted, yet the line still counts from index 0: beat 10
    // lies at 6.0 s, and 6.0 - 10 * 0.5 gives the offset 1.0.
    const auto line = detail::countLine (beats, 10, 30);
    EXPECT_NEAR (line.period, 0.5, 1e-12);
    EXPECT_NEAR (line.offset, 1.0, 1e-12);
    EXPECT_NEAR (line.spread, 0.0, 1e-12); // the median residual ignores one wild beat

    // A last index below the first selects no beats. NaN is unequal even to itself, so the offset
    // needs isnan where the other two fields can be compared with 0.
    const auto none = detail::countLine (beats, 5, 4);
    EXPECT_EQ (none.period, 0.0);
    EXPECT_TRUE (std::isnan (none.offset));
    EXPECT_EQ (none.spread, 0.0);
}

TEST (LocalOneOf, PicksTheStrongPositionAndSaysWhetherItStandsOut)
{
    struct Case
    {
        const char* name;
        std::vector<double> strengths;
        int beatsPerBar, one;
        bool clear;
    };
    // In the first case position 2 collects 0.9 in three bars, 2.7 in total, and is clear. In the
    // third, position 1 collects only 1.8 over two bars: it is still returned as the 1, but not as
    // clear, although the other positions hold nothing.
    const Case cases[] = {
        { "strong on position 2", { 0.1, 0.1, 0.9, 0.1, 0.1, 0.1, 0.9, 0.1, 0.1, 0.1, 0.9, 0.1 }, 4, 2, true },
        { "tie: the lowest position", { 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5 }, 4, 0, false },
        { "too little in total", { 0.0, 0.9, 0.0, 0.0, 0.0, 0.9, 0.0, 0.0 }, 4, 1, false },
        { "bars of 3", { 0.1, 0.9, 0.1, 0.1, 0.9, 0.1, 0.1, 0.9, 0.1 }, 3, 1, true },
    };
    for (const auto& c : cases)
    {
        // Starting from the opposite of the expected answer makes the check fail if the function
        // leaves the flag unwritten.
        bool clear = ! c.clear;
        EXPECT_EQ (detail::localOneOf (c.strengths, c.beatsPerBar, 0, (int) c.strengths.size() - 1, clear), c.one)
            << c.name;
        EXPECT_EQ (clear, c.clear) << c.name;
    }
}

TEST (MendPhaseOneWay, RecountsAnOffBeatStretchOneBeatShort)
{
    const OffBeatStretch track (100, 30, 9);
    const auto peaks = track.peaks();
    detail::Spans spans;
    std::vector<std::string> notes;
    const auto strengths = detail::peakStrengths (peaks, track.beatLogits);
    const auto downbeats = detail::downbeatStrengths (track.beats, track.downbeatLogits);
    const std::vector<bool> none;
    const auto mended = detail::mendPhaseOneWay ({ .beats = track.beats,
                                                   .peaks = peaks,
                                                   .peakStrengths = strengths,
                                                   .downbeatStrengths = downbeats,
                                                   .beatsPerBar = 4,
                                                   .backward = false,
                                                   .blocked = none },
                                                 spans, &notes);
    expectTimes (mended, track.grid, 1e-6);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0], "15-20s: the beats ran between the model's beats; 10 beats where the steady grid before it "
                         "says 11: recounted");
    ASSERT_EQ (spans.size(), 1u);
    // The span reaches from the last beat on the grid before the stretch to the first one after
    // it, grid beats 30 and 41. Those 5.5 s hold 11 steps of 0.5 s, the count given in the note,
    // whose text shows the end as 20.
    EXPECT_DOUBLE_EQ (spans[0].first, 15.0);
    EXPECT_DOUBLE_EQ (spans[0].second, 20.5);
}

TEST (MendPhaseOneWay, LeavesShortListsAndBlockedStretchesAlone)
{
    const OffBeatStretch track (100, 30, 9);
    const auto peaks = track.peaks();
    const auto strengths = detail::peakStrengths (peaks, track.beatLogits);
    const auto downbeats = detail::downbeatStrengths (track.beats, track.downbeatLogits);

    std::vector<bool> blocked (track.beats.size(), false);
    // Tracked beats 31 to 39 are the off-beats, so this flag sits in the middle of the stretch,
    // and one blocked beat is enough to keep all of it from being mended.
    blocked[35] = true;
    // The cut falls at 18.75 s, inside the off-beats, so this list also lacks the return to the
    // grid.
    const std::vector<double> shortList (track.beats.begin(), track.beats.begin() + 39);

    struct Case
    {
        const char* name;
        std::vector<double> beats;
        std::vector<bool> blocked;
    };
    const Case cases[] = { { "39 beats", shortList, {} }, { "a blocked beat inside", track.beats, blocked } };
    for (const auto& c : cases)
    {
        detail::Spans spans;
        std::vector<std::string> notes;
        const auto result = detail::mendPhaseOneWay ({ .beats = c.beats,
                                                       .peaks = peaks,
                                                       .peakStrengths = strengths,
                                                       .downbeatStrengths = downbeats,
                                                       .beatsPerBar = 4,
                                                       .backward = false,
                                                       .blocked = c.blocked },
                                                     spans, &notes);
        EXPECT_EQ (result, c.beats) << c.name;
        EXPECT_TRUE (spans.empty()) << c.name;
        EXPECT_TRUE (notes.empty()) << c.name;
    }
}

TEST (MendBothWays, MeasuresAgainstTheGridAfterWhenTheGridBeforeIsThin)
{
    // Peaks missing before the stretch: the grid before is not steady enough, the one after is.
    const OffBeatStretch track (100, 30, 9, { 15, 17, 19, 21, 23, 25, 27 });
    detail::Spans spans;
    std::vector<std::string> notes;
    const auto peaks = track.peaks();
    const auto mended = detail::mendBothWays (track.beats, { peaks, track.beatLogits, track.downbeatLogits, 4 }, spans,
                                              notes);
    // The tracked beats before the stretch are intact and only their peaks are thinned, so the
    // result and both counts match the forward mend; just the side named in the note differs.
    expectTimes (mended, track.grid, 1e-6);
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0], "15-20s: the beats ran between the model's beats; 10 beats where the steady grid after it "
                         "says 11: recounted");
}

TEST (MendBothWays, LeavesRecountedSpansAlone)
{
    const OffBeatStretch track (100, 30, 9);
    // Spans are read as well as written: this one covers 15 to 20.5 s, where the same track would
    // otherwise be mended.
    detail::Spans spans { { 10.0, 25.0 } };
    std::vector<std::string> notes;
    const auto peaks = track.peaks();
    const auto result = detail::mendBothWays (track.beats, { peaks, track.beatLogits, track.downbeatLogits, 4 }, spans,
                                              notes);
    EXPECT_EQ (result, track.beats);
    EXPECT_TRUE (notes.empty());
}

} // namespace
