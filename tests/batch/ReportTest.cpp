/*
 * Checks the report that writeReport leaves on disk: tab-separated rows in UTF-16LE with a byte
 * order mark, quoted names and results, and CRLF line ends. The tests build analyses by hand,
 * write the report into a temporary folder and compare the raw bytes with a text encoded here. The
 * further tests cover the translated titles, the notes about bars of unusual length and a write
 * that fails halfway.
 */
#include "batch/Report.h"

#include "BatchFixtures.h"
#include "support/AudioFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Folder = tc::test::TempFolder;

tc::Analysis track (const juce::File& file, int kind = tc::Grid::fullTrack)
{
    tc::Analysis a;
    a.file = file;
    a.grid.kind = kind;
    // Sixteen beats from 0.5 s on, 60 / 128 = 0.46875 s apart, so the beats agree with the tempo
    // of 128 set below.
    for (int i = 0; i < 16; ++i)
        a.grid.beats.push_back (0.5 + 0.46875 * i);
    a.grid.tempo = 128.0;
    return a;
}

// The expected file: FF FE, then the text in UTF-16LE.
std::string utf16le (const std::u16string& text)
{
    std::string bytes { '\xff', '\xfe' };
    for (const auto unit : text)
    {
        // Low byte first. A character above U+FFFF is two units in the u16string already, so it
        // needs no special case.
        bytes += (char) (unit & 0xff);
        bytes += (char) (unit >> 8);
    }
    return bytes;
}

// Reads the file as bytes, because reading it as text would decode it and hide the byte order mark
// and the line ends.
std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return std::string ((const char*) block.getData(), block.getSize());
}

const std::u16string header = u"Track\tType\tTempo\tThe 1\tThe 1 sure\tCHECK spots\tResult\r\n";
} // namespace

