#include "ui/warp/MarkerCommands.h"

#include "space/Colours.h"
#include "text/Translations.h"
#include "support/Grids.h"
#include "ui/warp/BeatEdit.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using tc::Grid;
namespace commands = tc::commands;
namespace colours = tc::space::colours;

/** Beats 0.5 s apart from 1 s (or at another tempo and start), the 1 at `one`. */
Grid steady (int count, int one = 0, double bpm = 120.0, double first = 1.0)
{
    return tc::test::steadyGrid (bpm, count, first, one);
}

struct MarkerCommands : ::testing::Test
{
    void SetUp() override { tc::setCurrentLanguage (0); }
};

// THE 1 EARLIER at the first beat wraps within the first bar: to index 3 with 4 beats or
// more, to index 1 with only 2.
TEST_F (MarkerCommands, ShiftOne)
{
    struct Case
    {
        int beats, one, direction, expected;
    };
    const Case cases[] = { { 8, 0, -1, 3 }, { 4, 0, -1, 3 }, { 2, 0, -1, 1 }, { 8, 3, 1, 0 }, { 8, 1, 1, 2 } };
    for (const auto& c : cases)
    {
        auto g = steady (c.beats, c.one);
        g.oneShare = 0.4;
        const auto d = commands::shiftOne (g, c.direction);
        ASSERT_TRUE (d.has_value());
        EXPECT_EQ (d->after.one, c.expected) << c.beats << " beats, from " << c.one;
        EXPECT_EQ (d->after.oneShare, 1.0);
        EXPECT_EQ (d->status.colour, colours::green);
    }
    const auto d = commands::shiftOne (steady (8, 0), 1);
    EXPECT_EQ (d->status.text, "The 1 moved a beat later: the first 1 at 1.50 s. Press PLAY and listen to the high click.");

    auto withOnes = steady (16, 0);
    withOnes.setOnes = { 1, 9 }; // 1 is no longer after the new 1 and goes
    const auto e = commands::shiftOne (withOnes, 1);
    EXPECT_EQ (e->after.setOnes, std::vector<int> { 9 });
    EXPECT_EQ (e->status.text, "The 1 moved a beat later up to 0:05.5; from there your own 1 counts. Press PLAY to hear it.");

    auto speech = steady (8, 0);
    speech.kind = Grid::speech;
    EXPECT_FALSE (commands::shiftOne (speech, 1));
    EXPECT_FALSE (commands::shiftOne (steady (1), 1));
    EXPECT_FALSE (commands::shiftOne (steady (8), 0));
}

// Put back brings moved neighbours closer than a quarter of their analysed interval with
// it; one further away stays moved.
TEST_F (MarkerCommands, PutBack)
{
    auto g = steady (10); // analysed 1.0, 1.5, ... 5.5
    tc::beatedit::move (g, 5, 3.7);  // analysed 3.5
    tc::beatedit::move (g, 6, 3.85); // analysed 4.0
    tc::beatedit::move (g, 4, 3.2);  // analysed 3.0
    tc::beatedit::settle (g);
    ASSERT_EQ (g.movedCount(), 3);

    // Beat 5 back at 3.5 leaves 0.35 s to beat 6 and 0.3 s to beat 4, more than a quarter
    // of 0.5 s: both stay moved.
    auto d = commands::putBack (g, 5);
    ASSERT_TRUE (d);
    EXPECT_EQ (d->after.beats[5], 3.5);
    EXPECT_EQ (d->after.beats[6], 3.85);
    EXPECT_EQ (d->after.beats[4], 3.2);
    EXPECT_EQ (d->status.text, "Bar 2, beat 2: back where Tactora put it.");

    // Beat 6 at 3.6 would sit only 0.1 s after it: it comes back too, and the chain stops
    // at beat 7, which was never moved.
    auto squeezed = g;
    squeezed.beats[5] = 3.3;
    squeezed.beats[6] = 3.6;
    d = commands::putBack (squeezed, 5);
    ASSERT_TRUE (d);
    EXPECT_EQ (d->after.beats[5], 3.5);
    EXPECT_EQ (d->after.beats[6], 4.0);
    EXPECT_EQ (d->after.beats[4], 3.2);
    EXPECT_EQ (d->status.text, "Bar 2, beat 2: back where Tactora put it, with the moved markers that were in its way.");
    EXPECT_EQ (d->status.colour, colours::green);

    d = commands::putBack (g, -1);
    ASSERT_TRUE (d);
    EXPECT_EQ (d->after.beats, steady (10).beats);
    EXPECT_TRUE (d->after.analysedBeats.empty()); // settled: nothing moved any more
    EXPECT_EQ (d->status.text, "Every marker is back where Tactora put it. Ctrl+Z undoes it.");

    EXPECT_FALSE (commands::putBack (g, 2));           // not moved: nothing, no status
    EXPECT_FALSE (commands::putBack (steady (10), -1)); // no snapshot
    EXPECT_FALSE (commands::putBack (g, 10));
    EXPECT_FALSE (commands::putBack (g, -2));
}

