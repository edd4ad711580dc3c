/*
 * Builds small analyses by hand and checks the clip made from them, once for speech and once for a
 * song with a beat grid. Speech gives an unwarped clip with markers at the file's two ends, while
 * a song gives a warped one whose markers come from the grid's beats.
 */
#include "writers/MainClip.h"

#include <gtest/gtest.h>

namespace
{
// Beats lie 0.5 s apart from 0.25 s, so index i is at 0.25 + 0.5 * i; `one` is an index into them.
tc::Analysis analysisOf (int n, int one, int meter)
{
    tc::Analysis a;
    a.file = juce::File ("/music/Some Song.flac");
    a.sampleRate = 44100.0;
    a.lengthInSamples = 441000;   // 10 s
    for (int i = 0; i < n; ++i)
        a.grid.beats.push_back (0.25 + 0.5 * i);
    a.grid.one = one;
    a.grid.beatsPerBar = meter;
    return a;
}
} // namespace

TEST (MainClip, SpeechPutsTheFirstWordOnBeatZeroUnwarped)
{
    auto a = analysisOf (4, 0, 4);
    a.grid.kind = tc::Grid::speech;
    a.grid.firstWord = 2.0;
    const auto audio = juce::File ("/tmp/copy.wav");
    const auto clip = tc::mainClip (a, audio, 4, tc::everyBar, 124.0);

    EXPECT_FALSE (clip.warped);
    EXPECT_EQ (clip.file, audio);
    // The name comes from the analysed track, not from the copy that the clip plays.
    EXPECT_EQ (clip.name, "Some Song");
    EXPECT_EQ (clip.colour, 26);
    EXPECT_EQ (clip.beatsPerBar, 4);
    ASSERT_EQ (clip.markerTimes, (std::vector<double> { 0.0, 10.0 }));
    ASSERT_EQ (clip.markerBeats.size(), 2u);
    EXPECT_NEAR (clip.markerBeats[0], -4.1333333333333333, 1e-12);   // 124 x (0 - 2) / 60
    EXPECT_NEAR (clip.markerBeats[1], 16.533333333333333, 1e-12);    // 124 x (10 - 2) / 60
}

TEST (MainClip, SongMarkersCountFromTheOneWithItsOddBars)
{
    auto a = analysisOf (20, 1, 3);
    a.grid.setOnes = { 6 };   // 5 beats after the 1: one bar of 3, then a short bar of 2 beats
    const auto clip = tc::mainClip (a, a.file, 7, tc::everyBar, 124.0);

    EXPECT_TRUE (clip.warped);
    EXPECT_EQ (clip.zovoMode, 7);
    EXPECT_EQ (clip.beatsPerBar, 3);
    EXPECT_EQ (clip.lengthInSamples, 441000);
    // Bar lines at 1, 4, 7, ...; the set 1 at index 6 is a marker as well.
    EXPECT_EQ (clip.markerBeats, (std::vector<double> { -1, 0, 3, 5, 6, 9, 12, 15, 18 }));
    ASSERT_EQ (clip.markerTimes.size(), clip.markerBeats.size());
    // Marker 1 is the 1 itself: index 1, at 0.25 + 0.5 s.
    EXPECT_DOUBLE_EQ (clip.markerTimes[1], 0.75);
    ASSERT_EQ (clip.oddBars.size(), 1u);
    // The short bar starts at index 4, which is beat 4 - 1 = 3, and runs 2 beats to index 6.
    EXPECT_EQ (clip.oddBars[0], (std::pair<double, int> { 3.0, 2 }));

    // A meter of 5 comes out as 4 beats per bar.
    a.grid.beatsPerBar = 5;
    EXPECT_EQ (tc::mainClip (a, a.file, 4, tc::everyBeat, 124.0).beatsPerBar, 4);
}
