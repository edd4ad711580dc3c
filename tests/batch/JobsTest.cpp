/*
 * Checks the batch jobs end to end: which tempo a track is exported at, what goes into a Live Set,
 * which audio files an export writes and how names and folders are chosen. Analyses are built by
 * hand or by grooveTrack, passed to exportTempo, saveLiveSet or exportAll, then compared with the
 * results list, the progress calls and the files left in a temporary folder. The progress callback
 * is also the stop switch: returning false ends the job. Expected messages are English, so tests
 * that compare them hold a LanguageScope from before the first job call.
 */
#include "batch/ExportJob.h"
#include "batch/LiveSetJob.h"
#include "batch/OutputName.h"

#include "BatchFixtures.h"
#include "analysis/audio/AudioFormats.h"
#include "support/AudioFixtures.h"
#include "support/TempFolder.h"
#include "writers/ExportNaming.h"

#include <gtest/gtest.h>

using namespace tc::batch;

namespace
{
using Folder = tc::test::TempFolder;
using tc::test::reportLines;
using tc::test::setXml;

// Builds an analysis in memory only, since exportTempo is given no audio here. Three beats are
// enough to pass its beat check; the oneBeat case below cuts them to one and is refused.
tc::Analysis atTempo (double tempo, int kind = tc::Grid::fullTrack)
{
    tc::Analysis a;
    a.file = juce::File ("/music/song.wav");
    a.grid.beats = { 0.0, 0.5, 1.0 };
    a.grid.tempo = tempo;
    a.grid.kind = kind;
    return a;
}

// Returns the AudioTrack elements in document order, or an empty list when LiveSet or Tracks is
// missing. The pointers belong to root, so root must outlive the list.
std::vector<juce::XmlElement*> audioTracks (juce::XmlElement& root)
{
    std::vector<juce::XmlElement*> out;
    if (auto* tracks = root.getChildByName ("LiveSet") != nullptr ? root.getChildByName ("LiveSet")->getChildByName ("Tracks") : nullptr)
        for (auto* t : tracks->getChildWithTagNameIterator ("AudioTrack"))
            out.push_back (t);
    return out;
}

} // namespace

// 120 for a 100 BPM track is exactly 20 % and passes; so does 72.8 for 91, though the
// division lands a hair beyond 0.8 in binary.
TEST (Jobs, TheTwentyPercentRule)
{
    // Needs a name: an unnamed temporary would be destroyed at the end of this line and put the
    // old language back before the first message is made.
    tc::test::LanguageScope english (0);
    struct Case
    {
        // The track's own tempo and the tempo asked for all tracks; 0 for the latter means each
        // track keeps its own.
        double own, allAt;
        // Filled in for refused tracks too: 99.9 asked to go to 120 still reports 120 beside its
        // reason.
        double bpm;
        // Empty when the track may be exported.
        const char* leftOut;
    };
    // The limit is measured against the track's own tempo, from 0.8 to 1.2 times it. 120 / 99.9 is
    // 1.2012 and fails, 120 / 145 is 0.828 and passes, 120 / 150.5 is 0.797 and fails.
    const Case cases[] = {
        { 100.0, 120.0, 120.0, "" },
        { 99.9, 120.0, 120.0, "left out: 120 BPM is more than 20 % away from its own 99.90 BPM" },
        { 145.0, 120.0, 120.0, "" },
        { 150.5, 120.0, 120.0, "left out: 120 BPM is more than 20 % away from its own 150.50 BPM" },
        { 91.0, 72.8, 72.8, "" },
        { 174.126, 0.0, 174.13, "" },           // own tempo, to 0.01
        { 100.0, 250.0, 250.0, "left out: 250 BPM is more than 20 % away from its own 100 BPM" },
    };
    for (const auto& c : cases)
    {
        const auto t = exportTempo (atTempo (c.own), c.allAt);
        EXPECT_DOUBLE_EQ (t.bpm, c.bpm) << c.own << " at " << c.allAt;
        EXPECT_EQ (t.leftOut, c.leftOut) << c.own << " at " << c.allAt;
    }
    // The name carries the rounded export tempo, so 174.126 appears as 174.13.
    EXPECT_EQ (tc::audioexport::fileName (atTempo (174.126), exportTempo (atTempo (174.126), 0).bpm, tc::audioexport::Format::wav),
               "song (Tactora 174.13 BPM).wav");

    // Tempo and beats stay valid here, so the error alone decides. In oneBeat the tempo stays
    // valid and the beat count alone decides.
    auto failed = atTempo (120.0);
    failed.error = "Tactora can't read this file.";
    auto oneBeat = atTempo (120.0);
    oneBeat.grid.beats.resize (1);
    EXPECT_EQ (exportTempo (failed, 0).leftOut, "left out: Tactora can't read this file.");
    EXPECT_EQ (exportTempo (oneBeat, 0).leftOut, "left out: no beat found");
    // Kind and tempo are refused separately with the same words: a speech at exactly the tempo
    // asked for, then a full track whose tempo is 0.
    EXPECT_EQ (exportTempo (atTempo (124.0, tc::Grid::speech), 124.0).leftOut, "left out: a speech has no tempo to export at");
    EXPECT_EQ (exportTempo (atTempo (0.0), 120.0).leftOut, "left out: a speech has no tempo to export at");
}