// THE 1 IS HERE FROM NOW ON 4, 5 and 6 beats after the 1 in 4/4, and before the 1.
TEST_F (MarkerCommands, SetOneHere)
{
    const auto g = steady (24, 1);
    struct Case
    {
        int index;
        const char* status;
        std::vector<int> ones;
    };
    const Case cases[] = {
        { 5, "The 1 stays here from 0:03.5 on, also when you move the 1 with the arrows. Ctrl+Z undoes it.", { 5 } },
        { 6, "The 1 is here from 0:04.0 on: bar 1 has 5 beats. Press PLAY to hear it. Ctrl+Z undoes it.", { 6 } },
        { 7, "The 1 is here from 0:04.5 on: bar 2 has 2 beats. Press PLAY to hear it. Ctrl+Z undoes it.", { 7 } },
    };
    for (const auto& c : cases)
    {
        const auto d = commands::setOneHere (g, c.index);
        ASSERT_TRUE (d);
        EXPECT_EQ (d->after.setOnes, c.ones);
        EXPECT_EQ (d->status.text, c.status);
        EXPECT_EQ (d->status.colour, colours::green);
    }

    // One beat after a set 1: a bar of 1 beat.
    auto set = g;
    set.setOnes = { 5 };
    auto d = commands::setOneHere (set, 6);
    ASSERT_TRUE (d);
    EXPECT_EQ (d->status.text, "The 1 is here from 0:04.0 on: bar 2 has 1 beat. Press PLAY to hear it. Ctrl+Z undoes it.");

    d = commands::setOneHere (g, 0); // before the 1: the first 1 moves there
    ASSERT_TRUE (d);
    EXPECT_EQ (d->after.one, 0);
    EXPECT_TRUE (d->after.setOnes.empty());
    EXPECT_EQ (d->status.text, "The first 1 is here now, at 1.00 s. Press PLAY and listen to the high click. Ctrl+Z undoes it.");

    EXPECT_FALSE (commands::setOneHere (g, 1));  // the 1 itself
    EXPECT_FALSE (commands::setOneHere (set, 5)); // already set
    EXPECT_FALSE (commands::setOneHere (g, 24));
    EXPECT_FALSE (commands::setOneHere (g, -1));
    auto speech = g;
    speech.kind = Grid::speech;
    EXPECT_FALSE (commands::setOneHere (speech, 5));
}

TEST_F (MarkerCommands, TakeOneOut)
{
    auto g = steady (24, 1);
    g.setOnes = { 6, 11 };
    auto d = commands::takeOneOut (g, 11);
    ASSERT_TRUE (d);
    EXPECT_EQ (d->after.setOnes, std::vector<int> { 6 });
    EXPECT_EQ (d->status.text, "The 1 at 0:06.5 is out: the bars count on as before. Ctrl+Z undoes it.");
    d = commands::takeOneOut (g, -1);
    ASSERT_TRUE (d);
    EXPECT_TRUE (d->after.setOnes.empty());
    EXPECT_EQ (d->status.text, "Every 1 you set is out: the bars count from the first 1 again. Ctrl+Z undoes it.");
    EXPECT_FALSE (commands::takeOneOut (g, 7));
    EXPECT_FALSE (commands::takeOneOut (steady (24), -1));
}

