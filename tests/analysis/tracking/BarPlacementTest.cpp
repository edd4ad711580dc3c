/*
 * Checks the steps that decide where the bar begins and how the start of a track is laid out, with
 * audio and grids whose right answer is known. pastedHead shifts a displaced opening,
 * sectionScores finds arrangement changes, and halfBarMove uses such changes to move the 1.
 * firstBeatRule is told whether the arrangement has already decided, and headCarryBack adds beats
 * before the first one. These steps edit the grid or beats in place, so the tests check refusals
 * by looking for unchanged values and missing notes.
 */
#include "analysis/tracking/FullTrack.h"
#include "analysis/tracking/BarPlacement.h"

#include "analysis/audio/Resampler.h"
#include "analysis/tracking/Attacks.h"

#include "support/Synthetic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace tc;
namespace syn = tc::synthetic;

constexpr double rate = 22050.0;

TEST (PastedHead, ShiftsAHeadPasted20MillisecondsLate)
{
    struct Case
    {
        const char* name;
        int beats;
        double headOffset;
        int pieces;
    };
    // The second and third rows each change one condition of the first: one beat fewer, or half
    // the offset. Either is enough for a refusal.
    const Case cases[] = {
        { "20 ms late", 256, 0.020, 1 },
        { "255 beats", 255, 0.020, 0 },
        { "10 ms is too little", 256, 0.010, 0 },
    };
    for (const auto& c : cases)
    {
        const auto grid = syn::steadyBeats (120.0, c.beats, 0.5);
        auto attacks = grid;
        // Only the first 30 attacks are displaced and the beats stay on the plain grid, so audio
        // and beats disagree in the first 15 s alone.
        for (int i = 0; i < 30; ++i)
            attacks[(size_t) i] += c.headOffset;
        syn::ClickOptions options;
        options.sampleRate = rate;
        const auto audio = syn::clicks (attacks, options);

        auto beats = grid;
        std::vector<std::string> notes;
        // Starts at -1 so that the 0 expected after a refusal shows that pastedHead wrote it.
        int count = -1;
        EXPECT_EQ (pastedHead (beats, detail::Attacks (audio, rate, tc::resample), &notes, &count), c.pieces) << c.name;
        if (c.pieces == 0)
        {
            EXPECT_EQ (beats, grid) << c.name;
            EXPECT_EQ (count, 0) << c.name;
            EXPECT_TRUE (notes.empty()) << c.name;
            continue;
        }
        EXPECT_EQ (count, 30);
        for (int i = 0; i < 30; ++i)
            EXPECT_NEAR (beats[(size_t) i] - grid[(size_t) i], 0.020, 0.002) << "beat " << i;
        // Exact equality: beats after the head must not be touched, not even by rounding.
        for (size_t i = 30; i < beats.size(); ++i)
            EXPECT_EQ (beats[i], grid[i]);
        ASSERT_EQ (notes.size(), 1u);
        EXPECT_EQ (notes[0], "pasted in at the start: the first 30 beats sit on their own (+20 ms)");
    }
}

TEST (SectionScores, FindsArrangementChangesAndNothingInTooShortAudio)
{
    // Sections of 16 beats alternate a low hum and hiss; they change on beats 2, 18, 34, ...
    const auto beats = syn::steadyBeats (120.0, 200, 0.0);
    std::vector<float> audio ((size_t) (100.5 * rate));
    syn::Random random (5);
    for (size_t i = 0; i < audio.size(); ++i)
    {
        const double t = (double) i / rate;
        // Beat 2 is at 1.0 s, where section 0 begins. Before that the quotient is negative and
        // floor gives -1, whose remainder is not 0, so hiss plays. A plain cast would give 0 there
        // and the change on beat 2 would vanish.
        const int section = (int) std::floor ((t / 0.5 - 2.0) / 16.0);
        audio[i] = (section % 2 == 0) ? (float) (0.3 * std::sin (2.0 * M_PI * 80.0 * t))
                                      : (float) (0.1 * random.gaussian());
    }

    const auto changes = sectionScores (beats, audio, rate);
    // The eleven changes inside the scored range, then the edge of the one at beat 194
    // (past the last scored beat, 190): all on bar position 2.
    ASSERT_EQ (changes.size(), 12u);
    for (size_t i = 0; i < 11; ++i)
        EXPECT_EQ (changes[i] % 16, 2) << changes[i];
    // 190 leaves 2 when divided by 4, the same bar position as the others, which is how the note
    // below reaches 12 of 12.
    EXPECT_EQ (changes[11], 190);

    Grid grid;
    grid.beats = beats;
    EXPECT_TRUE (detail::halfBarMove (grid, audio, rate));
    EXPECT_EQ (grid.one, 2);
    EXPECT_DOUBLE_EQ (grid.oneShare, 1.0);
    ASSERT_EQ (grid.notes.size(), 1u);
    EXPECT_EQ (grid.notes[0], "the 1 moved half a bar: 12 of the 12 biggest arrangement changes fall there, 0 on the model's 1");

    const std::vector<float> tooShort (2047, 0.5f);
    EXPECT_TRUE (sectionScores (beats, tooShort, rate).empty());
}