TEST (Report, ByteForByte)
{
    tc::test::LanguageScope english (0);
    Folder f;
    const auto dir = f.folder;

    auto song = track (dir.getChildFile ("Song.wav"));
    song.grid.checks.resize (2);

    // The quotes in the name must come out doubled inside the quoted field. The file itself isn't
    // created; only its name goes into the report.
    auto quoted = track (dir.getChildFile ("Say \"hi\".wav"));
    // An error turns every column between the name and the result into a dash, although the grid
    // is filled.
    quoted.error = "Tactora can't read this file.";

    auto talk = track (dir.getChildFile (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb5 talk.m4a")), tc::Grid::speech);
    talk.grid.checks.resize (1);

    // A waltz whose 1 lies before the file starts, not sure of its bar count.
    auto early = track (dir.getChildFile ("early.mp3"));
    // The new first beat lies at -0.25 s and becomes the 1. The report has to show 0.000 s, not a
    // negative time.
    early.grid.beats.insert (early.grid.beats.begin(), -0.25);
    early.grid.beatsPerBar = 3;
    early.grid.oneShare = 0.5;

    auto vocal = track (dir.getChildFile ("vox.flac"), tc::Grid::vocal);
    // The third beat is at 0.5 + 2 * 0.46875 = 1.4375 s, which prints as 1.438.
    vocal.grid.one = 2;
    vocal.grid.oneShare = 0.1; // a vocal's 1 always counts as sure

    auto single = track (dir.getChildFile ("one beat.wav"));
    // One beat makes no tempo, so the row gets dashes like an unreadable track, even without an
    // error.
    single.grid.beats.resize (1);

    // Five results for six tracks: the last row must get an empty quoted result instead of a read
    // past the end. The tab may stay inside the quotes, and the lone line feed becomes CRLF.
    const juce::StringArray results { "in the Live Set", "left out: Tactora can't read this file.", "in the Live Set",
                                      "a\ttab and a\nline", juce::String::fromUTF8 ("left out: \"x\" \xf0\x9f\x8e\xb5") };
    const auto out = dir.getChildFile ("report.csv");
    ASSERT_TRUE (tc::batch::writeReport ({ song, quoted, talk, early, vocal, single }, results, out, 0).wasOk());

    const std::u16string expected = header
        + u"\"Song.wav\"\tfull track\t128.00 BPM\t0.500 s\tyes\t2\t\"in the Live Set\"\r\n"
        + u"\"Say \"\"hi\"\".wav\"\t-\t-\t-\t-\t-\t\"left out: Tactora can't read this file.\"\r\n"
        + u"\"\U0001F3B5 talk.m4a\"\tspeech\t-\t-\t-\t1\t\"in the Live Set\"\r\n"
        + u"\"early.mp3\"\tfull track, 3/4\t128.00 BPM\t0.000 s\tno\t0\t\"a\ttab and a\r\nline\"\r\n"
        + u"\"vox.flac\"\tvocal\t128.00 BPM\t1.438 s\tyes\t0\t\"left out: \"\"x\"\" \U0001F3B5\"\r\n"
        + u"\"one beat.wav\"\t-\t-\t-\t-\t-\t\"\"\r\n";
    EXPECT_EQ (bytesOf (out), utf16le (expected));
    // The note above U+FFFF is the pair D83C DFB5, not a cut single unit.
    EXPECT_NE (bytesOf (out).find (std::string ("\x3c\xd8\xb5\xdf", 4)), std::string::npos);
}

TEST (Report, ColumnTitlesAndWordsFollowTheLanguage)
{
    Folder f;
    auto song = track (f.file ("Song.wav"));
    const auto out = f.file ("report.csv");
    tc::test::LanguageScope japanese (3);
    ASSERT_TRUE (tc::batch::writeReport ({ song }, { "x" }, out, 0).wasOk());

    const auto tabbed = [] (std::initializer_list<juce::String> cells) {
        return juce::StringArray (cells).joinIntoString ("\t");
    };
    const auto text = tabbed ({ tc::tr ("Track"), tc::tr ("Type"), tc::tr ("Tempo"), tc::tr ("The 1"), tc::tr ("The 1 sure"),
                                tc::tr ("CHECK spots"), tc::tr ("Result") })
                      + "\r\n"
                      + tabbed ({ "\"Song.wav\"", tc::tr ("full track"), "128.00 BPM", tc::tr ("%1 s", "0.500"), tc::tr ("yes"),
                                  "0", "\"x\"" })
                      + "\r\n";
    EXPECT_NE (tc::tr ("Track"), "Track");
    // toUTF16 returns a pointer into the string's own storage, so the text must stay alive and
    // unchanged until the comparison is done.
    const auto u16 = text.toUTF16();
    EXPECT_EQ (bytesOf (out), utf16le (std::u16string ((const char16_t*) u16.getAddress())));
}

// The note lists the bars of unusual length of the exported file, only when the result
// is that file beside the report and the meter the export used is the grid's own.
TEST (Report, OddBarNotes)
{
    tc::test::LanguageScope english (0);
    Folder f;
    auto waltz = track (f.file ("waltz.wav"));
    waltz.grid.beatsPerBar = 3;
    // The bars start at beats 0, 3 and 5, so the second holds beats 3 and 4. The unfinished bar at
    // the end of the sixteen beats gets no note.
    waltz.grid.setOnes = { 5 }; // bar 2 holds 2 beats
    auto four = track (f.file ("four.wav"));
    // The bars start at beats 0, 4, 6 and 11. Beats 6 to 10 must read as one bar of five, not as a
    // bar of four and a single beat.
    four.grid.setOnes = { 6, 11 }; // bar 2 holds 2 beats, bar 3 five
    auto talk = track (f.file ("talk.wav"), tc::Grid::speech);
    // Has a set 1 and an exported file too, but speech gets no note with any meter.
    talk.grid.setOnes = { 6 };

    const juce::String exported[] = { "waltz (Tactora 128 BPM).wav", "four (Tactora 128 BPM).wav", "talk.wav" };
    // The note depends on these files being there; what they hold doesn't matter.
    for (const auto& name : exported)
        f.file (name).replaceWithText ("x");
    const juce::StringArray results { exported[0], exported[1], exported[2] };
    const auto out = f.file ("report.csv");

    struct Case
    {
        int meter;
        const char16_t* waltzResult;
        const char16_t* fourResult;
    };
    // Meter 3 keeps waltzes in three and leaves the other tracks in four, so both get notes. Meter
    // 4 exports the waltz in four, where its own bars no longer apply. Meter 0 gives no notes at
    // all.
    const Case cases[] = {
        { 3, u"waltz (Tactora 128 BPM).wav (odd bars: bar 2 in 2/4)", u"four (Tactora 128 BPM).wav (odd bars: bar 2 in 2/4, bar 3 in 5/4)" },
        { 4, u"waltz (Tactora 128 BPM).wav", u"four (Tactora 128 BPM).wav (odd bars: bar 2 in 2/4, bar 3 in 5/4)" },
        { 0, u"waltz (Tactora 128 BPM).wav", u"four (Tactora 128 BPM).wav" },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (tc::batch::writeReport ({ waltz, four, talk }, results, out, c.meter).wasOk());
        const std::u16string expected = header + u"\"waltz.wav\"\tfull track, 3/4\t128.00 BPM\t0.500 s\tyes\t0\t\"" + c.waltzResult
                                        + u"\"\r\n" + u"\"four.wav\"\tfull track\t128.00 BPM\t0.500 s\tyes\t0\t\"" + c.fourResult
                                        + u"\"\r\n" + u"\"talk.wav\"\tspeech\t-\t-\t-\t0\t\"talk.wav\"\r\n";
        EXPECT_EQ (bytesOf (out), utf16le (expected)) << "meter " << c.meter;
    }

    // A result that names no file beside the report gets no note.
    f.file (exported[1]).deleteFile();
    // The same track had a note with meter 4 above, so the deleted file is the only reason for it
    // to be gone.
    ASSERT_TRUE (tc::batch::writeReport ({ four }, { exported[1] }, out, 4).wasOk());
    EXPECT_EQ (bytesOf (out), utf16le (header + u"\"four.wav\"\tfull track\t128.00 BPM\t0.500 s\tyes\t0\t\"four (Tactora 128 BPM).wav\"\r\n"));
}

TEST (Report, AFailedWriteKeepsTheOldReportAndLeavesNoTemporary)
{
    tc::test::LanguageScope english (0);
    Folder f;
    const auto out = f.file ("Tactora batch report.csv");
    out.replaceWithText ("the old report");

    std::vector<tc::Analysis> tracks;
    // Two hundred rows of more than 100 bytes each go far past the limit of 4096 bytes, so the
    // write breaks off partway and not at the start.
    for (int i = 0; i < 200; ++i)
        tracks.push_back (track (f.file ("Song " + juce::String (i) + ".wav")));
    juce::Result result = juce::Result::ok();
    {
        // The limit covers the write alone; the block ends it before the old report is read back.
        const tc::test::FileSizeLimit limit (4096);
        result = tc::batch::writeReport (tracks, {}, out, 4);
    }
    EXPECT_TRUE (result.failed());
    EXPECT_EQ (result.getErrorMessage(), "Can't write " + out.getFullPathName());
    EXPECT_EQ (out.loadFileAsString(), "the old report");
    // The old report is the one file left; a forgotten temporary file would make it two.
    EXPECT_EQ (f.files().size(), 1);

    // A folder that isn't there.
    EXPECT_TRUE (tc::batch::writeReport (tracks, {}, f.file ("gone/report.csv"), 4).failed());
    EXPECT_EQ (f.files().size(), 1);
}