// 4/4 <-> 3/4: the kept vote when it fits, else a new vote that measures but never
// chooses; back again restores the old 1 and shares exactly.
TEST_F (MarkerCommands, ToggleMeter)
{
    // Downbeats every third beat from index 0: a clear 3/4 vote for position 0.
    auto g = steady (48, 0);
    std::vector<float> downbeats ((size_t) (50 * 26), -6.0f);
    for (size_t i = 0; i < g.beats.size(); i += 3)
        downbeats[(size_t) std::lround (g.beats[i] * 50.0)] = 6.0f;

    {
        auto kept = g;
        kept.otherOne = 2;
        kept.otherShare = 0.8;
        kept.otherRatio = 3.0;
        kept.oneShare = 0.9;
        kept.oneRatio = 4.0;
        const auto expectMeter = [] (const std::optional<commands::Decision>& d, int meter, int one, double share,
                                     double ratio, const char* status) {
            ASSERT_TRUE (d);
            EXPECT_EQ (d->after.beatsPerBar, meter);
            EXPECT_EQ (d->after.one, one);
            EXPECT_EQ (d->after.oneShare, share);
            EXPECT_EQ (d->after.oneRatio, ratio);
            EXPECT_EQ (d->status.text, status);
        };
        const auto to3 = commands::toggleMeter (kept, downbeats);
        expectMeter (to3, 3, 2, 0.8, 3.0,
                     "Bars of 3 (3/4): the first 1 at 2.00 s. Press PLAY and listen to the high click. Ctrl+Z undoes it.");
        const auto back = commands::toggleMeter (to3->after, downbeats);
        expectMeter (back, 4, 0, 0.9, 4.0,
                     "Bars of 4 (4/4): the first 1 at 1.00 s. Press PLAY and listen to the high click. Ctrl+Z undoes it.");
        EXPECT_EQ (back->after.otherOne, 2);
        EXPECT_EQ (back->after.otherShare, 0.8);
    }
    {
        // The 1 at index 3 and otherOne 3, no 3/4 position: the 1 becomes 3 mod 3 = 0, with
        // the shares of a new vote, which agrees on 0.
        auto moved = g;
        moved.one = 3;
        moved.otherOne = 3;
        moved.otherShare = 0.8;
        moved.oneShare = 0.55;
        const auto d = commands::toggleMeter (moved, downbeats);
        ASSERT_TRUE (d);
        EXPECT_EQ (d->after.one, 0);
        EXPECT_GT (d->after.oneShare, 0.9);
        EXPECT_EQ (d->after.otherOne, 3);
        EXPECT_EQ (d->after.otherShare, 0.55);

        // A vote that chooses another position than the 1 kept gives full confidence.
        auto other = g;
        other.one = 1;
        other.otherOne = -1;
        const auto e = commands::toggleMeter (other, downbeats);
        EXPECT_EQ (e->after.one, 1);
        EXPECT_EQ (e->after.oneShare, 1.0);
        EXPECT_EQ (e->after.oneRatio, 9.9);

        // Without the model's downbeats the shares stay as they were.
        const auto f = commands::toggleMeter (moved, {});
        EXPECT_EQ (f->after.oneShare, 0.55);
    }

    auto speech = g;
    speech.kind = Grid::speech;
    EXPECT_FALSE (commands::toggleMeter (speech, downbeats));
}

