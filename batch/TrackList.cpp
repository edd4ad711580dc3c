/*
 * Holds a batch's list of files and runs one job at a time on it: warping, saving a Live Set or
 * exporting audio. addFiles() queues items and may start warp(), which analyses several at once
 * but stores the results in list order. The other two jobs work on a snapshot from warpedTracks(),
 * so they don't hold the list while they write. Jobs reach the list's status and controls only
 * through post(), whose messages run on the message thread; the last one, jobEnded(), frees the
 * thread, fills in the suggested tempo and restarts warping when items still wait. The items are
 * guarded by the lock.
 */
#include "batch/TrackList.h"

#include "analysis/AnalysisDriver.h"
#include "services/Settings.h"
#include "text/Translations.h"
#include "batch/OutputName.h"
#include "services/LivelinkPlacement.h"
#include "platform/Opener.h"
#include "batch/TrackMemory.h"
#include "writers/ExportNaming.h"

#include <deque>
#include <string>
#include <unordered_set>
#include <utility>

namespace tc::batch
{
namespace
{
// Deleting the track list tells its job to exit and waits this long; a thread still running then
// is waited out by its Worker, never killed.
constexpr int closingWaitMs = 20000;
// A finished job's thread has left its body: stopping it only waits for the thread's end.
constexpr int endedWaitMs = 5000;
// How often a job looks at STOP and the head's progress while its tracks are at work.
constexpr int pollMs = 20;
} // namespace

TrackList::TrackList (bool autoZovoToUse)
    : clipStartOnTheOne ([] {
          // The Live placement of the settings, until the main window hands its own.
          auto& store = appSettings();
          // Read anew at each call, so a changed setting counts for the next Live Set without
          // rebuilding the list.
          return livelink::placementFromCodes (store.getValue ("clipStart", "intro"), store.getValue ("sendTo", "new"))
              .clipOnOne;
      }),
      reveal ([] (const juce::File& f) { platform::revealFile (f); }),
      autoZovo (autoZovoToUse),
      controls (controlsFromSettings (appSettings())),
      status { tr ("Warping starts by itself. Drop more tracks here to add them."), space::colours::dim }
{
}

TrackList::~TrackList()
{
    stop (closingWaitMs);
}

bool TrackList::stop (int timeoutMs)
{
    return jobThread == nullptr || jobThread->stop (timeoutMs);
}

void TrackList::changed()
{
    if (onChange)
        onChange();
}

void TrackList::setStatus (const juce::String& text, juce::Colour colour)
{
    status = { text, colour };
    changed();
}

void TrackList::post (std::function<void (TrackList&)> message) const
{
    // The message holds a weak reference, not this: a job may post just before the list is
    // deleted, and its message is then dropped.
    juce::MessageManager::callAsync ([weak = self, message = std::move (message)] {
        if (auto* trackList = weak.get())
            message (*trackList);
    });
}

void TrackList::addFiles (const std::vector<juce::File>& files, int leftOut)
{
    int added = 0, count = 0;
    {
        const juce::ScopedLock sl (lock);
        std::unordered_set<std::string> listed;
        for (const auto& item : items)
            listed.insert (item.file.getFullPathName().toStdString());
        for (const auto& f : files)
        {
            // A path already listed, or given twice in one drop, is skipped and counts neither as
            // added nor as left out. This comes before the limit check, so dropping known files on
            // a full list reports none cut.
            if (! listed.insert (f.getFullPathName().toStdString()).second)
                continue;
            if ((int) items.size() >= maxTracks)
            {
                ++leftOut;
                continue;
            }
            items.push_back ({ f, Analysis(), Item::waiting });
            ++added;
        }
        count = (int) items.size();
    }
    status = addStatus (leftOut, added, count);
    // While a job runs nothing is started here: a warping job finds the new items when it next
    // takes more, and jobEnded() looks for waiting items after the others.
    if (autoZovo && jobThread == nullptr && added > 0)
        startWarping();
    changed();
}

// Starts a job unless one is there, answering false then. jobThread stays set until jobEnded() has
// run, not just until the body returns, so no second job can slip in between. The count of tracks
// isn't reset here; callers set it beforehand.
bool TrackList::startJob (Job newJob, std::function<void (juce::Thread&)> body)
{
    if (jobThread != nullptr)
        return false;

    job = newJob;
    progressIndex = 0;
    progressFraction = 0.0;
    jobThread = std::make_unique<Worker> ("Tactora batch", [this, body = std::move (body)] (juce::Thread& thread) {
        body (thread);
        // Posted after the body, so a result message the body posted itself comes first and its
        // status is set before the job is cleared.
        post ([] (TrackList& trackList) { trackList.jobEnded(); });
    });
    jobThread->startThread();
    changed();
    return true;
}

void TrackList::startWarping()
{
    // The job gets its own copy of the limits, so its number of workers and its budget stay the
    // same to its end.
    startJob (Job::zovo, [this, run = limits] (juce::Thread& thread) { warp (thread, run); });
}

// Takes waiting items ahead of the head, lets SideBySide analyse them, and stores each result once
// its turn comes. A fast track behind a slow one therefore stays waiting in the list although its
// result is there. Files added meanwhile are picked up as long as the loop runs.
void TrackList::warp (juce::Thread& thread, const Limits& run)
{
    // The items taken, in list order; the front one is the head, shown as warping.
    struct Taken
    {
        size_t index = 0;
        juce::File file;
        Analysis result;
    };
    // Declared before side, so side is destroyed first and its workers have ended before the
    // entries they write into go.
    std::deque<Taken> taken;
    size_t next = 0; // items before it are done or taken
    SideBySide side (run);
    MemoryGuess guess;

    const auto takeMore = [&] {
        // Counts only tasks not yet begun, so a worker that finishes finds the next one queued,
        // and results held up behind a slow head don't keep the others idle.
        while (side.notBegun() < run.workers)
        {
            Taken t;
            {
                // Held only to pick the item and copy its path; the analysis itself runs without
                // the lock, so the list can be read and added to meanwhile.
                const juce::ScopedLock sl (lock);
                while (next < items.size() && items[next].state != Item::waiting)
                    ++next;
                if (next == items.size())
                    return;
                t.index = next++;
                t.file = items[t.index].file;
                if (taken.empty())
                    items[t.index].state = Item::warping;
            }
            // The task keeps this reference. Adding at the back and removing at the front of a
            // deque leaves references to the other elements valid; a vector would move them.
            auto& slot = taken.emplace_back (std::move (t));
            side.add (
                [&slot, &thread] (const std::function<bool (double)>& progress) {
                    slot.result = analyse (slot.file, [&] (double fraction, const juce::String&) {
                        // Ends the analysis either when side stops or directly when the job is
                        // told to exit, without waiting for this loop to notice.
                        return progress (fraction) && ! thread.threadShouldExit();
                    });
                    // Done on the worker, before the result may have to wait behind the head, so a
                    // finished track holds less memory while it waits.
                    dropBulk (slot.result);
                },
                guess.analysisBytes (slot.file));
        }
    };

    for (;;)
    {
        takeMore();
        if (taken.empty())
            return;

        if (thread.threadShouldExit())
        {
            // Whatever was analysed ahead of the head is dropped with it: every item not
            // done waits again, as it would have had they gone one after another.
            side.stop();
            const juce::ScopedLock sl (lock);
            items[taken.front().index].state = Item::waiting;
            return;
        }

        if (! side.headDone())
        {
            // Short waits rather than one long one, as a stop request or a new fraction doesn't
            // count as a change in side.
            progressFraction = side.headFraction();
            side.waitForChange (pollMs);
            continue;
        }

        side.popHead();
        auto done = std::move (taken.front());
        taken.pop_front();
        // Must come before the result is moved into the item below.
        guess.learn (done.result);
        // The pace the tracks end at, not the head's own time: with several at work, that
        // is what each track costs the batch (and so the time left).
        const double perTrack = side.secondsPerTask();
        {
            const juce::ScopedLock sl (lock);
            // Smoothed so that one odd track doesn't make the time left jump: from 6 s, a pace of
            // 10 s gives 0.7 x 6 + 0.3 x 10 = 7.2 s.
            secondsPerTrack = 0.7 * secondsPerTrack + 0.3 * perTrack;
            auto& item = items[done.index];
            item.state = usable (done.result) ? Item::warped : Item::notRead;
            item.analysis = std::move (done.result);
            // Under the same lock as the result, so while more are taken no reader finds the list
            // without a warping item.
            if (! taken.empty())
                items[taken.front().index].state = Item::warping;
        }
        progressFraction = side.headFraction();
    }
}

// Copies in list order, with the tracks that couldn't be read among them, so that reports can name
// them too. Callers that need something to write must check usable() themselves.
std::vector<Analysis> TrackList::warpedTracks() const
{
    const juce::ScopedLock sl (lock);
    std::vector<Analysis> out;
    for (const auto& item : items)
        if (item.state == Item::warped || item.state == Item::notRead)
            out.push_back (item.analysis);
    return out;
}

// An empty file for a row outside the list or one that isn't warped, so the caller must test for
// it.
juce::File TrackList::fileToOpen (int row) const
{
    const juce::ScopedLock sl (lock);
    if (row >= 0 && (size_t) row < items.size() && items[(size_t) row].state == Item::warped)
        return items[(size_t) row].file;
    return {};
}

bool TrackList::takeEditsInto (const juce::File& file, Grid& fresh) const
{
    const auto path = file.getFullPathName();
    bool taken = false;
    const juce::ScopedLock sl (lock);
    for (const auto& item : items)
        if (item.state == Item::warped && item.file.getFullPathName() == path)
            taken = takeEdits (item.analysis.grid, fresh) || taken;
    return taken;
}

bool TrackList::followEdit (const juce::File& file, const Grid& grid)
{
    const auto path = file.getFullPathName();
    bool followed = false;
    const juce::ScopedLock sl (lock);
    for (auto& item : items)
        if (item.state == Item::warped && item.file.getFullPathName() == path)
        {
            // Only the grid is replaced; the rest of the analysis stays. Snapshots already handed
            // to a job keep the old grid.
            item.analysis.grid = grid;
            followed = true;
        }
    return followed;
}

void TrackList::stopOrGoOn()
{
    // Only asks the job to end and returns; jobEnded() follows as a message once the body has come
    // to its end. Until then the job still counts as running.
    if (jobThread != nullptr)
        jobThread->signalThreadShouldExit();
    else if (autoZovo)
        startWarping();
    changed();
}

// Runs on the message thread after every job, stopped or not. The thread must be gone and the job
// cleared before startWarping() below, because startJob() refuses while jobThread is set.
void TrackList::jobEnded()
{
    if (jobThread == nullptr)
        return;

    // Read before stop(), which itself tells the thread to exit, and before reset() destroys the
    // thread.
    const bool stopped = jobThread->threadShouldExit();
    jobThread->stop (endedWaitMs);
    jobThread.reset();
    const auto finished = job;
    job = Job::none;

    bool waiting = false;
    {
        const juce::ScopedLock sl (lock);
        for (const auto& item : items)
            waiting = waiting || item.state == Item::waiting;
    }

    // A stopped warping job isn't restarted although items wait; that is left to stopOrGoOn() or
    // to the next added files. A stopped export or Live Set takes the other branch, where waiting
    // items are warped.
    if (finished == Job::zovo && stopped)
        status = { tr ("Stopped. GO ON warps the rest."), space::colours::gold };
    else
    {
        if (finished == Job::zovo)
        {
            auto tracks = warpedTracks();
            const auto tempo = audioexport::tempoText (suggestedTempo (tracks));
            // A tempo the user typed is kept; otherwise each finished warping job suggests one
            // anew from all tracks warped so far.
            if (! controls.setTempoTyped)
                controls.setTempoText = tempo;
            if (! controls.allAtTempoTyped)
                controls.allAtTempoText = tempo;
            // With items still waiting the end status would be premature: files can arrive after
            // the job last looked and before this message.
            if (! waiting)
            {
                bool anyUsable = false;
                for (const auto& a : tracks)
                    anyUsable = anyUsable || usable (a);
                status = warpEndStatus (anyUsable);
            }
        }
        if (waiting && autoZovo)
            startWarping();
    }
    changed();
}

// Gathers what the save dialog needs and starts nothing. Without a value it means a running job,
// an invalid tempo, no usable track or too many of them; only the last sets a status. The snapshot
// goes back to saveLiveSetAs(), so edits made while the dialog is open don't reach the set.
std::optional<TrackList::LiveSetStart> TrackList::prepareLiveSet()
{
    if (jobThread != nullptr || ! tempoValid (tempoBoxValue (controls.setTempoText)))
        return std::nullopt;

    auto snapshot = warpedTracks();
    int usableCount = 0;
    for (const auto& a : snapshot)
        usableCount += usable (a) ? 1 : 0;
    if (usableCount == 0)
        return std::nullopt;
    // Counts usable tracks only, so unreadable ones in the snapshot don't use up the set's limit.
    if (usableCount > maxSetTracks)
    {
        setStatus (tr ("A Live Set takes up to %1 tracks. Export audio files, or warp fewer at once.", juce::String (maxSetTracks)),
                   space::colours::alert);
        return std::nullopt;
    }

    auto folder = exportFolder();
    // A missing export folder falls back to the default one here, whereas exportAll() reports it,
    // because the user still picks the place for the set.
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        folder = defaultExportFolder();
    folder.createDirectory();
    return LiveSetStart { std::move (snapshot), folder.getChildFile (outputName() + ".als") };
}

SetOptions TrackList::setOptions() const
{
    SetOptions o;
    o.tempo = tempoBoxValue (controls.setTempoText);
    o.gapBars = controls.gapBars;
    o.markerSpacing = (MarkerSpacing) controls.markerSpacing;
    o.zovoMode = 4;
    // Differs from audioOptions(): with waltzes in three a Live Set gets 0, an audio export 3.
    o.meter = controls.waltzesInThree ? 0 : 4;
    o.startOnTheOne = clipStartOnTheOne ? clipStartOnTheOne() : false;
    return o;
}

AudioOptions TrackList::audioOptions() const
{
    AudioOptions o;
    o.format = controls.aiff ? audioexport::Format::aiff : audioexport::Format::wav;
    // 0.0 when the tracks aren't all set to one tempo, so whatever still stands in the box has no
    // effect.
    o.tempo = controls.allAt ? tempoBoxValue (controls.allAtTempoText) : 0.0;
    o.meter = controls.waltzesInThree ? 3 : 4;
    return o;
}

void TrackList::saveLiveSetAs (const juce::File& chosen, std::vector<Analysis> snapshot)
{
    // An empty file is what a cancelled choice gives.
    if (chosen == juce::File() || jobThread != nullptr)
        return;

    const auto set = chosen.withFileExtension (".als");
    // Read before the job starts, so the controls can change during the save without touching this
    // set.
    const auto options = setOptions();
    // Taken before the snapshot is moved into the job below, which leaves it empty.
    progressCount = (int) snapshot.size();
    setStatus (tr ("Saving the Live Set..."), space::amber);

    startJob (Job::liveSet, [this, set, options, snapshot = std::move (snapshot)] (juce::Thread& thread) {
        juce::StringArray results;
        int placed = 0;
        auto report = juce::Result::ok();
        const auto outcome = saveLiveSet (
            snapshot, set, options, results,
            [this, &thread] (int done, int) {
                progressIndex = done;
                return ! thread.threadShouldExit();
            },
            &placed, &report);
        // With 12 results and 10 placed, 2 are left out.
        const int leftOut = results.size() - placed;
        const auto text = outcome.failed() ? outcome.getErrorMessage() : juce::String();
        // Captures copies of the values and goes through the list it is handed, since this may be
        // gone when the message runs.
        post ([=] (TrackList& trackList) {
            const auto s = liveSetEndStatus (text, set, placed, leftOut, report);
            trackList.setStatus (s.text, s.colour);
            if (text.isEmpty() && trackList.reveal)
                trackList.reveal (set);
        });
    });
}

void TrackList::exportAll (const juce::File& exportFolderToUse)
{
    if (jobThread != nullptr)
        return;
    // The tempo box matters only when one tempo is chosen for all; its text is ignored otherwise.
    if (controls.allAt && ! tempoValid (tempoBoxValue (controls.allAtTempoText)))
        return;

    auto snapshot = warpedTracks();
    bool anyUsable = false;
    for (const auto& a : snapshot)
        anyUsable = anyUsable || usable (a);
    if (! anyUsable)
        return;

    // Paths are case-sensitive here: only the very same path is the default folder.
    if (exportFolderToUse.getFullPathName() == defaultExportFolder().getFullPathName())
        exportFolderToUse.createDirectory();
    if (! exportFolderToUse.isDirectory())
    {
        setStatus (tr ("Tactora can't find the export folder %1. Choose another one in Settings.",
                       exportFolderToUse.getFullPathName()),
                   space::colours::alert);
        return;
    }

    const auto name = outputName();
    const auto folder = createBatchFolder (exportFolderToUse, name);
    if (folder == juce::File())
    {
        setStatus (tr ("Can't write %1", exportFolderToUse.getChildFile (name).getFullPathName()), space::colours::alert);
        return;
    }

    const auto options = audioOptions();
    // Saved only once the batch folder exists, so a refused export leaves the remembered format as
    // it was.
    writeSetting ("exportFormat", options.format == audioexport::Format::aiff ? "aiff" : "wav");
    progressCount = (int) snapshot.size();
    setStatus (tr ("Exporting..."), space::amber);

    startJob (Job::exportAudio, [this, folder, options, run = limits, snapshot = std::move (snapshot)] (juce::Thread& thread) {
        juce::StringArray results;
        auto report = juce::Result::ok();
        // The namespace is needed: inside the class the plain name finds this member instead.
        const int written = batch::exportAll (
            snapshot, folder, options, results,
            [this, &thread] (int index, int, double fraction) {
                progressIndex = index;
                progressFraction = fraction;
                return ! thread.threadShouldExit();
            },
            &report, run);
        const bool stopped = thread.threadShouldExit();
        // Covers failed, unreadable and, after a stop, unreached tracks alike: 5 written of 12
        // gives 7.
        const int notWritten = (int) snapshot.size() - written;
        post ([=] (TrackList& trackList) {
            const auto s = exportEndStatus (folder, written, notWritten, stopped, report);
            trackList.setStatus (s.text, s.colour);
            // Shown after a stop as well, because the files finished by then are in the folder.
            if (trackList.reveal)
                trackList.reveal (folder);
        });
    });
}

ListCounts TrackList::counts() const
{
    const juce::ScopedLock sl (lock);
    return countItems (items);
}

ControlState TrackList::controlState() const
{
    // All list flags come from one count under the lock, so they fit each other even while a job
    // changes items.
    const auto c = counts();
    ControlInputs in;
    in.busy = c.busy();
    in.usable = c.usable;
    in.waltz = c.waltz;
    in.jobRunning = jobThread != nullptr;
    in.autoZovo = autoZovo;
    in.controls = controls;
    return batch::controlState (in);
}

void TrackList::chooseGap (int bars)
{
    // Goes to an id and back, so the value kept and saved is one that an id stands for.
    controls.gapBars = gapBarsForId (gapIdForBars (bars));
    writeSetting ("batchGap", controls.gapBars);
}

void TrackList::chooseWaltzes (bool inThree)
{
    controls.waltzesInThree = inThree;
    writeSetting ("batchWaltzes", inThree ? 3 : 4);
    changed();
}

void TrackList::chooseAllAt (bool allAt)
{
    controls.allAt = allAt;
    writeSetting ("batchTempo", allAt ? "one" : "own");
    changed();
}

void TrackList::typeSetTempo (const juce::String& text)
{
    controls.setTempoText = text;
    // From now on jobEnded() leaves this text alone. Emptying the box counts as typing too, and
    // prepareLiveSet() then judges the text by tempoValid.
    controls.setTempoTyped = true;
    changed();
}

void TrackList::typeAllAtTempo (const juce::String& text)
{
    controls.allAtTempoText = text;
    // Kept apart from the set's flag, so typing in one box doesn't stop suggestions for the other.
    controls.allAtTempoTyped = true;
    changed();
}

} // namespace tc::batch
