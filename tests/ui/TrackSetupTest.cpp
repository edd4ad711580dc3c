/*
 * Checks what the player derives from an analysis when a track is loaded: click level and ducking
 * from loudness, the beat grid to play, the first visible time range, and the status text with its
 * colour. The tests build small grids with steadyGrid, change the fields that matter and compare
 * against values worked out by hand. Status texts depend on the current language, which is global
 * state, so that test sets it first and puts it back at the end.
 */
#include "ui/TrackSetup.h"

#include "app/space/Colours.h"
#include "app/text/Translations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
namespace colours = tc::space::colours;

// Beat i falls at first + i * 60 / bpm seconds: at 120 BPM from 0.5 that is 0.5, 1.0, 1.5 and so
// on.
tc::Grid steadyGrid (double bpm, int count, double first = 0.5)
{
    tc::Grid g;
    for (int i = 0; i < count; ++i)
        g.beats.push_back (first + i * 60.0 / bpm);
    g.tempo = bpm;
    return g;
}

TEST (TrackSetup, ClickGainAndDuckFromLoudness)
{
    struct Case
    {
        float loudness, gainDb, duck;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Gain and duck stay at 3 dB and 0 up to a loudness of -16, and at 6 dB and 3 from -10
    // upwards. Halfway, at -13, both are halfway too: 4.5 and 1.5. A loudness that isn't finite
    // takes the quiet end, even +inf, which a plain clamp would send to the loud one.
    const Case cases[] = {
        { -100.0f, 3.0f, 0.0f }, { -16.0f, 3.0f, 0.0f }, { -13.0f, 4.5f, 1.5f },
        { -10.0f, 6.0f, 3.0f },  { 0.0f, 6.0f, 3.0f },   { nan, 3.0f, 0.0f },
        { inf, 3.0f, 0.0f },     { -inf, 3.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto levels = tc::clickLevels (c.loudness);
        EXPECT_NEAR (20.0f * std::log10 (levels.clickGain), c.gainDb, 1e-4f) << c.loudness;
        EXPECT_NEAR (levels.duck, c.duck, 1e-6f) << c.loudness;
    }
    // The same 4.5 dB as a linear factor: 10^(4.5 / 20) is about 1.679.
    EXPECT_NEAR (tc::clickLevels (-13.0f).clickGain, 1.679f, 5e-4f);
}

// Speech gets a steady 124 BPM grid whose 1 falls on the first word; others keep theirs.
TEST (TrackSetup, SpeechGridAt124)
{
    // One beat at 124 BPM, about 0.484 s.
    const double p = 60.0 / 124.0;
    struct Case
    {
        double firstWord, duration;
        int beatsPerBar;
        double first;
        int one;
        size_t count;
    };
    // The grid is carried back from the first word in whole beats to the earliest one not before
    // 0. For 1.0 s that is two beats back, at about 0.032 s, so the 1 has index 2; four beats back
    // in a bar of 4 wraps to index 0. Beats then run up to the duration: from 0.365 s to 10 s
    // there is room for 20.
    const Case cases[] = {
        { 2.3, 10.0, 4, std::fmod (2.3, p), 0, 20 }, // 2.3 = D + 4p: the first word is beat 4, a 1
        { 0.2, 3.0, 4, 0.2, 0, 6 },
        { 1.0, 3.0, 3, 1.0 - 2 * p, 2, 7 },          // beatsPerBar is kept
        { 0.9, 0.0, 4, 0.9 - p, 1, 0 },              // a track of no length has no beats
    };
    for (const auto& c : cases)
    {
        tc::Grid speech = steadyGrid (91.0, 12);
        speech.kind = tc::Grid::speech;
        speech.firstWord = c.firstWord;
        speech.beatsPerBar = c.beatsPerBar;
        // Tempo 91, twelve beats and a 1 at index 5 match none of the expected results, so a value
        // left over from the input shows up.
        speech.one = 5;
        const auto g = tc::playerGrid (speech, c.duration);
        EXPECT_DOUBLE_EQ (g.tempo, 124.0);
        EXPECT_EQ (g.beatsPerBar, c.beatsPerBar);
        EXPECT_EQ (g.one, c.one) << c.firstWord;
        ASSERT_EQ (g.beats.size(), c.count) << c.firstWord;
        if (! g.beats.empty())
        {
            EXPECT_NEAR (g.beats.front(), c.first, 1e-12);
            // Together these two pin the end: the last beat lies before the duration, and one more
            // would reach or pass it.
            EXPECT_LT (g.beats.back(), c.duration);
            EXPECT_GE (g.beats.back() + p, c.duration);
        }
        EXPECT_EQ (speech.beats.size(), 12u); // the analysis's own grid stays as it was
    }

    const auto music = steadyGrid (120.0, 8);
    EXPECT_EQ (tc::playerGrid (music, 60.0).beats, music.beats);
}

TEST (TrackSetup, FirstViewFromABarBeforeTheOne)
{
    // Beat 3 falls at 0.25 + 3 * 0.5 = 1.75 s. The view opens one bar of 2 s before it, which may
    // be below zero, and closes 14 s after it, so it spans 16 s.
    auto g = steadyGrid (120.0, 40, 0.25);
    g.one = 3;
    const auto range = tc::firstView (g);
    ASSERT_TRUE (range.has_value());
    EXPECT_DOUBLE_EQ (range->first, 1.75 - 2.0);
    EXPECT_DOUBLE_EQ (range->second, 1.75 + 14.0);

    // Two intervals of 0.5 s before the first beat: 0.25 - 1.0 = -0.75 s.
    g.one = -2; // before the list: extrapolated with the first interval
    EXPECT_DOUBLE_EQ (tc::firstView (g)->first, -0.75 - 2.0);
    // A single beat gives no interval to measure and a tempo of 0 no bar length, so neither has a
    // view.
    EXPECT_FALSE (tc::firstView (steadyGrid (120.0, 1)).has_value());
    auto noTempo = steadyGrid (120.0, 8);
    noTempo.tempo = 0.0;
    EXPECT_FALSE (tc::firstView (noTempo).has_value());
}

TEST (TrackSetup, AnalysisStatus)
{
    tc::setCurrentLanguage (0);
    // Each grid below is a copy of the one before with one more trait, so the expected texts also
    // fix the precedence: speech wins over loose timing, and loose timing over unsure spots.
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

    // In another language the sentence must change while the tempo keeps its two decimals.
    tc::setCurrentLanguage (1);
    EXPECT_NE (tc::analysisStatus (twoSpots).text, cases[2].text);
    EXPECT_TRUE (tc::analysisStatus (twoSpots).text.contains ("120.00"));
    tc::setCurrentLanguage (0);
}

} // namespace