// A drop snaps onto a clear hit unless placed freely; within 1.5 ms of the analysed beat
// the hit counts as the analysed beat.
TEST_F (MarkerCommands, DropMarker)
{
    const auto analysed = steady (16, 0);
    const double t8 = analysed.beats[8]; // 5.0 s, bar 3 beat 1
    struct Case
    {
        const char* what;
        double droppedAt;
        bool freely;
        commands::Snap snap;
        double endsAt;
        const char* status;
        juce::Colour colour;
    };
    const Case cases[] = {
        { "1.2 ms away onto a hit 1.0 ms from the analysed beat", t8 + 0.0012, false, { true, true, t8 + 0.001 }, t8,
          "Bar 3, beat 1: back where Tactora put it.", colours::green },
        { "onto a hit", t8 + 0.02, false, { true, true, t8 + 0.008 }, t8 + 0.008,
          "Bar 3, beat 1: onto the nearest hit, +8.0 ms from Tactora's beat. Ctrl+Z undoes it.", colours::green },
        { "no clear hit", t8 - 0.02, false, { false, true, 0.0 }, t8 - 0.02,
          "Bar 3, beat 1: -20.0 ms from Tactora's beat, no clear hit to snap to. Ctrl+Z undoes it.", colours::gold },
        { "unreadable", t8 + 0.03, false, { false, false, 0.0 }, t8 + 0.03, "Can't read /music/track.wav", colours::alert },
        { "held Alt on a clear hit", t8 + 0.03, true, { true, true, t8 + 0.001 }, t8 + 0.03,
          "Bar 3, beat 1: moved by hand, +30.0 ms from where Tactora had it. Ctrl+Z undoes it.", colours::green },
        { "the bounds keep it off the hit", t8 + 0.1, false, { true, true, t8 + 0.4 }, t8 + 0.375,
          "Bar 3, beat 1: moved by hand, +375.0 ms from where Tactora had it. Ctrl+Z undoes it.", colours::green },
    };
    for (const auto& c : cases)
    {
        auto g = analysed;
        tc::beatedit::move (g, 8, c.droppedAt);
        int asked = 0;
        const auto d = commands::dropMarker (
            g, 8, c.freely,
            [&] (double) {
                ++asked;
                return c.snap;
            },
            "/music/track.wav");
        EXPECT_NEAR (d.after.beats[8], c.endsAt, 1e-12) << c.what;
        EXPECT_EQ (d.status.text, c.status) << c.what;
        EXPECT_EQ (d.status.colour, c.colour) << c.what;
        EXPECT_EQ (asked, c.freely ? 0 : 1) << c.what;
    }

    // Dropped where it started: not moved, nothing to snap, back where it was.
    auto g = analysed;
    tc::beatedit::move (g, 8, t8);
    const auto d = commands::dropMarker (g, 8, false, nullptr, {});
    EXPECT_TRUE (d.after.analysedBeats.empty());
    EXPECT_EQ (d.status.text, "Bar 3, beat 1: back where Tactora put it.");
}

// With markers every bar, the beats between them sit off Live's grid by the slack: 25 ms
// in orange, 12.5 ms gives 12 in green, 0.3 ms counts as on the grid.
TEST_F (MarkerCommands, SpacingStatus)
{
    const auto offBy = [] (double slack) {
        auto g = steady (33, 0, 60.0, 0.0); // beats on whole seconds
        for (size_t i = 0; i < g.beats.size(); ++i)
            if (i % 4 != 0)
                g.beats[i] += slack;
        return g;
    };
    const struct
    {
        double slack;
        tc::MarkerSpacing spacing;
        const char* text;
        juce::Colour colour;
    } cases[] = {
        { 0.025, tc::MarkerSpacing::everyBar, "Every bar: 9 warp markers. In between, most beats sit within 25 ms of Live's grid.",
          colours::orange },
        { 0.0125, tc::MarkerSpacing::everyBar, "Every bar: 9 warp markers. In between, most beats sit within 12 ms of Live's grid.",
          colours::green },
        { 0.0003, tc::MarkerSpacing::everyBar, "Every bar: 9 warp markers, every beat in between still on Live's grid.",
          colours::green },
        { 0.0003, tc::MarkerSpacing::every8Bars,
          "Every 8 bars: 2 warp markers, every beat in between still on Live's grid.", colours::green },
        { 0.025, tc::MarkerSpacing::everyBeat, "Every beat: 33 warp markers, every beat on Live's grid.", colours::green },
    };
    for (const auto& c : cases)
    {
        const auto status = commands::spacingStatus (offBy (c.slack), c.spacing, 40.0);
        ASSERT_TRUE (status);
        EXPECT_EQ (status->text, c.text);
        EXPECT_EQ (status->colour, c.colour);
    }
    auto speech = offBy (0.0);
    speech.kind = Grid::speech;
    EXPECT_FALSE (commands::spacingStatus (speech, tc::MarkerSpacing::everyBar, 40.0));
}