TEST (Jobs, LiveSetColoursSkipLeftOutTracks)
{
    tc::test::LanguageScope english (0);
    Folder f;
    auto a = tc::test::grooveTrack (f.file ("a.wav"), 120.0);
    // No bad.wav is written, yet the expected reason is the analysis error, so that error takes
    // precedence over the missing file.
    auto bad = tc::test::handMade (f.file ("bad.wav"), 120.0, 8.0, 22050.0);
    bad.error = "Tactora can't read this file.";
    auto c = tc::test::grooveTrack (f.file ("c.wav"), 100.0);
    auto talk = tc::test::grooveTrack (f.file ("talk.wav"), 100.0);
    // A speech is refused by exportTempo but does get a place in a Live Set.
    talk.grid.kind = tc::Grid::speech;
    auto gone = tc::test::grooveTrack (f.file ("gone.wav"), 100.0);
    // The analysis itself stays free of errors, so only a look at the disk while saving can find
    // this track missing.
    gone.file.deleteFile();

    tc::SetOptions options;
    options.tempo = 110.0;
    options.startOnTheOne = true;
    juce::StringArray results;
    // Starts at a value no count can have, as report starts as a failure, so the checks below pass
    // only if the job sets both.
    int placed = -1;
    std::vector<std::pair<int, int>> calls;
    auto report = juce::Result::fail ("unset");
    const auto set = f.file ("My Set.als");
    const auto outcome = saveLiveSet ({ a, bad, c, talk, gone }, set, options, results,
                                      [&] (int done, int n) { calls.emplace_back (done, n); return true; }, &placed, &report);
    ASSERT_TRUE (outcome.wasOk()) << outcome.getErrorMessage();
    EXPECT_TRUE (report.wasOk());
    EXPECT_EQ (placed, 3);
    EXPECT_EQ (results, juce::StringArray ({ "in the Live Set", "left out: Tactora can't read this file.", "in the Live Set",
                                             "in the Live Set", "left out: the file isn't there any more" }));
    // Progress counts finished tracks from 1, and left out tracks count as well.
    EXPECT_EQ (calls, (std::vector<std::pair<int, int>> { { 1, 5 }, { 2, 5 }, { 3, 5 }, { 4, 5 }, { 5, 5 } }));

    auto root = setXml (set);
    ASSERT_NE (root, nullptr);
    const auto tracks = audioTracks (*root);
    ASSERT_EQ (tracks.size(), 3u);
    // Indexed by place in the set, not in the input: c comes third in the input but has the second
    // colour here.
    const int colours[] = { 26, 14, 3 };
    const char* names[] = { "a", "c", "talk" };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (tracks[i]->getChildByName ("Color")->getIntAttribute ("Value"), colours[i]);
        EXPECT_EQ (tracks[i]->getChildByName ("Name")->getChildByName ("EffectiveName")->getStringAttribute ("Value"), names[i]);
    }
    const auto lines = reportLines (f.file ("My Set report.csv"));
    ASSERT_EQ (lines.size(), 6);
    EXPECT_TRUE (lines[2].startsWith ("\"bad.wav\"\t-\t-\t-\t-\t-\t")) << lines[2];
}

