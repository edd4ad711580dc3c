/*
 * Tests the decisions around an export that need no rendering: its meter, a free file name, the
 * progress and closing lines, and the shortening of a long path. Whether a text fits is asked
 * through a function passed in. Most tests answer it with a constant or a length limit, and the
 * last one also measures against the real status box in each language.
 */
#include "ui/main/ExportFlow.h"

#include "analysis/Analysis.h"
#include "space/Colours.h"
#include "text/Translations.h"
#include "ui/common/StatusLine.h"
#include "ui/main/WindowLayout.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
namespace flow = tc::exportflow;
namespace colours = tc::space::colours;

// The song's path gives export names their stem "Song"; the extension comes from the chosen
// format.
tc::Analysis track (int beatsPerBar, int kind = tc::Grid::fullTrack)
{
    tc::Analysis a;
    a.file = juce::File ("/music/Song.mp3");
    a.grid.kind = kind;
    a.grid.beatsPerBar = beatsPerBar;
    a.grid.tempo = 120.0;
    for (int i = 0; i < 40; ++i)
        a.grid.beats.push_back (0.5 + 0.5 * i);
    return a;
}

// 3/4 holds only for a song in 3; a song in 4 asked for 3 still exports in 4.
TEST (ExportFlow, TheMeterOfAnExport)
{
    const struct
    {
        // 3 needs both the choice and a song in 3, and speech never gets it. Any other choice,
        // such as 0, falls back to 4.
        int chosen, beatsPerBar, kind, meter;
    } cases[] = { { 3, 3, tc::Grid::fullTrack, 3 }, { 4, 3, tc::Grid::fullTrack, 4 }, { 3, 4, tc::Grid::fullTrack, 4 },
                  { 3, 3, tc::Grid::speech, 4 },    { 0, 3, tc::Grid::vocal, 4 },     { 3, 3, tc::Grid::vocal, 3 } };
    // The pointer difference is the row's index, which names the failing case.
    for (const auto& c : cases)
        EXPECT_EQ (flow::exportMeter (c.chosen, track (c.beatsPerBar, c.kind)), c.meter) << &c - cases;
}

// Nothing that exists is chosen: taken names, a folder of that name, all 999 taken.
TEST (ExportFlow, TheTargetNeverReplacesAnything)
{
    tc::test::TempFolder temp;
    const auto a = track (4);
    const auto wav = tc::audioexport::Format::wav;
    EXPECT_EQ (flow::freeTarget (temp.folder, a, 124, wav), temp.file ("Song (Tactora 124 BPM).wav"));

    temp.file ("Song (Tactora 124 BPM).wav").create();
    // A folder blocks a name as a file does, so with the plain name and (2) gone the next free one
    // is (3).
    temp.file ("Song (Tactora 124 BPM) (2).wav").createDirectory();
    EXPECT_EQ (flow::freeTarget (temp.folder, a, 124, wav), temp.file ("Song (Tactora 124 BPM) (3).wav"));
    // Another extension makes another name, so the WAV files don't push the AIFF to a number.
    EXPECT_EQ (flow::freeTarget (temp.folder, a, 124, tc::audioexport::Format::aiff),
               temp.file ("Song (Tactora 124 BPM).aif"));

    // Starts at 3 because the first two names are taken above. When 999 is taken too, the empty
    // File says that no name is free.
    for (int n = 3; n <= 999; ++n)
        temp.file ("Song (Tactora 124 BPM) (" + juce::String (n) + ").wav").create();
    EXPECT_EQ (flow::freeTarget (temp.folder, a, 124, wav), juce::File());
}

TEST (ExportFlow, TheProgressLine)
{
    // The tempo is rounded to two decimals first, so 120.004 counts as a whole 120 and loses them.
    EXPECT_EQ (flow::exportingText (120.004, 0.0), "Exporting at 120 BPM: 0 %");
    EXPECT_EQ (flow::exportingText (98.5, 0.426), "Exporting at 98.50 BPM: 42 %");
    // Percentages are cut, not rounded, so 100 % doesn't show before the end.
    EXPECT_EQ (flow::exportingText (124, 0.9999), "Exporting at 124 BPM: 99 %");
    EXPECT_EQ (flow::exportingText (124, 1.0), "Exporting at 124 BPM: 100 %");
}

