#include "analysis/tracking/Meter.h"

#include "support/Synthetic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace syn = tc::synthetic;
using tc::detail::noteChecks;
using tc::detail::voteTheOne;

namespace
{
struct Track
{
    std::vector<double> beats;
    std::vector<float> downbeats;
};

// Downbeat bumps repeating every beatsPerBar beats, strong against the others.
Track barsOf (int beatsPerBar, int count)
{
    Track t;
    t.beats = syn::steadyBeats (120, count, 0.5);
    t.downbeats = syn::downbeatCurve (t.beats, beatsPerBar, 0, syn::framesFor (t.beats.back() + 1.0));
    return t;
}

// Logits near 0, where the logistic is close to linear: a small wave every 3 beats buried
// in random per-beat strength: r(3) + r(6) beats r(4) + r(8) by more than 0.5, but r(3)
// is 0.18, well below the 0.3 a meter of 3 needs.
Track weakWaltz (int count)
{
    Track t;
    t.beats = syn::steadyBeats (120, count, 0.5);
    syn::Random random (11);
    std::vector<double> heights;
    for (int i = 0; i < count; ++i)
        heights.push_back ((i % 3 == 0 ? 0.3 : -0.15) + 0.7 * random.gaussian());
    t.downbeats = syn::logitBumps (t.beats, heights, syn::framesFor (t.beats.back() + 1.0));
    return t;
}

tc::Grid gridWith (const Track& t, int beatsPerBar)
{
    tc::Grid g;
    g.beats = t.beats;
    g.beatsPerBar = beatsPerBar;
    return g;
}
} // namespace

TEST (MeterOf, StrongWaltzInThreeWeakOneAndFourFourInFour)
{
    struct Case
    {
        const char* name;
        Track track;
        int expected;
    };
    const Case cases[] = {
        { "waltz, 48 beats", barsOf (3, 48), 3 },
        { "waltz, 47 beats", barsOf (3, 47), 4 }, // too few to tell
        { "waltz, 240 beats", barsOf (3, 240), 3 },
        { "four, 240 beats", barsOf (4, 240), 4 },
        { "weak waltz", weakWaltz (240), 4 },
        { "no logits", { syn::steadyBeats (120, 60, 0.5), {} }, 4 },
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> notes;
        EXPECT_EQ (tc::meterOf (c.track.beats, c.track.downbeats, &notes), c.expected) << c.name;
        EXPECT_EQ (tc::meterOf (c.track.beats, c.track.downbeats, nullptr), c.expected) << c.name;
        ASSERT_EQ (notes.size(), c.expected == 3 ? 1u : 0u) << c.name;
        if (c.expected == 3)
        {
            EXPECT_EQ (notes[0].rfind ("bars of 3 (3/4): the model's 1s repeat every 3 beats (+", 0), 0u) << notes[0];
        }
    }
}

TEST (MeterOf, NoteShowsBothSums)
{
    // Two strength levels with period 3 over 300 beats: r(3) + r(6) = (297 + 294) / 300
    // and r(4) + r(8) = -0.5 * (296 + 292) / 300.
    const Track t = barsOf (3, 300);
    std::vector<std::string> notes;
    ASSERT_EQ (tc::meterOf (t.beats, t.downbeats, &notes), 3);
    EXPECT_EQ (notes.at (0), "bars of 3 (3/4): the model's 1s repeat every 3 beats (+1.97 against -0.98 for 4)");
}

TEST (VoteTheOne, ChoosesThePositionAndMeasuresTheWin)
{
    const Track t = barsOf (4, 64);
    tc::Grid g = gridWith (t, 4);
    // The vote reads the curve with its bumps on beats 0, 4, 8...; shift the grid by one
    // beat so the 1 sits at position 3.
    g.beats.erase (g.beats.begin());
    g.otherShare = 0.25;
    g.otherRatio = 2.5;
    g.notes = { "kept" };
    voteTheOne (g, t.downbeats);

    EXPECT_EQ (g.one, 3);
    const double strong = 1.0 / (1.0 + std::exp (-4.0)), weak = 1.0 / (1.0 + std::exp (4.0));
    EXPECT_NEAR (g.oneShare, 15 * strong / (15 * strong + 48 * weak), 1e-6);
    EXPECT_NEAR (g.oneRatio, 15 * strong / (16 * weak), 1e-6);
    EXPECT_EQ (g.otherShare, 0.25);
    EXPECT_EQ (g.otherRatio, 2.5);
    EXPECT_EQ (g.notes, std::vector<std::string> { "kept" });
    EXPECT_EQ (g.beatsPerBar, 4);
}