TEST (Jobs, LiveSetFailuresWriteNothing)
{
    tc::test::LanguageScope english (0);
    Folder f;
    auto a = tc::test::grooveTrack (f.file ("a.wav"), 120.0);
    const auto set = f.file ("Set.als");

    // Stopped after the first track: no set, no report.
    juce::StringArray results;
    int placed = -1;
    // The first call comes with done at 1, so 1 < 1 is false and the job stops there, with one
    // result and one track counted as placed.
    auto outcome = saveLiveSet ({ a, a }, set, {}, results, [] (int done, int) { return done < 1; }, &placed);
    EXPECT_EQ (outcome.getErrorMessage(), "Stopped.");
    EXPECT_EQ (results.size(), 1);
    EXPECT_EQ (placed, 1);

    results.clear();
    auto failed = a;
    failed.error = "Tactora can't read this file.";
    outcome = saveLiveSet ({ failed }, set, {}, results, {}, &placed);
    EXPECT_EQ (outcome.getErrorMessage(), "None of these tracks can go into a Live Set.");
    EXPECT_EQ (placed, 0);

    results.clear();
    // One track over the limit. The count handed back is the full 201 although nothing is written.
    outcome = saveLiveSet (std::vector<tc::Analysis> (201, a), set, {}, results, {}, &placed);
    EXPECT_EQ (outcome.getErrorMessage(), "A Live Set takes up to 200 tracks. Export audio files, or warp fewer at once.");
    EXPECT_EQ (placed, 201);

    EXPECT_EQ (f.files().size(), 1); // a.wav alone
}

// An MP3 needs a WAV copy for Live: it goes to "<set> Audio" beside the set.
TEST (Jobs, LiveSetCopiesGoBesideTheSet)
{
    Folder f;
    const auto source = f.file ("x.wav");
    auto track = tc::test::grooveTrack (source, 120.0);
    const auto ogg = f.file ("song.ogg");
    ASSERT_TRUE (tc::test::writeAudio (ogg, tc::test::readAudio (source), 22050.0));
    // Points the analysis of x.wav at an Ogg file with the same sound. handMade cleared needsWav
    // for the .wav name, so it has to be set by hand.
    track.file = ogg;
    track.needsWav = true;

    juce::StringArray results;
    const auto set = f.file ("My Set.als");
    ASSERT_TRUE (saveLiveSet ({ track }, set, {}, results, {}, nullptr).wasOk());
    EXPECT_TRUE (f.file ("My Set Audio/song.wav").existsAsFile());
    // The set must refer to the copy by its full path, not to the Ogg file.
    EXPECT_TRUE (setXml (set)->toString().contains (f.file ("My Set Audio/song.wav").getFullPathName()));
}

