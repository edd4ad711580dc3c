/*
 * Saves Live Sets into a temporary folder and judges each save by the message it returns, the
 * names it leaves in the folder and, where it succeeds, the set read back from disk. The tests
 * render their own audio with writeTrack and describe it with trackOf, so no analysis runs. The
 * track and the options from setOptions then go into saveSet, and namesIn shows what that left
 * behind.
 */
#include "ui/main/SaveJob.h"

#include "analysis/Analysis.h"
#include "support/AudioFiles.h"
#include "support/AudioFixtures.h"
#include "support/LiveSets.h"
#include "support/ReadOnlyFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using tc::test::TempFolder;
namespace flow = tc::saveflow;

// A steady 120 BPM track in 4 over a real file, its grid as the analysis would give it.
tc::Analysis trackOf (const juce::File& file, double seconds = 8.0)
{
    // The file isn't opened here, so `seconds` has to match the length given to writeTrack. With 8
    // s the length is 176400 samples and the 16 beats run from 0.25 to 7.75 s.
    tc::Analysis a;
    a.file = file;
    a.sampleRate = 22050.0;
    a.lengthInSamples = (juce::int64) (seconds * 22050.0);
    a.numChannels = 1;
    // Any other format is marked as needing a wav copy. The tests use an ogg where the audio
    // folder beside the set matters, and a wav where the set should be the one file written.
    a.needsWav = ! file.hasFileExtension ("wav");
    a.grid.tempo = 120.0;
    for (double t = 0.25; t < seconds; t += 0.5)
        a.grid.beats.push_back (t);
    return a;
}

juce::File writeTrack (const TempFolder& temp, const juce::String& name, double seconds = 8.0)
{
    const auto file = temp.file ("tracks").getChildFile (name);
    file.getParentDirectory().createDirectory();
    const auto mono = tc::synthetic::groove (120.0, seconds, 22050.0, true);
    juce::AudioBuffer<float> buffer (1, (int) mono.size());
    buffer.copyFrom (0, 0, mono.data(), (int) mono.size());
    // This is an EXPECT because an ASSERT returns without a value, which doesn't compile in a
    // function that returns a File.
    EXPECT_TRUE (tc::test::writeAudio (file, buffer, 22050.0));
    return file;
}

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;
    // The search goes into subfolders and the names stay relative to `folder`, so a copied track
    // shows up as "Song [Tactora] Audio/Song.wav".
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        names.add (f.getRelativePathFrom (folder));
    // A folder search promises no order, so the names are sorted, with case counting, to compare
    // with a literal list. A space sorts before a dot, which puts "Song [Tactora] Audio" ahead of
    // "Song [Tactora].als".
    names.sort (false);
    return names;
}

// Everything that can be told before writing is told before anything is written.
TEST (SaveJob, ProblemsFoundBeforeWriting)
{
    TempFolder temp;
    const auto wav = writeTrack (temp, "Song.wav");
    const auto ogg = writeTrack (temp, "Song.ogg");
    const auto sets = temp.file ("sets");
    sets.createDirectory();
    // A folder with the set's own name: the path exists, but no file can be written there.
    sets.getChildFile ("Taken.als").createDirectory();
    sets.getChildFile ("Blocked Audio").create(); // where the copy's folder would go

    auto failed = trackOf (wav);
    failed.error = "Tactora can't read this file.";
    auto oneBeat = trackOf (wav);
    oneBeat.grid.beats.resize (1);
    // The track names a file that was there and is then deleted, so its grid is usable and only
    // the audio is missing.
    const auto deleted = temp.file ("tracks/Deleted.wav");
    ASSERT_TRUE (wav.copyFileTo (deleted));
    const auto gone = trackOf (deleted);
    ASSERT_TRUE (deleted.deleteFile());

    const struct
    {
        tc::Analysis a;
        juce::File set;
        juce::String problem;
    } cases[] = {
        { failed, sets.getChildFile ("A.als"), "Nothing to export." },
        { oneBeat, sets.getChildFile ("A.als"), "Nothing to export." },
        { gone, sets.getChildFile ("A.als"), "Can't read Deleted.wav" },
        { trackOf (wav), temp.file ("missing/A.als"), "Can't write " + temp.file ("missing/A.als").getFullPathName() },
        { trackOf (wav), sets.getChildFile ("Taken.als"), "Can't write " + sets.getChildFile ("Taken.als").getFullPathName() },
        { trackOf (ogg), sets.getChildFile ("Blocked.als"),
          "Can't write " + sets.getChildFile ("Blocked Audio").getFullPathName() },
        { trackOf (wav), sets.getChildFile ("A.als"), "" },
        { trackOf (ogg), sets.getChildFile ("A.als"), "" },
    };
    // Taken once the obstacles above are in place, so the later comparisons show only what the
    // calls themselves add or remove.
    const auto before = namesIn (sets);
    for (const auto& c : cases)
    {
        EXPECT_EQ (flow::saveProblem (c.a, c.set), c.problem) << c.set.getFileName();
        // Only the cases with a problem go on to saveSet, which must refuse with the same message.
        // The two good ones would really write A.als and so change the listing compared below.
        if (c.problem.isNotEmpty())
        {
            EXPECT_EQ (flow::saveSet (c.a, c.set, flow::setOptions (c.a, tc::MarkerSpacing::everyBeat, 4, false), {}).getErrorMessage(), c.problem);
        }
    }
    EXPECT_EQ (namesIn (sets), before);

    // A folder nobody may write in, root included.
    const tc::test::ReadOnlyFolder readOnly (sets);
    // Where the folder can still be written in, the last check would mean nothing, so the test
    // ends here; the checks above have already run.
    if (! readOnly.holds())
        GTEST_SKIP() << "no read-only folder here";
    // The same track and path gave no problem in the table above, so the folder's permission alone
    // makes the difference.
    EXPECT_EQ (flow::saveProblem (trackOf (wav), sets.getChildFile ("A.als")),
               "Can't write " + sets.getChildFile ("A.als").getFullPathName());
    EXPECT_EQ (namesIn (sets), before);
}

