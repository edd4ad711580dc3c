/*
 * Places clicks at known times, displaces the beat times by known amounts and checks what
 * onTheAttacks, mendSlips and gridHits make of them. The clicks become audio, an Attacks object
 * wraps that audio, and the function under test gets its beats together with that object. Results
 * are held against the click times, so the truth never comes from the code being tested.
 * onTheAttacks returns a new path and appends to the notes, while mendSlips edits the beats it is
 * given, so its tests keep a copy or the true grid to compare with.
 */
#include "analysis/tracking/AttackAlignment.h"

#include "analysis/audio/Resampler.h"
#include "analysis/tracking/Attacks.h"

#include "support/Synthetic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace syn = tc::synthetic;
using namespace tc::detail;

namespace
{
// The clicks and the Attacks object must use the same rate. With two different rates the attack
// times would be stretched against the beats and the comparisons would mean nothing.
constexpr double rate = 44100.0;

} // namespace

TEST (OnTheAttacks, ConstantLagIsNotedAndTakenOut)
{
    const auto loop = syn::steadyBeats (120, 200, 1.0);
    const auto drummer = syn::liveDrummer (120, 200, 1.0, 0.009, 0.004, 3);

    struct Case
    {
        const char* name;
        // A reference, so loop and drummer must outlive the table; both are locals declared above
        // it.
        const std::vector<double>& clicks;
        double modelOffset;
        const char* note; // empty: none
        // The loop fits one straight line, hence 1. The drummer fits none, hence 0, and then
        // path.line is not compared.
        int pieces;
    };
    const Case cases[] = {
        // The model hears a machine loop 20 ms after its clicks: beyond the 15 ms snap, so
        // only the lag brings the beats onto the clock.
        { "loop, 20 ms late", loop, +0.020, "the model's beats sat 20 ms late: moved onto the attacks", 1 },
        { "loop, 20 ms early", loop, -0.020, "the model's beats sat 20 ms early: moved onto the attacks", 1 },
        { "drummer, 20 ms late", drummer, +0.020, "the model's beats sat 20 ms late: moved onto the attacks", 0 },
        // Under 5 ms the snap alone does it, and nothing is said.
        { "loop, 3 ms late", loop, +0.003, "", 1 },
        { "loop, on the clicks", loop, 0.0, "", 1 },
    };
    for (const auto& c : cases)
    {
        const auto audio = syn::quietClicks (c.clicks, rate);
        // The list starts with an entry of its own, so the sizes 1 and 2 below also show that
        // notes are appended and earlier ones kept.
        std::vector<std::string> notes { "before" };
        const Attacks attacks (audio, rate, tc::resample);
        const AttackPath path = onTheAttacks (syn::shifted (c.clicks, c.modelOffset), attacks, notes);

        const std::string note = c.note;
        ASSERT_EQ (notes.size(), note.empty() ? 1u : 2u) << c.name;
        if (! note.empty())
        {
            // The snap lands on a 32-sample grid, so the measured lag may round to a
            // neighbouring millisecond.
            const std::string head = "the model's beats sat ";
            // Position in the expected note, not the measured one. Both texts are cut at their own
            // " ms " and only the tails are compared, so 19 against 20 passes here while "late"
            // against "early" fails.
            const auto ms = note.find (" ms ");
            EXPECT_EQ (notes[1].rfind (head, 0), 0u) << notes[1];
            EXPECT_EQ (notes[1].substr (notes[1].find (" ms ")), note.substr (ms)) << c.name;
            double lag = 0.0;
            // Parsing stops at the space after the number. If no number stands there, lag stays
            // 0.0 and the check below fails. The lag is written without a sign, so 20 is right for
            // early beats too.
            std::from_chars (notes[1].data() + head.size(), notes[1].data() + notes[1].size(), lag);
            EXPECT_NEAR (lag, 20.0, 1.0) << notes[1];
        }
        EXPECT_EQ (path.pieces, c.pieces) << c.name << ": " << path.text;
        EXPECT_EQ (path.oneLine, c.pieces == 1) << c.name;
        EXPECT_FALSE (path.carried) << c.name;
        ASSERT_EQ (path.beats.size(), c.clicks.size()) << c.name;
        ASSERT_EQ (path.snapped.size(), path.beats.size()) << c.name;
        // A 20 ms offset has to shrink to under 1 ms, so a path that merely reported the lag
        // without moving the beats would fail.
        EXPECT_LT (syn::largestGap (path.beats, c.clicks), 0.001) << c.name;
        EXPECT_EQ (std::count (path.snapped.begin(), path.snapped.end(), true), (long) c.clicks.size()) << c.name;
        if (c.pieces > 0)
        {
            EXPECT_LT (syn::largestGap (path.line, c.clicks), 0.001) << c.name;
        }
        else
        {
            EXPECT_FALSE (path.text.empty()) << c.name;
        }
    }
}

