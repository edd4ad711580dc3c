/*
 * Runs the batch track list without its window, from adding files through warping to the saved
 * Live Set or the exported folder. The tests call the list as the panel would, then pump the
 * message loop until the list reaches a state, since a job works on its own thread and its end is
 * handled through messages. Items are shared with that thread, so they are read and changed under
 * the list's lock while a job may run. One job runs at a time: tracks added during another job
 * wait, and warping takes them up afterwards.
 */
#include "batch/TrackList.h"

#include "BatchFixtures.h"
#include "services/Settings.h"
#include "support/FakeOpener.h"
#include "support/TempFolder.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tc::batch;
using tc::StatusLine;
namespace colours = tc::space::colours;

namespace
{
using Folder = tc::test::TempFolder;

// The longest a test waits for a state, in milliseconds. The wait ends as soon as the condition
// holds, so a generous limit costs time only when a test fails.
constexpr int waitMs = 120000;

// Gives each test the English language, a folder of its own and default choices. The fixture
// outlives the local track lists in a test body, so the folder and the list of revealed files are
// still there while a list waits for its last job to end.
class BatchCore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tc::test::temporaryHome();
        // The choices are stored in the settings and would otherwise carry over: a gap of 0 left
        // by one test would break another that expects the default of 8 bars.
        for (const auto* key : { "batchGap", "batchWaltzes", "batchTempo", "exportFormat", "exportFolder" })
            tc::appSettings().removeValue (key);
    }

    // A track list that records what it would show instead of starting the file manager,
    // with three tracks at work at once whatever the machine.
    std::unique_ptr<TrackList> makeCore (bool autoZovo = true)
    {
        auto trackList = std::make_unique<TrackList> (autoZovo);
        trackList->reveal = [this] (const juce::File& f) { revealed.push_back (f); };
        // Must be set before files are added, as adding them starts the warp at once. The shift
        // needs the LL: 1 << 32 doesn't fit a 32-bit int.
        trackList->limits = { 3, 1LL << 32 };
        return trackList;
    }

    // Both halves are needed. Tracks that came in during another job still wait when that job
    // ends, so for a moment no job runs and yet the list isn't finished. After STOP the remaining
    // tracks stay waiting, so this remains false until GO ON has warped them.
    static bool idle (const TrackList& trackList)
    {
        return ! trackList.jobRunning() && ! trackList.counts().busy();
    }

    static int stateOf (TrackList& trackList, size_t index)
    {
        // The state is copied out under the lock, which is released again on return. The job may
        // move the item on right after, so a caller that needs a state to last has to choose one
        // that does, such as a long track that is warping.
        const juce::ScopedLock sl (trackList.lock);
        return trackList.items[index].state;
    }

    // Groove files at the given tempos, `seconds` long each.
    std::vector<juce::File> grooves (const std::vector<double>& tempos, double seconds = 8.0)
    {
        std::vector<juce::File> files;
        for (size_t i = 0; i < tempos.size(); ++i)
        {
            files.push_back (folder.file ("track " + juce::String ((int) i + 1) + ".wav"));
            tc::test::kickGroove (files.back(), tempos[i], seconds);
        }
        return files;
    }

    tc::test::LanguageScope english { 0 };
    Folder folder;
    std::vector<juce::File> revealed;
};

// Paths that need not exist. They suit lists made without automatic warping, where nothing opens
// the files.
std::vector<juce::File> names (const char* stem, int count)
{
    std::vector<juce::File> out;
    for (int i = 0; i < count; ++i)
        out.push_back (juce::File ("/music").getChildFile (stem + juce::String (i) + ".wav"));
    return out;
}
} // namespace

