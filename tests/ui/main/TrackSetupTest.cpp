/*
 * Checks the decisions made when a track is set up: which stretch of time is shown first, what the
 * status line says and in which colour, which launch keys are on, and how a failed open is worded.
 * Each test feeds plain values to a free function and compares the result, so no window is needed.
 * The language is shared state that outlasts a test, so tests that compare wording set it first.
 */
#include "ui/main/TrackSetup.h"

#include "space/Colours.h"
#include "text/Translations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
namespace colours = tc::space::colours;

// Each beat is computed from its index rather than by adding up intervals, so rounding doesn't
// build up along the list. Fields other than beats and tempo keep their defaults.
tc::Grid steadyGrid (double bpm, int count, double first = 0.5)
{
    tc::Grid g;
    for (int i = 0; i < count; ++i)
        g.beats.push_back (first + i * 60.0 / bpm);
    g.tempo = bpm;
    return g;
}

TEST (TrackSetup, FirstViewFromABarBeforeTheOne)
{
    auto g = steadyGrid (120.0, 40, 0.25);
    g.one = 3;
    const auto range = tc::firstView (g);
    ASSERT_TRUE (range.has_value());
    // Beat index 3 lies at 0.25 + 3 * 0.5 = 1.75 s. A bar of four beats lasts 2 s at 120 BPM, so
    // the view runs from -0.25 to 15.75 s, and a start below zero is allowed.
    EXPECT_DOUBLE_EQ (range->first, 1.75 - 2.0);
    EXPECT_DOUBLE_EQ (range->second, 1.75 + 14.0);

    g.one = -2; // before the list: extrapolated with the first interval
    EXPECT_DOUBLE_EQ (tc::firstView (g)->first, -0.75 - 2.0);
    // A single beat has no interval to measure, so there is no view even though the tempo is set.
    EXPECT_FALSE (tc::firstView (steadyGrid (120.0, 1)).has_value());
    auto noTempo = steadyGrid (120.0, 8);
    noTempo.tempo = 0.0;
    EXPECT_FALSE (tc::firstView (noTempo).has_value());
}

TEST (TrackSetup, AnalysisStatus)
{
    tc::setCurrentLanguage (0);
    // Each grid copies the one before and adds one trait, so the cases also fix the precedence:
    // loose timing outranks spots to check, and speech outranks both.
    auto full = steadyGrid (120.0, 32, 0.5);
    full.one = 1;
    auto oneSpot = full;
    oneSpot.checks.push_back ({ 4.0, 6.0, 3, false });
    auto twoSpots = oneSpot;
    twoSpots.checks.push_back ({ 8.0, 9.0, 2, false });
    auto loose = twoSpots;
    loose.loose = true;
    auto speech = loose;
    speech.kind = tc::Grid::speech;

    struct Case
    {
        // A reference, so the grids above must outlive the table.
        const tc::Grid& grid;
        const char* text;
        juce::Colour colour;
    };
    const Case cases[] = {
        { full, "Warped: 120.00 BPM, the 1 at 1.00 s.", colours::green },
        { oneSpot, "Warped: 120.00 BPM. Tactora is less sure of 1 spot: listen there first (CHECK > NEXT).", colours::gold },
        { twoSpots, "Warped: 120.00 BPM. Tactora is less sure of 2 spots: listen there first (CHECK > NEXT).", colours::gold },
        { loose, "Warped at 120.00 BPM, but the timing is loose: some parts drift off the beat. Check them in Live.",
          colours::gold },
        { speech, "A speech: no steady beat. Zovo off, first word on the 1.", colours::gold },
    };
    for (const auto& c : cases)
    {
        const auto status = tc::analysisStatus (c.grid);
        EXPECT_EQ (status.text, c.text);
        EXPECT_EQ (status.colour, c.colour) << c.text;
    }

    tc::setCurrentLanguage (1);
    EXPECT_NE (tc::analysisStatus (twoSpots).text, cases[2].text);
    EXPECT_TRUE (tc::analysisStatus (twoSpots).text.contains ("120.00"));
    tc::setCurrentLanguage (0);
}

// The launch keys need a track; a running save or export holds its own key.
TEST (TrackSetup, LaunchKeys)
{
    const struct
    {
        bool open, saving, exporting;
        tc::LaunchKeys keys;
    } cases[] = {
        { false, false, false, { false, false, false } }, { false, true, true, { false, false, false } },
        { true, false, false, { true, true, true } },     { true, true, false, { true, false, true } },
        { true, false, true, { true, true, false } },
    };
    // With a track open, saving turns off the second key and exporting the third.
    for (const auto& c : cases)
        EXPECT_EQ (tc::launchKeys (c.open, c.saving, c.exporting), c.keys) << c.open << c.saving << c.exporting;
}

// A file that didn't open is named, and so is the track that stays, as far as the line
// has room.
TEST (TrackSetup, OpenFailure)
{
    tc::setCurrentLanguage (0);
    const juce::String error = "Tactora can't read this file.";
    const struct
    {
        const char* stays;
        int room; // characters that fit
        const char* text;
    } cases[] = {
        { "a.wav", 200, "b.mp3 didn't open: Tactora can't read this file. a.wav stays open." },
        { "a.wav", 60, "b.mp3 didn't open: Tactora can't read this file." },
        { "", 200, "b.mp3 didn't open: Tactora can't read this file." },
        { "a.wav", 20, "Tactora can't read this file." },
    };
    for (const auto& c : cases)
    {
        const auto s = tc::openFailure ("b.mp3", error, c.stays, [&] (const juce::String& t) { return t.length() <= c.room; });
        EXPECT_EQ (s.text, c.text) << c.room;
        EXPECT_EQ (s.colour, colours::alert);
    }
}

} // namespace