// Without odd bars the short form in green; with them their list in amber, two listed, or
// one and the ellipsis when two don't fit the status line.
TEST (ExportFlow, TheDoneLine)
{
    const auto fitsAll = [] (const juce::String&) { return true; };
    const auto fitsNone = [] (const juce::String&) { return false; };

    // Without a list there is nothing to cut, so the short form comes back although it doesn't
    // fit.
    auto line = flow::doneLine (96, 0, 3, {}, fitsNone);
    EXPECT_EQ (line.text, "Exported. Set your DAW to 96 BPM in 3/4 and put it on bar 1.");
    EXPECT_EQ (line.colour, colours::green);
    line = flow::doneLine (127.5, 2, 4, {}, fitsAll);
    EXPECT_EQ (line.text, "Exported with its intro. Set your DAW to 127.50 BPM and put it on bar 1: the 1 lands on bar 3.");

    // Three bars, one more than is ever listed: even with room for all of them the third becomes
    // the ellipsis.
    const tc::exportdialog::OddBars three { { 5, 2 }, { 9, 5 }, { 17, 3 } };
    line = flow::doneLine (124, 0, 4, three, fitsAll);
    EXPECT_EQ (line.colour, tc::space::amber);
    EXPECT_TRUE (line.text.startsWith ("Exported at 124 BPM. Odd bars: bar 5 in 2/4")) << line.text;
    EXPECT_TRUE (line.text.contains ("bar 9 in 5/4"));
    EXPECT_TRUE (line.text.endsWith (juce::String::fromUTF8 ("\xe2\x80\xa6"))) << line.text; // no full stop after it

    line = flow::doneLine (124, 0, 3, three, fitsNone);
    EXPECT_FALSE (line.text.contains ("bar 9"));
    EXPECT_TRUE (line.text.startsWith ("Exported at 124 BPM in 3/4. Odd bars: bar 5 in 2/4")) << line.text;
    EXPECT_TRUE (line.text.endsWith (juce::String::fromUTF8 ("\xe2\x80\xa6")));

    // One odd bar is listed whole, whether it fits or not.
    line = flow::doneLine (124, 0, 4, { { 5, 2 } }, fitsNone);
    EXPECT_EQ (line.text, "Exported at 124 BPM. Odd bars: bar 5 in 2/4.");
}

// A message with a long path shows whole: the path loses its start, as little as needed.
TEST (ExportFlow, ALongPathLosesItsStart)
{
    const juce::File folder ("/media/backup/Projects/Exports");
    const juce::String text = "Can't write /media/backup/Projects/Exports/Song (Tactora 124 BPM).wav";
    // Makes a fit test that accepts up to n characters.
    const auto upTo = [] (int n) { return [n] (const juce::String& t) { return t.length() <= n; }; };
    const juce::String dots = juce::String::fromUTF8 ("\xe2\x80\xa6");

    EXPECT_EQ (flow::withFolderFitted (text, folder, upTo (100)), text);
    // The whole text has 69 characters. Without "/media" and with the ellipsis it has 64, still
    // too many; without "/backup" as well it has 57 and fits, so "/Projects" stays.
    EXPECT_EQ (flow::withFolderFitted (text, folder, upTo (60)), "Can't write " + dots + "/Projects/Exports/Song (Tactora 124 BPM).wav");
    // The last folder's name is kept even when the result is still too long.
    EXPECT_EQ (flow::withFolderFitted (text, folder, upTo (10)), "Can't write " + dots + "/Exports/Song (Tactora 124 BPM).wav");
    // A text that doesn't contain the folder, or an empty folder as below, is returned unchanged.
    EXPECT_EQ (flow::withFolderFitted ("Can't read Song.wav", folder, upTo (5)), "Can't read Song.wav");
    EXPECT_EQ (flow::withFolderFitted (text, juce::File(), upTo (5)), text);

    // The real status line of the smallest window, in every language.
    const auto box = tc::statusBox (tc::windowLayout (980.0f, 640.0f, false).launch);
    const auto fits = [&] (const juce::String& t) { return tc::statusFits (t, box); };
    const juce::File deep ("/media/backup-drive/Projects/Tactora Exports/Client Sessions/Summer Festival Mixes/Final Masters");
    for (int language = 0; language < 4; ++language)
    {
        tc::setCurrentLanguage (language);
        const auto missing = tc::tr ("Tactora can't find the export folder %1. Choose another one in Settings.",
                                     deep.getFullPathName());
        // If the full message fitted, the checks below would prove nothing about shortening.
        ASSERT_FALSE (fits (missing));
        const auto shown = flow::withFolderFitted (missing, deep, fits);
        EXPECT_TRUE (fits (shown)) << shown;
        EXPECT_TRUE (shown.contains (dots + "/")) << shown;
        // The folder the user has to recognise must survive the cut in each language.
        EXPECT_TRUE (shown.contains ("/Final Masters")) << shown;
    }
    tc::setCurrentLanguage (0);
}

} // namespace