TEST_F (BatchCore, AddingFilesSaysWhatCameIn)
{
    struct Case
    {
        const char* name;
        int before, added, leftOut;
        int count;
        StatusLine status;
    };
    // The count stops at 1000: 998 + 5 is 1003, so 3 are left out. Tracks already dropped while
    // the files were gathered come in as their own number and are reported the same way, here 200
    // with a full thousand added. 140 + 60 is exactly 200, which a Live Set still takes, so there
    // is no warning.
    const Case cases[] = {
        { "998 + 5", 998, 5, 0, 1000,
          { "A batch takes up to 1000 tracks: 3 were left out. A Live Set takes up to 200 tracks. Export audio files, or warp fewer at once.",
            colours::gold } },
        { "150 + 60", 150, 60, 0, 210,
          { "210 tracks in the batch: a Live Set takes up to 200. For one set, drop fewer at once; EXPORT ALL takes them all.",
            colours::gold } },
        { "140 + 60", 140, 60, 0, 200, { "60 tracks added.", colours::dim } },
        { "cut by the gathering", 0, 1000, 200, 1000,
          { "A batch takes up to 1000 tracks: 200 were left out. A Live Set takes up to 200 tracks. Export audio files, or warp fewer at once.",
            colours::gold } },
        { "one", 0, 1, 0, 1, { "1 track added.", colours::dim } },
    };
    for (const auto& c : cases)
    {
        auto trackList = makeCore (false);
        EXPECT_EQ (trackList->status.text, "Warping starts by itself. Drop more tracks here to add them.");
        // With 0 before, this adds an empty list. Its status doesn't matter, as the next call
        // replaces it.
        trackList->addFiles (names ("old ", c.before), 0);
        trackList->addFiles (names ("new ", c.added), c.leftOut);
        EXPECT_EQ (trackList->counts().total, c.count) << c.name;
        EXPECT_EQ (trackList->status, c.status) << c.name;
        EXPECT_FALSE (trackList->jobRunning());
    }

    // Nothing new; a name differing only in case is another file here.
    auto trackList = makeCore (false);
    trackList->addFiles ({ juce::File ("/music/Song.wav") }, 0);
    // The same path is given twice and is in the list already, so neither copy may add a row.
    trackList->addFiles ({ juce::File ("/music/Song.wav"), juce::File ("/music/Song.wav") }, 0);
    EXPECT_EQ (trackList->status, (StatusLine { "Those tracks are in the batch already.", colours::dim }));
    trackList->addFiles ({ juce::File ("/music/song.wav") }, 0);
    EXPECT_EQ (trackList->counts().total, 2);

    // Only a warped row opens in the main window.
    {
        const juce::ScopedLock sl (trackList->lock);
        trackList->items[1].state = Item::warped;
        trackList->items.push_back ({ juce::File ("/music/bad.wav"), {}, Item::notRead });
    }
    EXPECT_EQ (trackList->fileToOpen (1), juce::File ("/music/song.wav"));
    // One row before the list, one that waits, one that was not read and one past the end: each
    // gives an empty File instead of reading outside the list.
    for (const int row : { -1, 0, 2, 3 })
        EXPECT_EQ (trackList->fileToOpen (row), juce::File()) << row;
}