// NEXT goes to the first spot after now (50 ms on, so twice in a row moves on), wraps to
// the first, and shows the spot's first bar and at least 4 bars.
TEST_F (MarkerCommands, NextCheck)
{
    auto g = steady (120, 2);     // the 1 at 2.0 s, bars of 2 s
    g.checks = { { 10.3, 11.0, 2, false }, { 30.0, 46.2, 9, true } };
    struct Case
    {
        double now;
        int index;
        double seek;
    };
    const Case cases[] = { { 0.05, 0, 10.3 }, { 10.35, 1, 30.0 }, { 29.95, 1, 30.0 }, { 30.05, 0, 10.3 }, { 100.0, 0, 10.3 } };
    for (const auto& c : cases)
    {
        const auto spot = commands::nextCheck (g, g, c.now);
        ASSERT_TRUE (spot);
        EXPECT_EQ (spot->index, c.index) << c.now;
        EXPECT_EQ (spot->seekTo, c.seek) << c.now;
        EXPECT_EQ (spot->status.colour, colours::orange);
    }
    const auto first = commands::nextCheck (g, g, 0.05);
    EXPECT_EQ (first->status.text, "Spot 1 of 2 at 0:10.3: press PLAY and listen with the METRONOME on.");
    ASSERT_TRUE (first->range);
    EXPECT_DOUBLE_EQ (first->range->first, 10.0);  // its bar, from 10 s
    EXPECT_DOUBLE_EQ (first->range->second, 18.0); // 4 bars
    const auto second = commands::nextCheck (g, g, 20.0);
    EXPECT_DOUBLE_EQ (second->range->first, 30.0);
    EXPECT_DOUBLE_EQ (second->range->second, 48.0); // the whole spot, to its bar's end

    EXPECT_FALSE (commands::nextCheck (steady (10), steady (10), 0.0));
    Grid none; // a shown grid without beats: the whole track
    const auto whole = commands::nextCheck (g, none, 0.0);
    ASSERT_TRUE (whole);
    EXPECT_FALSE (whole->range);
}

TEST_F (MarkerCommands, UndoTextsAndMenu)
{
    EXPECT_EQ (commands::undoStatus (false, true).text, "Undone. Shift+Ctrl+Z brings it back.");
    EXPECT_EQ (commands::undoStatus (true, true).text, "Redone. Ctrl+Z undoes it again.");
    EXPECT_EQ (commands::undoStatus (false, false).text, "Nothing to undo.");
    EXPECT_EQ (commands::undoStatus (true, false).colour, colours::dim);

    auto g = steady (16, 1);
    g.setOnes = { 7 };
    tc::beatedit::move (g, 3, 2.1);
    const auto moved = commands::markerMenu (g, 3);
    ASSERT_TRUE (moved);
    EXPECT_EQ (moved->heading, "BAR 1, BEAT 3");
    EXPECT_TRUE (moved->putBackEnabled);
    EXPECT_EQ (moved->movedCount, 1);
    EXPECT_FALSE (moved->takeThisOneOut);
    EXPECT_TRUE (moved->oneItemEnabled);
    EXPECT_EQ (moved->setOnes, 1);
    const auto set = commands::markerMenu (g, 7);
    EXPECT_TRUE (set->takeThisOneOut);
    EXPECT_FALSE (set->putBackEnabled);
    EXPECT_FALSE (commands::markerMenu (g, 1)->oneItemEnabled); // the 1 itself
    EXPECT_FALSE (commands::markerMenu (g, 16));
}

} // namespace
