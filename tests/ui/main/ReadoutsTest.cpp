#include "ui/main/Readouts.h"

#include "analysis/Analysis.h"
#include "space/Colours.h"
#include "text/Translations.h"
#include "ui/warp/BeatEdit.h"

#include <gtest/gtest.h>

namespace
{
using tc::Grid;
namespace colours = tc::space::colours;
const juce::Colour light { 0xFFECE6DA };

tc::Analysis track (int kind, int beats = 64, double bpm = 120.0)
{
    tc::Analysis a;
    a.sampleRate = 44100.0;
    a.lengthInSamples = (juce::int64) (44100.0 * (beats * 60.0 / bpm + 2.0));
    a.grid.kind = kind;
    for (int i = 0; i < beats; ++i)
        a.grid.beats.push_back (1.0 + i * 60.0 / bpm);
    a.grid.tempo = bpm;
    a.grid.one = 1;
    return a;
}

struct Readouts : ::testing::Test
{
    void SetUp() override { tc::setCurrentLanguage (0); }
};

TEST_F (Readouts, NoTrack)
{
    const auto f = tc::flightData (nullptr, tc::MarkerSpacing::everyBeat);
    EXPECT_EQ (f.tempo, "---.--");
    EXPECT_EQ (f.tempoColour, colours::dim);
    EXPECT_EQ (f.glow, 0.0f);
    EXPECT_FALSE (f.showBpm);
    const char* labels[] = { "TYPE", "DRIFT", "THE 1", "MARKERS", "CHECK" };
    for (size_t k = 0; k < 5; ++k)
    {
        EXPECT_EQ (f.rows[k].label, labels[k]);
        EXPECT_EQ (f.rows[k].value, "-");
        EXPECT_EQ (f.rows[k].colour, k == 0 ? tc::space::amber : light);
    }
}

// A speech: FREE without BPM, no steady beat, its first word, no Zovo, nothing to check.
TEST_F (Readouts, Speech)
{
    auto a = track (Grid::speech);
    a.grid.firstWord = 2.345;
    const auto f = tc::flightData (&a, tc::MarkerSpacing::everyBar);
    EXPECT_EQ (f.tempo, "FREE");
    EXPECT_FALSE (f.brandFont);
    EXPECT_FALSE (f.showBpm);
    EXPECT_EQ (f.rows[0].value, "SPEECH");
    EXPECT_TRUE (f.rows[0].shortForm.isEmpty());
    EXPECT_EQ (f.rows[1].value, "no steady beat");
    EXPECT_EQ (f.rows[2].value, "first word at 2.35 s");
    EXPECT_EQ (f.rows[3].value, "Zovo off");
    EXPECT_EQ (f.rows[4].value, "-");
    EXPECT_EQ (f.rows[4].colour, light);
}

// A vocal with loose timing: gold DRIFT, no checks.
TEST_F (Readouts, LooseVocal)
{
    auto a = track (Grid::vocal);
    a.grid.loose = true;
    const auto f = tc::flightData (&a, tc::MarkerSpacing::everyBeat);
    EXPECT_EQ (f.tempo, "120.00");
    EXPECT_TRUE (f.showBpm);
    EXPECT_EQ (f.rows[0].value, "VOCAL");
    EXPECT_EQ (f.rows[1].value, "loose timing");
    EXPECT_EQ (f.rows[1].colour, colours::gold);
    EXPECT_EQ (f.rows[2].value, "at 1.50 s");
    EXPECT_EQ (f.rows[3].value, "64");
    EXPECT_EQ (f.rows[4].value, "-");
    EXPECT_EQ (tc::flightData (&a, tc::MarkerSpacing::everyBeat).rows[1].value, "loose timing");
    a.grid.loose = false;
    EXPECT_EQ (tc::flightData (&a, tc::MarkerSpacing::everyBeat).rows[1].value, "steady");
}

// A full track: the 1 not sure below a share of 0.7 whatever was set by hand; set 1s and
// moved markers with their short forms; the spots to check.
TEST_F (Readouts, FullTrack)
{
    auto a = track (Grid::fullTrack);
    auto f = tc::flightData (&a, tc::MarkerSpacing::everyBeat);
    EXPECT_EQ (f.rows[0].value, "FULL TRACK");
    EXPECT_EQ (f.rows[0].shortForm, "TRACK");
    EXPECT_EQ (f.rows[1].value, "steady");
    EXPECT_EQ (f.rows[4].value, "all clear");
    EXPECT_EQ (f.rows[4].colour, colours::green);

    a.grid.setOnes = { 9, 4, 14, 70 }; // 4 is not after 9, 70 is no beat: two count
    f = tc::flightData (&a, tc::MarkerSpacing::everyBeat);
    EXPECT_EQ (f.rows[2].value, "at 1.50 s, +2 by hand");
    EXPECT_EQ (f.rows[2].shortForm, "1.50 s (+2)");
    EXPECT_EQ (f.rows[2].colour, colours::green);
    a.grid.oneShare = 0.65;
    f = tc::flightData (&a, tc::MarkerSpacing::everyBeat);
    EXPECT_EQ (f.rows[2].value, "at 1.50 s, not sure");
    EXPECT_EQ (f.rows[2].colour, colours::orange);

    tc::beatedit::move (a.grid, 10, 6.05);
    tc::beatedit::move (a.grid, 20, 11.03);
    f = tc::flightData (&a, tc::MarkerSpacing::everyBeat);
    EXPECT_EQ (f.rows[3].value, "64, 2 by hand");
    EXPECT_EQ (f.rows[3].shortForm, "64 (2)");
    EXPECT_EQ (f.rows[3].colour, colours::green);

    a.grid.checks = { { 3.0, 4.0, 2, false } };
    EXPECT_EQ (tc::flightData (&a, tc::MarkerSpacing::everyBeat).rows[4].value, "1 spot");
    a.grid.checks.push_back ({ 9.0, 10.0, 2, false });
    f = tc::flightData (&a, tc::MarkerSpacing::everyBeat);
    EXPECT_EQ (f.rows[4].value, "2 spots");
    EXPECT_EQ (f.rows[4].colour, colours::orange);
}

// MARKERS counts what Live would get, orange when the beats between stray over 20 ms.
TEST_F (Readouts, MarkersAndSlack)
{
    auto a = track (Grid::fullTrack, 33, 60.0);
    a.grid.one = 0;
    for (size_t i = 0; i < a.grid.beats.size(); ++i)
        if (i % 4 != 0)
            a.grid.beats[i] += 0.025;
    EXPECT_EQ (tc::flightData (&a, tc::MarkerSpacing::everyBeat).rows[3].value, "33");
    EXPECT_EQ (tc::flightData (&a, tc::MarkerSpacing::everyBeat).rows[3].colour, light);
    const auto f = tc::flightData (&a, tc::MarkerSpacing::everyBar);
    EXPECT_EQ (f.rows[3].value, "9");
    EXPECT_EQ (f.rows[3].colour, colours::orange);
}

// DRIFT of a full track: the tempo over 4-bar windows moved on by 2 bars from the 1.
TEST_F (Readouts, TempoRange)
{
    Grid g;
    g.tempo = 119.0;
    double t = 0.0;
    for (int i = 0; i < 80; ++i) // 120 BPM for 40 beats, then 118
    {
        g.beats.push_back (t);
        t += i < 40 ? 0.5 : 60.0 / 118.0;
    }
    EXPECT_EQ (tc::tempoRange (g), "118.0  to  120.0");

    Grid small = g; // within 0.6 BPM: steady
    small.beats.clear();
    t = 0.0;
    for (int i = 0; i < 80; ++i)
    {
        small.beats.push_back (t);
        t += i < 40 ? 0.5 : 60.0 / 119.5;
    }
    EXPECT_EQ (tc::tempoRange (small), "steady");

    Grid shortOne = g; // no window of 4 bars: steady
    shortOne.beats.resize (16);
    EXPECT_EQ (tc::tempoRange (shortOne), "steady");
}

} // namespace