TEST_F (BatchCore, StopDuringTheThirdOfFiveThenGoOn)
{
    auto files = grooves ({ 120, 120, 120, 120, 120 });
    // The third is long enough to be caught while it warps.
    tc::synthetic::writeWav (files[2], { tc::test::barGroove (120, 4, 240.0, 22050.0) }, 22050.0);

    auto trackList = makeCore();
    int changes = 0;
    trackList->onChange = [&changes] { ++changes; };
    trackList->addFiles (files, 0);
    EXPECT_EQ (trackList->currentJob(), Job::zovo);
    // A second job is turned down while one runs, and the function handed in must not be called,
    // neither now nor later. If it ever is, the test fails there.
    EXPECT_FALSE (trackList->startJob (Job::exportAudio, [] (juce::Thread&) { ADD_FAILURE() << "a second job ran"; }));

    // Results land in list order, so the third shows as warping only once the first two are done.
    // That is why both can be expected as warped after the stop.
    ASSERT_TRUE (tc::test::pumpUntil ([&] { return stateOf (*trackList, 2) == Item::warping; }, waitMs));
    EXPECT_EQ (trackList->controlState().stopGoCaption, "STOP");
    trackList->stopOrGoOn();
    ASSERT_TRUE (tc::test::pumpUntil ([&] { return ! trackList->jobRunning(); }, waitMs));
    EXPECT_EQ (stateOf (*trackList, 0), Item::warped);
    EXPECT_EQ (stateOf (*trackList, 1), Item::warped);
    // The fourth and fifth are worked on beside the third and may even have finished before the
    // stop. Their results can't land ahead of it, so all three go back to waiting.
    for (size_t i = 2; i < 5; ++i)
        EXPECT_EQ (stateOf (*trackList, i), Item::waiting) << i;
    EXPECT_EQ (trackList->status, (StatusLine { "Stopped. GO ON warps the rest.", colours::gold }));
    EXPECT_GT (changes, 0);

    // No new job starts by itself; the button reads GO ON.
    tc::test::pumpUntil ([] { return false; }, 200);
    EXPECT_FALSE (trackList->jobRunning());
    const auto controls = trackList->controlState();
    EXPECT_TRUE (controls.stopGoVisible);
    EXPECT_EQ (controls.stopGoCaption, "GO ON");
    EXPECT_FALSE (controls.saveSetEnabled); // tracks still wait

    trackList->stopOrGoOn();
    EXPECT_EQ (trackList->currentJob(), Job::zovo);
    ASSERT_TRUE (tc::test::pumpUntil ([&] { return stateOf (*trackList, 2) != Item::waiting; }, waitMs));
    EXPECT_EQ (stateOf (*trackList, 3), Item::waiting); // GO ON starts with the third
    ASSERT_TRUE (tc::test::pumpUntil ([&] { return idle (*trackList); }, waitMs));

    EXPECT_EQ (trackList->status.colour, colours::green);
    EXPECT_EQ (trackList->controls.setTempoText, "120");
    // The real pace depends on the machine, so the test asks only that it has moved away from 6 s.
    EXPECT_NE (trackList->secondsPerTrack, 6.0);
    const juce::ScopedLock sl (trackList->lock);
    for (const auto& item : trackList->items)
    {
        EXPECT_EQ (item.state, Item::warped) << item.file.getFileName();
        // A warped item keeps its grid and no samples or model output at all.
        EXPECT_GE (item.analysis.grid.beats.size(), 2u);
        // Capacity is checked rather than size: clear() would bring the size to 0 and still keep
        // the memory, which adds up over a batch of 1000 tracks.
        EXPECT_EQ (item.analysis.mono.capacity(), 0u);
        EXPECT_EQ (item.analysis.frames.beat.capacity(), 0u);
        EXPECT_EQ (item.analysis.frames.downbeat.capacity(), 0u);
    }
}

// Short tracks behind a long one finish first, yet the list fills from the top: the done
// items are always the first ones and only the first one not done shows as warping.
TEST_F (BatchCore, SideBySideResultsLandInListOrder)
{
    auto files = grooves ({ 120, 100, 110, 130, 140, 90, 120 });
    // Overwrites the second file with two minutes at the same tempo. The short ones behind it are
    // then finished long before it is.
    tc::test::kickGroove (files[1], 100, 120.0);
    auto trackList = makeCore();
    trackList->addFiles (files, 0);

    bool inOrder = true;
    std::vector<int> seen;
    ASSERT_TRUE (tc::test::pumpUntil ([&] {
        // The lock is held for the whole look at the list, so the states belong to one moment. A
        // juce::CriticalSection can be taken again by the thread that holds it, so calls on the
        // list further down can't block on it.
        const juce::ScopedLock sl (trackList->lock);
        bool doneSoFar = true;
        int warping = 0;
        for (const auto& item : trackList->items)
        {
            const bool done = item.state == Item::warped || item.state == Item::notRead;
            // A done item may only follow done items, and a warping one must come right after
            // them. With warped, warping, warped, the second turns doneSoFar off and the third
            // then breaks the order. The flag is never set back to true, so a single bad look
            // fails the test.
            inOrder = inOrder && (doneSoFar || ! done) && (item.state != Item::warping || doneSoFar);
            warping += item.state == Item::warping ? 1 : 0;
            doneSoFar = doneSoFar && done;
        }
        inOrder = inOrder && warping <= 1;
        seen.push_back (warping);
        return ! trackList->jobRunning() && ! trackList->counts().busy();
    }, waitMs));
    EXPECT_TRUE (inOrder);
    // Proves that the loop saw the list at work at least once. Had it looked only after the end,
    // the order would have held without being tested.
    EXPECT_NE (std::find (seen.begin(), seen.end(), 1), seen.end());
    const juce::ScopedLock sl (trackList->lock);
    for (const auto& item : trackList->items)
        EXPECT_EQ (item.state, Item::warped) << item.file.getFileName();
    // The tempos differ from file to file, so a result stored in another track's row would show
    // here.
    EXPECT_NEAR (trackList->items[1].analysis.grid.tempo, 100.0, 1.0);
    EXPECT_NEAR (trackList->items[4].analysis.grid.tempo, 140.0, 1.0);
}

