#include "ui/main/SaveFlow.h"

#include "analysis/Analysis.h"
#include "text/Translations.h"
#include "ui/main/ExportFlow.h"
#include "ui/common/StatusLine.h"
#include "ui/main/WindowLayout.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
namespace flow = tc::saveflow;

tc::Analysis track (int beatsPerBar, int kind = tc::Grid::fullTrack, int beats = 40)
{
    tc::Analysis a;
    a.file = juce::File ("/music/Song.mp3");
    a.grid.kind = kind;
    a.grid.beatsPerBar = beatsPerBar;
    a.grid.tempo = 120.0;
    for (int i = 0; i < beats; ++i)
        a.grid.beats.push_back (0.5 + 0.5 * i);
    return a;
}

juce::String utf8 (const char* s)
{
    return juce::String::fromUTF8 (s);
}

// Only a usable song in 3 asks; the answer 4/4 gives 4, 3/4 gives 3, anything else nothing.
TEST (SaveFlow, TheWaltzQuestionAndItsAnswers)
{
    auto speechIn3 = track (3, tc::Grid::speech);
    auto failed = track (3);
    failed.error = "Tactora can't read this file.";
    EXPECT_TRUE (flow::countsInThree (track (3)));
    EXPECT_TRUE (flow::countsInThree (track (3, tc::Grid::vocal)));
    EXPECT_FALSE (flow::countsInThree (track (4)));
    EXPECT_FALSE (flow::countsInThree (track (3, tc::Grid::fullTrack, 1)));
    EXPECT_FALSE (flow::countsInThree (speechIn3));
    EXPECT_FALSE (flow::countsInThree (failed));

    const struct
    {
        int answer;
        std::optional<int> meter;
    } answers[] = { { 1, 4 }, { 2, 3 }, { 0, std::nullopt }, { -1, std::nullopt }, { 3, std::nullopt } };
    for (const auto& a : answers)
        EXPECT_EQ (flow::meterForAnswer (a.answer), a.meter) << a.answer;

    const auto ask = flow::waltzQuestion();
    EXPECT_EQ (ask.title, "SAVE LIVE SET");
    EXPECT_EQ (ask.message, "This song counts in 3 (a waltz). Save the Live Set in 4/4 or in 3/4?\n\n4/4: the song plays in "
                            "time in a 4/4 set, its first 1 on a bar line. 3/4: the whole set counts in 3.");
    EXPECT_EQ (ask.button1, "4/4");
    EXPECT_EQ (ask.button2, "3/4");
    EXPECT_EQ (ask.button3, "CANCEL");

    // The meters stay as they are in every language; the rest is translated.
    tc::setCurrentLanguage (3);
    const auto ja = flow::waltzQuestion();
    EXPECT_EQ (ja.button1, "4/4");
    EXPECT_EQ (ja.button2, "3/4");
    EXPECT_NE (ja.button3, "CANCEL");
    EXPECT_TRUE (ja.message.contains ("\n\n"));
    EXPECT_NE (ja.title, "SAVE LIVE SET");
    tc::setCurrentLanguage (0);
}

// The chooser proposes the track's name in the export folder, or in the default one when
// the export folder isn't there.
TEST (SaveFlow, WhereTheChooserStartsAndWhatItProposes)
{
    tc::test::TempFolder temp;
    const auto there = temp.file ("Exports");
    there.createDirectory();
    const auto fallback = temp.file ("Music/Tactora");
    EXPECT_EQ (flow::startFolder (there, fallback), there);
    EXPECT_EQ (flow::startFolder (temp.file ("gone"), fallback), fallback);
    EXPECT_EQ (flow::startFolder (juce::File(), fallback), fallback);
    temp.file ("a file").create();
    EXPECT_EQ (flow::startFolder (temp.file ("a file"), fallback), fallback);

    EXPECT_EQ (flow::proposedSet (there, juce::File ("/music/Song.mp3")), there.getChildFile ("Song [Tactora].als"));
    EXPECT_EQ (flow::proposedSet (there, juce::File ("/music/Live 1.2.flac")).getFileName(), "Live 1.2 [Tactora].als");

    // 100 three-byte characters: the name is cut to 255 bytes, the ending stays whole.
    juce::String longName;
    for (int i = 0; i < 100; ++i)
        longName += utf8 ("\xe9\x9f\xb3");
    const auto proposed = flow::proposedSet (there, juce::File ("/music").getChildFile (longName + ".mp3")).getFileName();
    EXPECT_LE (proposed.getNumBytesAsUTF8(), 255u);
    EXPECT_TRUE (proposed.endsWith (" [Tactora].als"));
    EXPECT_EQ (juce::String::fromUTF8 (proposed.toRawUTF8()), proposed); // cut between characters
}