TEST (HalfBarMove, MovesOnlyWithEnoughChangesHalfABarAway)
{
    struct Case
    {
        const char* name;
        std::vector<int> changes;
        int one;
        // True means the changes settled the question, not that the 1 moved: the third row
        // confirms position 0 and is true as well.
        bool decided;
        int beatsPerBar = 4;
    };
    // What counts is the remainder by beats per bar. In the first row 2, 18, 34, 50, 66 and 82 all
    // leave 2, against 0 and 96 on the 1. The second row has one fewer on position 2 and stays
    // undecided. A bar of 3 has no half in whole beats.
    const Case cases[] = {
        { "six half a bar away, two on the 1", { 2, 18, 34, 50, 66, 82, 0, 96, 5, 23, 39, 55 }, 2, true },
        { "five are not enough", { 2, 18, 34, 50, 66, 0, 96, 5, 23, 39, 55, 71 }, 0, false },
        { "changes confirm the 1", { 0, 16, 32, 48, 64, 80, 2, 5 }, 0, true },
        { "bars of 3", { 2, 18, 34, 50, 66, 82 }, 0, false, 3 },
    };
    for (const auto& c : cases)
    {
        Grid grid;
        grid.beatsPerBar = c.beatsPerBar;
        grid.oneShare = 0.5;
        EXPECT_EQ (detail::halfBarMoveFrom (grid, c.changes), c.decided) << c.name;
        EXPECT_EQ (grid.one, c.one) << c.name;
    }
}

TEST (FirstBeatRule, PutsTheOneOnAFirstBeatAtTheFileStart)
{
    struct Case
    {
        const char* name;
        double firstBeat;
        int one;
        double share;
        bool decided;
        int expectedOne;
        double expectedShare;
        bool note;
    };
    // The rule gives way to a sure vote, to an arrangement decision and to a first beat well after
    // the file start. In the fourth row the share rises to 0.75, but nothing moved, so no note is
    // written.
    const Case cases[] = {
        { "vote unsure of beat 3", 0.03, 2, 0.6, false, 0, 0.75, true },
        { "vote sure", 0.03, 2, 0.85, false, 2, 0.85, false },
        { "arrangement decided", 0.03, 2, 0.6, true, 2, 0.6, false },
        { "already on the first beat", 0.03, 0, 0.5, false, 0, 0.75, false },
        { "file starts before the beat", 0.2, 2, 0.6, false, 2, 0.6, false },
    };
    for (const auto& c : cases)
    {
        Grid grid;
        grid.beats = syn::steadyBeats (120.0, 16, c.firstBeat);
        grid.one = c.one;
        grid.oneShare = c.share;
        detail::firstBeatRule (grid, c.decided);
        EXPECT_EQ (grid.one, c.expectedOne) << c.name;
        EXPECT_DOUBLE_EQ (grid.oneShare, c.expectedShare) << c.name;
        EXPECT_EQ (grid.notes.size(), c.note ? 1u : 0u) << c.name;
        if (c.note)
        {
            // The position is zero-based in the grid and one-based in the note: one = 2 is
            // reported as beat 3.
            EXPECT_EQ (grid.notes[0], "the 1 on the first beat (the file starts on it; the model 60% for beat 3)");
        }
    }
}

TEST (HeadCarryBack, AddsBeatsBackToWhereTheMusicStarts)
{
    struct Case
    {
        const char* name;
        double musicFrom; // negative: silence throughout
        int one;
        std::vector<double> expectedHead;
        int expectedOne;
    };
    // Music from 0.25 s leaves room for a beat at 0.5 but not at 0.0. Beats added in front shift
    // the index of the 1, so it goes from 0 to 1, or to 2 with two added, and stays at 1.0 s. In
    // the second row 3 + 1 would wrap to 0 and put the 1 on the new beat, so nothing is added.
    const Case cases[] = {
        { "music 1.5 beats early", 0.25, 0, { 0.5 }, 1 },
        { "a new 1 far from the music start is refused", 0.25, 3, {}, 3 },
        { "silence: back to whole periods after the file start", -1.0, 0, { 0.0, 0.5 }, 2 },
    };
    for (const auto& c : cases)
    {
        std::vector<float> audio ((size_t) (20.0 * rate), 0.0f);
        if (c.musicFrom >= 0.0)
        {
            syn::ClickOptions options;
            options.sampleRate = rate;
            options.seconds = 20.0;
            audio = syn::clicks ({ c.musicFrom }, options);
        }

        Grid grid;
        grid.beats = syn::steadyBeats (120.0, 16, 1.0);
        grid.one = c.one;
        detail::headCarryBack (grid, audio, rate);
        EXPECT_EQ (grid.one, c.expectedOne) << c.name;
        EXPECT_EQ (grid.headBeats, (int) c.expectedHead.size()) << c.name;
        // Must hold before the loop below indexes the beats, and it also shows that a refusal
        // leaves the original 16.
        ASSERT_EQ (grid.beats.size(), 16 + c.expectedHead.size()) << c.name;
        for (size_t i = 0; i < c.expectedHead.size(); ++i)
            EXPECT_NEAR (grid.beats[i], c.expectedHead[i], 1e-12) << c.name;
    }
}

} // namespace