TEST_F (BatchCore, TempoBoxesAndTheEndOfWarping)
{
    auto files = grooves ({ 100, 110, 130 });
    const auto unreadable = folder.file ("text.wav");
    unreadable.replaceWithText ("not audio at all");
    const auto tooShort = folder.file ("short.wav");
    tc::synthetic::writeWav (tooShort, { tc::test::barGroove (120, 4, 2.0, 22050.0) }, 22050.0);

    auto trackList = makeCore();
    trackList->addFiles ({ unreadable, tooShort }, 0);
    ASSERT_TRUE (tc::test::pumpUntil ([&] { return idle (*trackList); }, waitMs));
    EXPECT_EQ (trackList->status, (StatusLine { "None of these tracks could be read: the list says why.", colours::alert }));
    // No track gave a tempo, and the box still holds 120, so it is never left empty.
    EXPECT_EQ (trackList->controls.setTempoText, "120");
    {
        const juce::ScopedLock sl (trackList->lock);
        EXPECT_EQ (trackList->items[0].state, Item::notRead);
        EXPECT_EQ (trackList->items[0].analysis.error, "Tactora can't read this file.");
        EXPECT_EQ (trackList->items[1].analysis.error, "This file is too short to find a beat in (under 4 seconds).");
    }

    // Typed before the next tracks come in. The box for the set must keep this value when warping
    // ends, while the other box, which nobody touched, is filled in.
    trackList->typeSetTempo ("99");
    trackList->addFiles (files, 0);
    ASSERT_TRUE (tc::test::pumpUntil ([&] { return idle (*trackList); }, waitMs));
    // The two files that failed earlier are still in the list. The line speaks of the run that
    // just ended, in which every new track was read.
    EXPECT_EQ (trackList->status.text,
               "All warped. Listen to the orange ones first (double-click opens a track), then save or export.");
    EXPECT_EQ (trackList->controls.setTempoText, "99");    // the user's, kept
    EXPECT_EQ (trackList->controls.allAtTempoText, "110"); // the median
    // Counts the whole list and not just what its name says: three warped tracks and the two that
    // were not read.
    EXPECT_EQ (trackList->warpedTracks().size(), 5u);
}