TEST (Jobs, ExportStoppedDuringTheThirdOfFive)
{
    tc::test::LanguageScope english (0);
    Folder f;
    std::vector<tc::Analysis> tracks;
    for (int i = 0; i < 5; ++i)
        tracks.push_back (tc::test::grooveTrack (f.file ("t" + juce::String (i) + ".wav"), 120.0, 6.0));
    const auto out = f.file ("batch");
    out.createDirectory();

    juce::StringArray results;
    auto report = juce::Result::fail ("unset");
    // The index counts from 0, unlike the Live Set's progress. Tracks 0 and 1 run through; track 2
    // is let in at fraction 0.0 and stopped at its next step, in the middle of rendering.
    const int written = exportAll (tracks, out, {}, results,
                                   [] (int index, int, double fraction) { return index < 2 || fraction == 0.0; }, &report);
    EXPECT_EQ (written, 2);
    EXPECT_TRUE (report.wasOk());
    // The stopped track gets an entry, the two after it get none.
    EXPECT_EQ (results, juce::StringArray ({ "t0 (Tactora 120 BPM).wav", "t1 (Tactora 120 BPM).wav", "Stopped." }));
    EXPECT_EQ (out.findChildFiles (juce::File::findFiles, false, "*.wav").size(), 2);

    const auto lines = reportLines (out.getChildFile ("Tactora batch report.csv"));
    // The report still lists all five tracks under its heading; those never reached end in an
    // empty last column.
    ASSERT_EQ (lines.size(), 6);
    EXPECT_TRUE (lines[3].endsWith ("\t\"Stopped.\""));
    EXPECT_TRUE (lines[4].endsWith ("\t\"\""));
    EXPECT_TRUE (lines[5].endsWith ("\t\"\""));
}

// Tracks render side by side, yet the export reads as one track after another: two tracks
// of one name get their names in track order though the second finishes first, the
// progress never goes back, and a stop leaves nothing of the tracks after it behind (no
// file, no temporary).
TEST (Jobs, ExportSideBySideAsOneAfterAnother)
{
    tc::test::LanguageScope english (0);
    Folder f;
    f.file ("a").createDirectory();
    f.file ("b").createDirectory();
    // The first track is four times as long as the others, so with four workers the second can
    // finish before it. Both are called song.wav, in different folders.
    const std::vector<tc::Analysis> tracks {
        tc::test::grooveTrack (f.file ("a/song.wav"), 120.0, 16.0), tc::test::grooveTrack (f.file ("b/song.wav"), 120.0, 4.0),
        tc::test::grooveTrack (f.file ("t2.wav"), 120.0, 4.0), tc::test::grooveTrack (f.file ("t3.wav"), 120.0, 4.0),
        tc::test::grooveTrack (f.file ("t4.wav"), 120.0, 4.0),
    };

    std::vector<juce::StringArray> outcomes;
    for (const int workers : { 1, 4 })
    {
        const auto out = f.file ("batch " + juce::String (workers));
        out.createDirectory();
        juce::StringArray results;
        int last = 0;
        bool backwards = false;
        const int written = exportAll (
            tracks, out, {}, results,
            [&] (int index, int, double fraction) {
                // Stays true once an index lower than the previous one has been seen.
                backwards = backwards || index < last;
                last = index;
                // Stops inside the fourth track, index 3, so three files are complete.
                return index < 3 || fraction == 0.0;
            },
            nullptr, { workers, 1LL << 32 });
        EXPECT_EQ (written, 3) << workers;
        EXPECT_FALSE (backwards) << workers;
        EXPECT_EQ (results, juce::StringArray ({ "song (Tactora 120 BPM).wav", "song (Tactora 120 BPM)(2).wav",
                                                 "t2 (Tactora 120 BPM).wav", "Stopped." }))
            << workers;
        juce::StringArray names;
        // No name pattern, so a leftover temporary file would show up in the list too.
        for (const auto& file : out.findChildFiles (juce::File::findFiles, false))
            names.add (file.getFileName());
        // The order of a folder search isn't fixed. Sorting is case-sensitive, which puts the
        // capital T first and "(2)" before ".wav".
        names.sort (false);
        EXPECT_EQ (names, juce::StringArray ({ "Tactora batch report.csv", "song (Tactora 120 BPM)(2).wav",
                                               "song (Tactora 120 BPM).wav", "t2 (Tactora 120 BPM).wav" }))
            << workers;
        outcomes.push_back (results);
    }
    EXPECT_EQ (outcomes[0], outcomes[1]);
}