TEST (VoteTheOne, TiesZerosAndTheOtherMeter)
{
    const auto beats = syn::steadyBeats (120, 48, 0.5);
    const int frames = syn::framesFor (beats.back() + 1.0);

    // All positions equal: the lowest wins.
    tc::Grid even;
    even.beats = beats;
    voteTheOne (even, syn::logitBumps (beats, { 2.0 }, frames));
    EXPECT_EQ (even.one, 0);
    EXPECT_NEAR (even.oneShare, 0.25, 1e-12);
    EXPECT_NEAR (even.oneRatio, 1.0, 1e-12);

    // Only one position has any strength: the ratio is capped at 9.9.
    tc::Grid lone;
    lone.beats = { 0.5, 1.0, 1.5 };
    std::vector<float> logits (100, -1000.0f);
    logits[50] = 5.0f; // 1.0 s: the second beat
    voteTheOne (lone, logits);
    EXPECT_EQ (lone.one, 1);
    EXPECT_NEAR (lone.oneShare, 1.0, 1e-12);
    EXPECT_EQ (lone.oneRatio, 9.9);

    // No strength at all: the sum is held at 1e-9.
    tc::Grid none;
    none.beats = beats;
    none.one = 2;
    voteTheOne (none, {});
    EXPECT_EQ (none.one, 0);
    EXPECT_EQ (none.oneShare, 0.0);
    EXPECT_EQ (none.oneRatio, 9.9);
    EXPECT_EQ (none.otherOne, 0);

    // The other meter's 1: a grid in 3 asks a vote in 4 and the other way round.
    const auto fours = syn::downbeatCurve (beats, 4, 2, frames);
    tc::Grid inThree;
    inThree.beats = beats;
    inThree.beatsPerBar = 3;
    voteTheOne (inThree, fours);
    EXPECT_EQ (inThree.otherOne, 2);

    const auto threes = syn::downbeatCurve (beats, 3, 1, frames);
    tc::Grid inFour;
    inFour.beats = beats;
    voteTheOne (inFour, threes);
    EXPECT_EQ (inFour.otherOne, 1);
}

TEST (VoteTheOne, MeterSwitchOnACopy)
{
    const Track t = barsOf (3, 96);
    tc::Grid g = gridWith (t, 4);
    voteTheOne (g, t.downbeats);

    tc::Grid switched = g;
    switched.beatsPerBar = 3;
    voteTheOne (switched, t.downbeats);
    EXPECT_EQ (switched.one, 0);
    EXPECT_GT (switched.oneShare, 0.9);
    EXPECT_GT (switched.oneRatio, g.oneRatio);
    EXPECT_EQ (g.beatsPerBar, 4); // the original is untouched
}

TEST (NoteChecks, ListsAtMostSix)
{
    struct Case
    {
        int checks;
        const char* expected; // empty: no note
    };
    const Case cases[] = {
        { 0, "" },
        { 1, "1 stretch(es) to check by ear: 10-15s" },
        { 6, "6 stretch(es) to check by ear: 10-15s, 30-35s, 50-55s, 70-75s, 90-95s, 110-115s" },
        { 7, "7 stretch(es) to check by ear: 10-15s, 30-35s, 50-55s, 70-75s, 90-95s, 110-115s ..." },
        { 40, "40 stretch(es) to check by ear: 10-15s, 30-35s, 50-55s, 70-75s, 90-95s, 110-115s ..." },
    };
    for (const auto& c : cases)
    {
        tc::Grid g;
        g.notes = { "headline" };
        for (int i = 0; i < c.checks; ++i)
            g.checks.push_back ({ 10.0 + 20 * i, 15.2 + 20 * i, 4, false });
        noteChecks (g);
        const std::string expected = c.expected;
        ASSERT_EQ (g.notes.size(), expected.empty() ? 1u : 2u) << c.checks;
        EXPECT_EQ (g.notes[0], "headline");
        if (! expected.empty())
        {
            EXPECT_EQ (g.notes[1], expected);
        }
    }
}