// The set of a track in 4 and of a speech: what the save passes the writers.
TEST (SaveJob, TheSetItWrites)
{
    TempFolder temp;
    const auto ogg = writeTrack (temp, "Song.ogg");
    const auto sets = temp.file ("sets");
    sets.createDirectory();

    auto song = trackOf (ogg);
    const auto set = sets.getChildFile ("Song [Tactora].als");
    const auto written = flow::saveSet (song, set, flow::setOptions (song, tc::MarkerSpacing::everyBeat, 4, true), {});
    ASSERT_TRUE (written.wasOk()) << written.getErrorMessage();
    // The audio folder takes its name from the set, the wav inside it from the track.
    EXPECT_EQ (namesIn (sets), juce::StringArray ({ "Song [Tactora] Audio", "Song [Tactora] Audio/Song.wav",
                                                    "Song [Tactora].als" }));
    auto root = tc::test::readLiveSet (set);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (tc::test::setValue (*root, "MainTrack/DeviceChain/Mixer/Tempo/Manual"), "120");
    EXPECT_EQ (tc::test::setValue (*root, "MainTrack/DeviceChain/Mixer/TimeSignature/Manual"), "201");
    // A marker on every beat, each on its beat number counted from the 1.
    const auto markers = tc::test::warpMarkers (*root);
    // A marker pairs seconds in the audio with a beat number: the beat at 0.25 s must sit on 0,
    // the one at 1.75 s on 3. The search looks for each beat among all the markers, so extra
    // markers don't fail the test.
    for (size_t i = 0; i < song.grid.beats.size(); ++i)
        EXPECT_TRUE (std::any_of (markers.begin(), markers.end(), [&] (const auto& m) {
            return std::abs (m.first - song.grid.beats[i]) < 1e-9 && std::abs (m.second - (double) i) < 1e-9;
        })) << i;
    EXPECT_EQ (tc::at (tc::test::firstClip (*root), "IsWarped")->getStringAttribute ("Value"), "true");

    // A speech: at 124 BPM, not warped.
    auto speech = song;
    // Only the kind changes. The beats and the tempo of 120 stay in the grid, so the 124 and the
    // missing warp below come from the kind alone.
    speech.grid.kind = tc::Grid::speech;
    const auto talk = sets.getChildFile ("Talk.als");
    ASSERT_TRUE (flow::saveSet (speech, talk, flow::setOptions (speech, tc::MarkerSpacing::everyBeat, 4, true), {}).wasOk());
    root = tc::test::readLiveSet (talk);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (tc::test::setValue (*root, "MainTrack/DeviceChain/Mixer/Tempo/Manual"), "124");
    EXPECT_EQ (tc::at (tc::test::firstClip (*root), "IsWarped")->getStringAttribute ("Value"), "false");
}

// A set that fails half-way leaves the old one as it was, and no temporary; a stopped
// copy writes nothing at all.
TEST (SaveJob, AFailureLeavesTheOldSet)
{
    TempFolder temp;
    const auto wav = writeTrack (temp, "Song.wav");
    const auto ogg = writeTrack (temp, "Long.ogg", 20.0);
    const auto sets = temp.file ("sets");
    sets.createDirectory();
    const auto set = sets.getChildFile ("Song.als");
    ASSERT_TRUE (set.replaceWithText ("the old set"));

    // The limit lives only inside this lambda, and both audio files were written before it. The
    // track is a wav, so no audio copy can hit the limit before the set does.
    const auto written = [&] {
        const tc::test::FileSizeLimit limit (2048); // the new set is larger: its write fails part-way
        const auto track = trackOf (wav);
        return flow::saveSet (track, set, flow::setOptions (track, tc::MarkerSpacing::everyBeat, 4, false), {});
    }();
    EXPECT_EQ (written.getErrorMessage(), "Can't write " + set.getFullPathName());
    EXPECT_EQ (set.loadFileAsString(), "the old set");
    // The listing would also show a leftover temporary file, whatever its name.
    EXPECT_EQ (namesIn (sets), juce::StringArray ({ "Song.als" }));

    int calls = 0;
    // The 20 s repeat the length the ogg was written with. They give the copy enough work to
    // report progress more than once, which the stop below depends on.
    const auto long20 = trackOf (ogg, 20.0);
    // The callback returns true on its first call and false from the second on, so the copy is
    // stopped after it has begun, not refused at the start.
    const auto stopped = flow::saveSet (long20, sets.getChildFile ("Long.als"),
                                        flow::setOptions (long20, tc::MarkerSpacing::everyBeat, 4, false),
                                        [&] (double) { return ++calls < 2; });
    EXPECT_EQ (stopped.getErrorMessage(), "Cancelled");
    EXPECT_EQ (namesIn (sets), juce::StringArray ({ "Long Audio", "Song.als" })); // the copy's folder, empty
}

} // namespace