// ".als" is appended to a name that lacks it, never put in place of a part of the name;
// the audio folder follows the set's name.
TEST (SaveFlow, TheSetsNameAndItsAudioFolder)
{
    const juce::File folder ("/sets");
    const struct
    {
        const char* chosen;
        const char* set;
        const char* audio;
    } cases[] = {
        { "Song [Tactora].als", "Song [Tactora].als", "Song [Tactora] Audio" },
        { "Song", "Song.als", "Song Audio" },
        { "Live 1.2", "Live 1.2.als", "Live 1.2 Audio" },
        { "Song.ALS", "Song.ALS", "Song Audio" },
        { "Song.wav", "Song.wav.als", "Song.wav Audio" },
        { "Song.als.txt", "Song.als.txt.als", "Song.als.txt Audio" },
    };
    for (const auto& c : cases)
    {
        const auto set = flow::setFile (folder.getChildFile (c.chosen));
        EXPECT_EQ (set, folder.getChildFile (c.set)) << c.chosen;
        EXPECT_EQ (flow::audioFolder (set), folder.getChildFile (c.audio)) << c.chosen;
    }

    // A name of 254 bytes: with ".als" and with " Audio" both still fit.
    const auto longName = juce::String::repeatedString ("x", 254);
    const auto set = flow::setFile (folder.getChildFile (longName));
    EXPECT_EQ (set.getFileName().getNumBytesAsUTF8(), 255u);
    EXPECT_TRUE (set.getFileName().endsWith (".als"));
    const auto audio = flow::audioFolder (set).getFileName();
    EXPECT_EQ (audio.getNumBytesAsUTF8(), 255u);
    EXPECT_TRUE (audio.endsWith ("x Audio"));
}

// The odd bars a set gets, and the status that tells of them.
TEST (SaveFlow, OddBarsOfTheSetAndTheStatus)
{
    auto in4 = track (4);
    in4.grid.setOnes = { 6 }; // a bar of 2 beats, 4 to 5
    auto twoOdd = in4;
    twoOdd.grid.setOnes = { 6, 13 };
    auto in3 = track (3);
    in3.grid.setOnes = { 4 }; // a bar of 1 beat
    auto speech = in4;
    speech.grid.kind = tc::Grid::speech;
    auto failed = in4;
    failed.error = "no";

    const struct
    {
        const tc::Analysis* a;
        int meter;
        int oddBars;
    } cases[] = { { &in4, 4, 1 }, { &in4, 3, 0 }, { &twoOdd, 4, 2 }, { &in3, 3, 1 }, { &in3, 4, 0 },
                  { &speech, 4, 0 }, { &failed, 4, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (flow::oddBarsInSet (*c.a, c.meter), c.oddBars) << &c - cases;

    EXPECT_EQ (flow::savedText (0, "Song.als"), "Saved Song.als: open it in Live.");
    EXPECT_EQ (flow::savedText (1, "Song.als"),
               "Saved: open it in Live. The odd bar gets its own meter, so every 1 is on a bar line.");
    EXPECT_EQ (flow::savedText (3, "Song.als"),
               "Saved: open it in Live. 3 odd bars get their own meter, so every 1 is on a bar line.");
    EXPECT_EQ (flow::savingText (0.0), "Saving the Live Set: 0 %");
    EXPECT_EQ (flow::savingText (0.999), "Saving the Live Set: 99 %");
    EXPECT_EQ (flow::savingText (1.5), "Saving the Live Set: 100 %");

    EXPECT_EQ (flow::replaceQuestion (juce::File ("/sets/Song.als")).message, "Song.als is already there. Replace it?");
    EXPECT_EQ (flow::replaceQuestion (juce::File ("/sets/Song.als")).buttons, juce::StringArray ({ "REPLACE", "CANCEL" }));
}

// What the save and the export say when they are done shows whole in the smallest window's
// status line, in every language.
TEST (SaveFlow, TheLinesFitTheSmallestWindow)
{
    const auto box = tc::statusBox (tc::windowLayout (980.0f, 640.0f, false).launch);
    for (int language = 0; language < 4; ++language)
    {
        tc::setCurrentLanguage (language);
        const juce::String lines[] = {
            flow::savedText (1, "Song.als"),
            flow::savedText (12, "Song.als"),
            flow::savedText (0, "06 Midnight Drive (Club Mix) [Tactora].als"),
            flow::savingText (1.0),
            tc::exportflow::exportingText (127.5, 1.0),
            tc::exportflow::doneLine (127.5, 12, 3, {}, {}).text,
            tc::exportflow::doneLine (127.5, 0, 4, {}, {}).text,
            tc::tr ("A speech has no beat grid, so it can't be exported at a tempo."),
        };
        for (const auto& line : lines)
            EXPECT_TRUE (tc::statusFits (line, box)) << language << ": " << line;
    }
    tc::setCurrentLanguage (0);
}

} // namespace
