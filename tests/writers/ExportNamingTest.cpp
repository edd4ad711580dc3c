#include "writers/ExportNaming.h"

#include "text/Translations.h"

#include <gtest/gtest.h>

#include <clocale>
#include <type_traits>

// Bar numbers are juce::int64 (long long), as callers hold them.
static_assert (std::is_same_v<decltype (tc::audioexport::dawOddBars (tc::Analysis(), 4, 0)),
                              std::vector<std::pair<juce::int64, int>>>);

namespace
{
using namespace tc::audioexport;

// Beats every 0.5 s (120 BPM), the 1 at index `one`, first beat at `firstBeat` seconds.
tc::Analysis gridAnalysis (double firstBeat, int one, int count = 64, int beatsPerBar = 4)
{
    tc::Analysis a;
    a.file = juce::File ("/music/Song.mp3");
    a.sampleRate = 44100;
    a.grid.tempo = 120;
    a.grid.one = one;
    a.grid.beatsPerBar = beatsPerBar;
    for (int i = 0; i < count; ++i)
        a.grid.beats.push_back (firstBeat + 0.5 * i);
    return a;
}

TEST (ExportNaming, TempoText)
{
    const struct { double bpm; const char* text; } cases[] = {
        { 120, "120" }, { 120.004, "120" }, { 99.5, "99.50" }, { 123.456, "123.46" },
        { 127.999, "128" }, { 61.728, "61.73" }, { -3, "-3" }, { 0.005, "0.01" },
    };
    std::setlocale (LC_ALL, "de_DE.UTF-8"); // a decimal comma must not leak in
    for (const auto& c : cases)
        EXPECT_EQ (tempoText (c.bpm), juce::String (c.text)) << c.bpm;
    std::setlocale (LC_ALL, "C");
}

TEST (ExportNaming, FileNameCarriesTempoAndExtension)
{
    tc::Analysis a;
    a.file = juce::File ("/music/Song.mp3");
    EXPECT_EQ (fileName (a, 124, Format::wav), "Song (Tactora 124 BPM).wav");
    EXPECT_EQ (fileName (a, 99.5, Format::aiff), "Song (Tactora 99.50 BPM).aif");
    EXPECT_EQ (fileName (a, 99.5, (Format) 7), "Song (Tactora 99.50 BPM).aif");

    // The second and later exports of one track at one tempo.
    EXPECT_EQ (fileName (a, 124, Format::wav, 1), "Song (Tactora 124 BPM).wav");
    EXPECT_EQ (fileName (a, 124, Format::wav, 2), "Song (Tactora 124 BPM) (2).wav");
    EXPECT_EQ (fileName (a, 99.5, Format::aiff, 13), "Song (Tactora 99.50 BPM) (13).aif");
}

TEST (ExportNaming, LongNamesAreShortenedToFitTheFileSystem)
{
    // 200 three-byte characters: 600 bytes of UTF-8, far over the 255-byte limit.
    juce::String stem;
    for (int i = 0; i < 200; ++i)
        stem += juce::String (juce::CharPointer_UTF8 ("\xe9\x9f\xb3"));
    tc::Analysis a;
    a.file = juce::File ("/music").getChildFile (stem + ".mp3");

    const auto name = fileName (a, 124, Format::wav);
    EXPECT_LE (name.getNumBytesAsUTF8(), 255u);
    EXPECT_TRUE (name.endsWith (" (Tactora 124 BPM).wav"));
    EXPECT_TRUE (name.startsWith (juce::String (juce::CharPointer_UTF8 ("\xe9\x9f\xb3"))));
    // Cut at a character boundary: the text survives a UTF-8 round trip unchanged.
    EXPECT_EQ (juce::String::fromUTF8 (name.toRawUTF8()), name);

    // A numbered name cuts the track's name further and keeps the tempo and the number.
    const auto second = fileName (a, 124, Format::wav, 999);
    EXPECT_LE (second.getNumBytesAsUTF8(), 255u);
    EXPECT_TRUE (second.endsWith (" (Tactora 124 BPM) (999).wav"));

    EXPECT_EQ (tc::fittedFileName ("short", ".wav"), "short.wav");
}

TEST (ExportNaming, IntroBars)
{
    // c: the beat, counted from the 1, at time 0 of the file.
    const struct { double c; int meter; int bars; } cases[] = {
        { -4, 4, 1 }, { -4.5, 4, 2 }, { -0.06, 4, 1 }, { -0.04, 4, 0 },
        { -8, 4, 2 }, { -8, 3, 3 }, { -8, 0, 2 }, { 0, 4, 0 }, { 2, 4, 0 },
    };
    for (const auto& c : cases)
    {
        // The 1 (index 8) sits at -c * 0.5 s, so time 0 lies c beats from it.
        auto a = gridAnalysis (-c.c * 0.5 - 8 * 0.5, 8);
        ASSERT_NEAR (a.grid.beatAtTime (0.0), c.c, 1e-12);
        EXPECT_EQ (introBars (a, c.meter), c.bars) << c.c << " " << c.meter;
    }

    auto speech = gridAnalysis (0, 8);
    speech.grid.kind = tc::Grid::speech;
    EXPECT_EQ (introBars (speech, 4), 0);
    auto failed = gridAnalysis (0, 8);
    failed.error = "broken";
    EXPECT_EQ (introBars (failed, 4), 0);
}

TEST (ExportNaming, DawOddBars)
{
    // A 1 set 17 beats after the 1 makes a 5-beat bar starting on beat 12 (bar 4).
    auto a = gridAnalysis (0, 0);
    a.grid.setOnes = { 17 };
    using List = std::vector<std::pair<juce::int64, int>>;
    EXPECT_EQ (dawOddBars (a, 4, 0), (List { { 4, 5 } }));
    EXPECT_EQ (dawOddBars (a, 0, 0), (List { { 4, 5 } }));
    EXPECT_EQ (dawOddBars (a, 0, -3), (List { { 4, 5 } }));
    EXPECT_EQ (dawOddBars (a, 4, 1), (List { { 5, 5 } }));
    EXPECT_TRUE (dawOddBars (a, 3, 0).empty());
    EXPECT_TRUE (dawOddBars (a, -1, 0).empty());

    // A 3-beat bar starting on the 1 is bar 3 after two intro bars.
    auto b = gridAnalysis (0, 0);
    b.grid.setOnes = { 3 };
    EXPECT_EQ (dawOddBars (b, 4, 2), (List { { 3, 3 } }));

    b.grid.kind = tc::Grid::speech;
    EXPECT_TRUE (dawOddBars (b, 4, 2).empty());
}

TEST (ExportNaming, OddBarsList)
{
    const std::vector<std::pair<juce::int64, int>> bars { { 5, 5 }, { 9, 3 } };
    const auto ellipsis = juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
    const auto comma = juce::String (juce::CharPointer_UTF8 ("\xe3\x80\x81"));

    EXPECT_EQ (oddBarsList (bars, std::numeric_limits<size_t>::max()), "bar 5 in 5/4, bar 9 in 3/4");
    EXPECT_EQ (oddBarsList (bars, 2), "bar 5 in 5/4, bar 9 in 3/4");
    EXPECT_EQ (oddBarsList (bars, 1), "bar 5 in 5/4, " + ellipsis);
    EXPECT_EQ (oddBarsList (bars, 0), ", " + ellipsis);
    EXPECT_EQ (oddBarsList ({}, 3), "");

    tc::setCurrentLanguage (3);
    EXPECT_EQ (oddBarsList (bars, 1), tc::tr ("bar %1 in %2", "5", "5/4") + comma + ellipsis);
    tc::setCurrentLanguage (0);
}
} // namespace