TEST_F (BatchCore, TracksAddedDuringALiveSetWaitThenWarp)
{
    auto files = grooves ({ 120, 120 });
    auto trackList = makeCore();
    trackList->addFiles ({ files[0] }, 0);
    ASSERT_TRUE (tc::test::pumpUntil ([&] { return idle (*trackList); }, waitMs));

    // Cancelling the chooser changes nothing.
    auto start = trackList->prepareLiveSet();
    ASSERT_TRUE (start.has_value());
    EXPECT_EQ (start->proposed.getParentDirectory(), tc::defaultExportFolder());
    EXPECT_TRUE (start->proposed.getFileName().startsWith ("Tactora Batch "));
    const auto before = trackList->status;
    // An empty File is what a cancelled chooser hands over. No job may start and the status has to
    // stay as it was.
    trackList->saveLiveSetAs ({}, start->snapshot);
    EXPECT_FALSE (trackList->jobRunning());
    EXPECT_EQ (trackList->status, before);

    const auto chosen = folder.file ("My Set"); // saved with ".als"
    trackList->saveLiveSetAs (chosen, start->snapshot);
    EXPECT_EQ (trackList->currentJob(), Job::liveSet);
    EXPECT_EQ (trackList->status, (StatusLine { "Saving the Live Set...", tc::space::amber }));
    // The snapshot was taken before this track came in, so the set being saved doesn't include it.
    // Adding it changes the status line but neither ends nor replaces the running job.
    trackList->addFiles ({ files[1] }, 0);
    EXPECT_EQ (trackList->status.text, "1 track added.");
    EXPECT_EQ (trackList->currentJob(), Job::liveSet);
    EXPECT_EQ (stateOf (*trackList, 1), Item::waiting);

    // Nobody starts the second warp here: the end of the Live Set job has to do it. Waiting for
    // both conditions makes sure that this warp has ended too.
    ASSERT_TRUE (tc::test::pumpUntil ([&] { return stateOf (*trackList, 1) == Item::warped && ! trackList->jobRunning(); }, waitMs));
    EXPECT_TRUE (folder.file ("My Set.als").existsAsFile());
    EXPECT_TRUE (folder.file ("My Set report.csv").existsAsFile());
    // Just one entry, as the set is shown in the file manager but the end of a warp shows nothing.
    ASSERT_EQ (revealed.size(), 1u);
    EXPECT_EQ (revealed[0], folder.file ("My Set.als"));
}

TEST_F (BatchCore, LiveSetChecksAndStop)
{
    auto files = grooves ({ 120 });
    auto trackList = makeCore();
    trackList->addFiles (files, 0);
    ASSERT_TRUE (tc::test::pumpUntil ([&] { return idle (*trackList); }, waitMs));

    // A comma is read as a decimal point, so this is 39.5 and lies below the lowest tempo of 40.
    // The "120," typed next is a number not yet finished, and it counts as 120.
    trackList->typeSetTempo ("39,5");
    EXPECT_FALSE (trackList->prepareLiveSet().has_value());
    trackList->typeSetTempo ("120,");
    auto start = trackList->prepareLiveSet();
    ASSERT_TRUE (start.has_value());

    // STOP at once: the job stops after its first track (which needs a WAV copy, so it
    // takes a while) and writes no set and no report.
    auto snapshot = start->snapshot;
    const auto ogg = folder.file ("long.ogg");
    ASSERT_TRUE (tc::test::writeAudio (ogg, tc::test::clickTrack ({ 1.0 }, 22050.0, 120.0), 22050.0));
    // Changes the copy of the snapshot and not the list, so the list still holds its own warped
    // WAV for the checks further down.
    snapshot[0].file = ogg;
    snapshot[0].needsWav = true;
    trackList->saveLiveSetAs (folder.file ("Stopped.als"), snapshot);
    trackList->stopOrGoOn();
    ASSERT_TRUE (tc::test::pumpUntil ([&] { return ! trackList->jobRunning(); }, waitMs));
    EXPECT_EQ (trackList->status, (StatusLine { "Stopped.", colours::alert }));
    EXPECT_FALSE (folder.file ("Stopped.als").exists());
    EXPECT_FALSE (folder.file ("Stopped report.csv").exists());
    EXPECT_TRUE (revealed.empty());

    // 201 usable tracks: the 200-track message, no chooser; EXPORT ALL still starts.
    {
        const juce::ScopedLock sl (trackList->lock);
        // With the track already there this makes 201, one more than a set takes. The hand-made
        // grids spare the warping, and all rows may share one file because they are put into the
        // list directly, past the check for duplicates.
        for (int i = 0; i < 200; ++i)
            trackList->items.push_back ({ files[0], tc::test::handMade (files[0], 120.0, 8.0, 22050.0), Item::warped });
    }
    EXPECT_FALSE (trackList->prepareLiveSet().has_value());
    EXPECT_EQ (trackList->status, (StatusLine { "A Live Set takes up to 200 tracks. Export audio files, or warp fewer at once.", colours::alert }));
    const auto exports = folder.file ("exports");
    exports.createDirectory();
    trackList->exportAll (exports);
    EXPECT_EQ (trackList->currentJob(), Job::exportAudio);
    // The count is known as soon as the export has started, before any file is written. It is
    // atomic because the job's thread uses it as well.
    EXPECT_EQ (trackList->progressCount.load(), 201);
    trackList->stopOrGoOn();
    ASSERT_TRUE (tc::test::pumpUntil ([&] { return ! trackList->jobRunning(); }, waitMs));
    // How many files were written before the stop depends on timing, so only the start of the line
    // is fixed. Unlike a stopped Live Set, a stopped export still shows its folder and leaves a
    // report in it.
    EXPECT_TRUE (trackList->status.text.startsWith ("Stopped: ")) << trackList->status.text;
    ASSERT_EQ (revealed.size(), 1u);
    EXPECT_TRUE (revealed[0].getChildFile ("Tactora batch report.csv").existsAsFile());
}