TEST (Jobs, ExportWritesReadableFilesAndSaysWhyOthersAreLeftOut)
{
    tc::test::LanguageScope english (0);
    Folder f;
    // Asked for 120, fast has a ratio of 0.83 and waltz exactly 1.2, so both pass; slow needs
    // 1.2012 and is left out.
    auto fast = tc::test::grooveTrack (f.file ("fast.wav"), 145.0, 6.0);
    auto slow = tc::test::grooveTrack (f.file ("slow.wav"), 99.9, 6.0);
    auto waltz = tc::test::grooveTrack (f.file ("waltz.wav"), 100.0, 6.0, 3);
    auto gone = tc::test::grooveTrack (f.file ("gone.wav"), 120.0, 6.0);
    gone.file.deleteFile();
    const auto out = f.file ("batch");
    out.createDirectory();
    // A file of the same name is there already: the export takes the next free name.
    out.getChildFile ("fast (Tactora 120 BPM).aif").replaceWithText ("x");

    tc::AudioOptions options;
    options.format = tc::audioexport::Format::aiff;
    options.tempo = 120.0;
    options.meter = 3;
    juce::StringArray results;
    std::vector<int> starts;
    const int written = exportAll ({ fast, slow, waltz, gone }, out, options, results, [&] (int index, int, double fraction) {
        // Repeated calls at 0.0 for one track are noted once. Left out tracks announce their start
        // too, hence all four indices below.
        if (fraction == 0.0 && (starts.empty() || starts.back() != index))
            starts.push_back (index);
        return true;
    });
    EXPECT_EQ (written, 2);
    EXPECT_EQ (starts, (std::vector<int> { 0, 1, 2, 3 }));
    EXPECT_EQ (results.joinIntoString ("|"), juce::StringArray ({ "fast (Tactora 120 BPM)(2).aif",
                                             "left out: 120 BPM is more than 20 % away from its own 99.90 BPM",
                                             "waltz (Tactora 120 BPM).aif", "left out: Can't read gone.wav" })
                                               .joinIntoString ("|"));
    for (const auto* name : { "fast (Tactora 120 BPM)(2).aif", "waltz (Tactora 120 BPM).aif" })
    {
        // createReaderFor hands over ownership of the reader, and gives null for a file it can't
        // open.
        std::unique_ptr<juce::AudioFormatReader> reader (tc::formats().createReaderFor (out.getChildFile (name)));
        ASSERT_NE (reader, nullptr) << name;
        EXPECT_GT (reader->lengthInSamples, 0) << name;
    }

    // Nothing exportable: the folder still gets its report.
    const auto empty = f.file ("empty");
    empty.createDirectory();
    results.clear();
    EXPECT_EQ (exportAll ({ slow }, empty, options, results, {}), 0);
    EXPECT_EQ (empty.findChildFiles (juce::File::findFiles, false).size(), 1);
    EXPECT_TRUE (empty.getChildFile ("Tactora batch report.csv").existsAsFile());
}

TEST (Jobs, OutputNamesAndBatchFolders)
{
    Folder f;
    // Months count from 0 in juce::Time, so 4 is May. The 27 seconds don't appear in the name.
    const juce::Time may (2025, 4, 1, 14, 3, 27, 0, true);
    EXPECT_EQ (outputName (may), "Tactora Batch 2025-05-01 14-03");

    const auto first = createBatchFolder (f.folder, outputName (may));
    // Two batches in the same minute ask for the same name; the second gets a numbered folder
    // instead of sharing the first.
    const auto second = createBatchFolder (f.folder, outputName (may));
    EXPECT_EQ (first.getFileName(), "Tactora Batch 2025-05-01 14-03");
    EXPECT_EQ (second.getFileName(), "Tactora Batch 2025-05-01 14-03(2)");
    EXPECT_TRUE (first.isDirectory() && second.isDirectory());
    // A folder that can't be made.
    EXPECT_EQ (createBatchFolder (juce::File ("/proc/self"), "x"), juce::File());
}