// With 31 beats the 20 ms lag goes unmeasured, and it is too wide for the 15 ms snap. The beats
// must therefore come back exactly as they went in, with no note and no attacks on a line.
TEST (OnTheAttacks, NoLagMeasureUnder32Beats)
{
    const auto clicks = syn::steadyBeats (120, 31, 1.0);
    std::vector<std::string> notes;
    const auto audio = syn::quietClicks (clicks, rate);
    const AttackPath path = onTheAttacks (syn::shifted (clicks, 0.02), Attacks (audio, rate, tc::resample), notes);
    EXPECT_TRUE (notes.empty());
    EXPECT_EQ (path.pieces, 0);
    EXPECT_EQ (path.text, "0 attacks on one line; pieces: 0 clean attacks");
    EXPECT_EQ (path.beats, syn::shifted (clicks, 0.02));
}

TEST (OnTheAttacks, SameInputsSamePath)
{
    const auto clicks = syn::liveDrummer (118, 120, 0.7, 0.008, 0.003, 9);
    const auto audio = syn::quietClicks (clicks, rate);
    std::vector<std::string> a, b;
    // The second call reads what the first left in the attack analysis.
    const Attacks attacks (audio, rate, tc::resample);
    const AttackPath first = onTheAttacks (syn::shifted (clicks, 0.012), attacks, a);
    const AttackPath second = onTheAttacks (syn::shifted (clicks, 0.012), attacks, b);
    // Compared without tolerance: answers kept from the first call must equal freshly computed
    // ones to the last bit, or the result would depend on who asked before.
    EXPECT_EQ (first.beats, second.beats);
    EXPECT_EQ (first.snapped, second.snapped);
    EXPECT_EQ (first.text, second.text);
    EXPECT_EQ (a, b);
}

namespace
{
// 128 beats at 120 BPM on clicks, except a stretch where the beats left the clock.
struct Slipped
{
    // The grid is the truth and is left alone after it is built. The beats are what mendSlips gets
    // to repair, and a flag says whether the beat of the same index has a click under it.
    std::vector<double> grid, beats;
    std::vector<bool> flags;
    std::vector<float> audio;
};

Slipped slipped (int from, int to, bool clicksFollowTheBeats)
{
    Slipped s;
    s.grid = syn::steadyBeats (120, 128, 1.0);
    s.beats = s.grid;
    s.flags.assign (s.grid.size(), true);
    std::vector<double> clicks;
    for (int i = 0; i < (int) s.grid.size(); ++i)
    {
        const bool lost = i >= from && i < to;
        if (lost)
        {
            s.beats[(size_t) i] += 0.1;
            s.flags[(size_t) i] = clicksFollowTheBeats;
        }
        // In a silent stretch no click is written at all, neither at the old place nor the
        // displaced one. For 60 to 70 that leaves 118 clicks for 128 beats, and the line has to be
        // carried from the neighbours.
        if (! lost || clicksFollowTheBeats)
            clicks.push_back (s.beats[(size_t) i]);
    }
    s.audio = syn::quietClicks (clicks, rate, 66.0);
    return s;
}
} // namespace

TEST (MendSlips, CarriesTheLineThroughLostStretches)
{
    struct Case
    {
        const char* name;
        int from, to;
    };
    const Case cases[] = {
        { "middle", 60, 70 },
        { "start", 0, 6 },   // carried back to the first grid position
        { "end", 120, 128 }, // carried on to the last
    };
    for (const auto& c : cases)
    {
        Slipped s = slipped (c.from, c.to, false);
        const auto mends = mendSlips (s.beats, s.flags, Attacks (s.audio, rate, tc::resample));
        ASSERT_EQ (mends.size(), 1u) << c.name;
        EXPECT_EQ (mends[0].from, c.from) << c.name;
        // The end is exclusive, matching the number of times: a mend from 60 to 70 holds ten.
        EXPECT_EQ (mends[0].to, c.to) << c.name;
        ASSERT_EQ (mends[0].times.size(), (size_t) (c.to - c.from)) << c.name;
        ASSERT_EQ (s.beats.size(), s.grid.size()) << c.name;
        EXPECT_LT (syn::largestGap (s.beats, s.grid), 0.001) << c.name;
        // Flags inside the stretch must still be false after the mend. The carried beats are in
        // the right place, but no attack was found there.
        for (int i = 0; i < (int) s.flags.size(); ++i)
            EXPECT_EQ (s.flags[(size_t) i], i < c.from || i >= c.to) << c.name << " " << i;
    }
}