TEST_F (BatchCore, ExportFoldersAndTheirFailures)
{
    // 156, not 150: 120 is exactly 20 % below 150, which passes, so an analysis a hair under
    // 150 would let it through.
    auto files = grooves ({ 120, 156 });
    auto trackList = makeCore();
    trackList->addFiles (files, 0);
    ASSERT_TRUE (tc::test::pumpUntil ([&] { return idle (*trackList); }, waitMs));

    const auto missing = folder.file ("missing");
    trackList->exportAll (missing);
    EXPECT_EQ (trackList->status, (StatusLine { "Tactora can't find the export folder " + missing.getFullPathName()
                                           + ". Choose another one in Settings.",
                                       colours::alert }));
    EXPECT_FALSE (trackList->jobRunning());

    // A folder nothing can be made in, even by root.
    trackList->exportAll (juce::File ("/proc/self"));
    EXPECT_TRUE (trackList->status.text.startsWith ("Can't write /proc/self/Tactora Batch ")) << trackList->status.text;
    EXPECT_EQ (trackList->status.colour, colours::alert);
    EXPECT_FALSE (trackList->jobRunning());

    // ALL AT 120 takes the 120 track and leaves the 156 one out; AIFF is remembered.
    EXPECT_EQ (trackList->controls.allAtTempoText, "138"); // the median of 120 and 156
    // 120 is 36 below 156, about 23 %, and so beyond the 20 % that a track may be changed. The
    // other track is at 120 already and is exported.
    trackList->chooseAllAt (true);
    trackList->typeAllAtTempo ("120");
    trackList->controls.aiff = true;
    const auto exports = folder.file ("exports");
    exports.createDirectory();
    trackList->exportAll (exports);
    // Read right after the start, so the format has to be stored when the export begins and not
    // when it ends.
    EXPECT_EQ (tc::appSettings().getValue ("exportFormat"), "aiff");
    ASSERT_TRUE (tc::test::pumpUntil ([&] { return ! trackList->jobRunning(); }, waitMs));
    ASSERT_EQ (revealed.size(), 1u);
    EXPECT_EQ (trackList->status, (StatusLine { "Exported 1 file to " + revealed[0].getFileName()
                                           + ". 1 left out: see the report in that folder.",
                                       colours::gold }));

    // A second export in the same minute gets a folder of its own.
    trackList->exportAll (exports);
    ASSERT_TRUE (tc::test::pumpUntil ([&] { return ! trackList->jobRunning(); }, waitMs));
    ASSERT_EQ (revealed.size(), 2u);
    // The folder name carries the time to the minute, so a second export would normally meet the
    // first one's folder. It must neither fail nor write into it. Should the minute change in
    // between, the names differ anyway.
    EXPECT_NE (revealed[0], revealed[1]);
    EXPECT_EQ (exports.findChildFiles (juce::File::findDirectories, false).size(), 2);
}

TEST_F (BatchCore, ChoicesAreStoredAtOnce)
{
    {
        // This list is gone at the end of the block, so the next one can know the choices only
        // from the settings.
        auto trackList = makeCore (false);
        EXPECT_EQ (trackList->controls.gapBars, 8);
        trackList->chooseGap (0);
        trackList->chooseWaltzes (true);
        trackList->chooseAllAt (true);
    }
    EXPECT_EQ (tc::appSettings().getValue ("batchGap"), "0");
    EXPECT_EQ (tc::appSettings().getValue ("batchWaltzes"), "3");
    EXPECT_EQ (tc::appSettings().getValue ("batchTempo"), "one");
    auto trackList = makeCore (false);
    EXPECT_EQ (trackList->controls.gapBars, 0);
    EXPECT_TRUE (trackList->controls.waltzesInThree);
    EXPECT_TRUE (trackList->controls.allAt);
    // The choice for waltzes reaches the exported audio as meter 3, while the options for a Live
    // Set keep 0.
    EXPECT_EQ (trackList->audioOptions().meter, 3);
    EXPECT_EQ (trackList->setOptions().meter, 0);
    EXPECT_EQ (trackList->setOptions().gapBars, 0);

    // The Live placement of the settings until the main window hands its own.
    tc::appSettings().setValue ("clipStart", " one ");
    // The setting is read at each call, as this list was made before the value was stored, and the
    // blanks around the word don't matter. Once a callback is set it decides, even where it says
    // no and the setting says yes.
    EXPECT_TRUE (trackList->setOptions().startOnTheOne);
    trackList->clipStartOnTheOne = [] { return false; };
    EXPECT_FALSE (trackList->setOptions().startOnTheOne);
}

// The shown folder reaches the desktop's opener as one argument, never through a shell.
TEST_F (BatchCore, RevealsThroughTheOpener)
{
    const tc::test::FakeOpener opener;
    auto files = grooves ({ 120 });
    // Made directly and not through makeCore, which would replace the reveal function and keep the
    // opener from ever being called.
    auto trackList = std::make_unique<TrackList> (true);
    trackList->addFiles (files, 0);
    ASSERT_TRUE (tc::test::pumpUntil ([&] { return idle (*trackList); }, waitMs));
    // A shell would run the part in brackets and split the name at its blanks. Arriving as one
    // unchanged argument shows that neither happened.
    const auto exports = folder.file ("$(touch pwned) exports");
    exports.createDirectory();
    trackList->exportAll (exports);
    ASSERT_TRUE (tc::test::pumpUntil ([&] { return ! trackList->jobRunning(); }, waitMs));
    const auto calls = opener.waitForCalls (1);
    ASSERT_EQ (calls.size(), 1u);
    ASSERT_EQ (calls[0].size(), 1);
    EXPECT_TRUE (calls[0][0].startsWith (exports.getFullPathName() + "/Tactora Batch ")) << calls[0][0];
}

TEST_F (BatchCore, GoingAwayDuringAWarpWaitsForTheJob)
{
    // Ten minutes of audio, so that the warp is still running when the list is destroyed.
    auto files = grooves ({ 120 }, 600.0);
    auto trackList = makeCore();
    trackList->addFiles (files, 0);
    ASSERT_TRUE (tc::test::pumpUntil ([&] { return stateOf (*trackList, 0) == Item::warping; }, waitMs));
    // The destructor has to wait for the job's thread, which still uses the list. Messages already
    // posted can't be called back, so they are pumped afterwards: one that still reached for the
    // list would touch freed memory.
    trackList.reset();
    // The job end posted meanwhile finds no track list and does nothing.
    tc::test::pumpUntil ([] { return false; }, 100);
}