TEST (MendSlips, KeepsBeatsThatHitClearlyMoreAttacks)
{
    // The music itself moved there (a pushed stretch): the old beats sit on its clicks and
    // the line hits none.
    Slipped s = slipped (60, 70, true);
    // Copied first because mendSlips works on the vector itself; an empty result alone would not
    // show that the beats were left untouched.
    const auto before = s.beats;
    EXPECT_TRUE (mendSlips (s.beats, s.flags, Attacks (s.audio, rate, tc::resample)).empty());
    EXPECT_EQ (s.beats, before);
}

TEST (MendSlips, NeedsEnoughBeatsAndMatchingFlags)
{
    Slipped s = slipped (60, 70, false);
    // These 63 beats still include the displaced ones 60, 61 and 62, so there is something to mend
    // and the refusal comes from the count.
    std::vector<double> few (s.beats.begin(), s.beats.begin() + 63);
    std::vector<bool> fewFlags (s.flags.begin(), s.flags.begin() + 63);
    EXPECT_TRUE (mendSlips (few, fewFlags, Attacks (s.audio, rate, tc::resample)).empty());
    EXPECT_EQ (few.size(), 63u);

    // 127 flags for 128 beats: the two lists no longer pair up by index, so nothing may be
    // changed.
    std::vector<bool> shortFlags (s.flags.begin(), s.flags.end() - 1);
    const auto before = s.beats;
    EXPECT_TRUE (mendSlips (s.beats, shortFlags, Attacks (s.audio, rate, tc::resample)).empty());
    EXPECT_EQ (s.beats, before);

    // The lengths match here, but just 31 of the 128 beats are marked as being on attacks, too few
    // to draw a line through.
    std::vector<bool> hardlyAny (s.flags.size(), false);
    std::fill (hardlyAny.begin(), hardlyAny.begin() + 31, true);
    EXPECT_TRUE (mendSlips (s.beats, hardlyAny, Attacks (s.audio, rate, tc::resample)).empty());
}

TEST (OnTheAttacks, CarriesALostStretchOffTheClock)
{
    // A loop whose beats 30..49 were pushed 100 ms (the clicks moved with them), so it is
    // on no clock of one line or two pieces; and beats 80..88 where the kick stops and the
    // model's beats drift off.
    const auto grid = syn::steadyBeats (120, 120, 1.0);
    auto played = grid;
    for (size_t i = 30; i < 50; ++i)
        played[i] += 0.1;
    // Copied after the push, so the model agrees with the music on beats 30..49 and departs from
    // it on 80..88 alone.
    auto model = played;
    std::vector<double> clicks;
    for (size_t i = 0; i < played.size(); ++i)
    {
        // The drift grows from 40 ms at beat 80 to 120 ms at beat 88. With no clicks there,
        // nothing nearby can pull these beats back.
        if (i >= 80 && i < 89)
            model[i] += 0.04 + 0.01 * (double) (i - 80);
        else
            clicks.push_back (played[i]);
    }

    std::vector<std::string> notes;
    const auto audio = syn::quietClicks (clicks, rate, 62.0);
    const AttackPath path = onTheAttacks (model, Attacks (audio, rate, tc::resample), notes);
    EXPECT_TRUE (path.carried);
    EXPECT_EQ (path.pieces, 0);
    EXPECT_FALSE (path.text.empty());
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0], "the line through the attacks carried through 1 stretch(es) where the beat was lost (no kick): 41-45s");
    ASSERT_EQ (path.beats.size(), played.size());
    EXPECT_LT (syn::largestGap (path.beats, played), 0.001); // the pushed beats stay on their clicks
    for (size_t i = 80; i < 89; ++i) // 41.0 to 45.0 s
        EXPECT_FALSE (path.snapped[i]) << i;
}

TEST (GridHits, QuarterPositionsOnAttacks)
{
    const auto beats = syn::steadyBeats (120, 16, 1.0);
    // 480 BPM gives steps of 0.125 s, a quarter of the 0.5 s beat, so all four positions of a beat
    // have a click.
    const auto quarters = syn::steadyBeats (480, 64, 1.0);

    struct Case
    {
        const char* name;
        // Held by value, since some rows are built from temporaries that would be gone before the
        // loop runs.
        std::vector<double> clicks, times;
        int expected;
    };
    // 64 is 16 beats times 4, so the three quarters after the last beat count as well. The single
    // time 1.0 lies right on a click and still scores 0, as one time gives no beat length to
    // divide.
    const Case cases[] = {
        { "clicks on the beats", beats, beats, 16 },
        { "clicks on every quarter", quarters, beats, 64 },
        { "30 ms off", beats, syn::shifted (beats, 0.03), 0 },
        { "one time", beats, { 1.0 }, 0 },
        { "none", beats, {}, 0 },
    };
    for (const auto& c : cases)
    {
        const auto audio = syn::quietClicks (c.clicks, rate, 10.0);
        EXPECT_EQ (gridHits (c.times, Attacks (audio, rate, tc::resample)), c.expected) << c.name;
    }
}
