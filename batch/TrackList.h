#pragma once

#include "services/Worker.h"
#include "batch/ExportJob.h"
#include "batch/Item.h"
#include "batch/LiveSetJob.h"
#include "batch/PanelRules.h"
#include "batch/PanelText.h"
#include "batch/SideBySide.h"
#include "ui/common/StatusLine.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tc::batch
{

/** Everything of a batch that needs no window: the track list and its lock, the option
    cards' values, the status line, and the one job at a time (warping, saving a Live Set,
    exporting) on a Worker named "Tactora batch", which warps and exports several tracks
    at once on workers of its own (SideBySide). The batch panel owns one and shows it; the
    harness runs one without a window.

    Threads: the message thread calls every member function and owns every member, except
    that `items` and `secondsPerTrack` are guarded by `lock` (which the job thread takes to
    take and store one item at a time, and the main window takes to exchange grid edits,
    never while analysing or writing; the job's workers never touch the list), and the
    progress atomics, which the job thread writes and the drawing reads. Job ends come back through juce::MessageManager::callAsync with a
    weak reference, so an end that arrives after the track list is gone is dropped. */
class TrackList
{
public:
    /** `autoZovo`: warping starts by itself when tracks come in, and GO ON is offered. */
    explicit TrackList (bool autoZovo);

    /** Tells a running job to exit and waits for it up to 20 s (stop); a job still running
        then is waited out, never killed. */
    ~TrackList();

    // Set by the owner, message thread.
    std::function<void()> onChange;                    // the status, list, controls or tempo texts changed
    std::function<bool()> clipStartOnTheOne;           // clips start on the 1; the settings' Live placement until replaced
    std::function<void (const juce::File&)> reveal;    // shows a written set or folder; platform::revealFile unless replaced

    const bool autoZovo;

    /** How many tracks warping and exporting work on at once: the machine's cores within a
        memory budget, unless replaced before a job starts. */
    Limits limits = machineLimits();

    juce::CriticalSection lock;   // guards items and secondsPerTrack
    std::vector<Item> items;      // only appended while the track list lives: an index stays valid
    double secondsPerTrack = 6.0; // smoothed time one track takes to warp

    std::atomic<int> progressIndex { 0 };  // the Live Set or export job's current track
    std::atomic<int> progressCount { 0 };  // how many tracks that job handles
    std::atomic<double> progressFraction { 0.0 };

    Controls controls;
    StatusLine status;

    Job currentJob() const noexcept { return job; }
    bool jobRunning() const noexcept { return jobThread != nullptr; }

    /** Appends the files not listed yet (paths compared exactly), up to 1000 items, and
        writes the status; `leftOut` is what the caller already cut at 1000. Starts warping
        when the track list is idle, autoZovo is set and something was added. */
    void addFiles (const std::vector<juce::File>& files, int leftOut);

    /** Starts `body` on a new job thread unless a job runs (then `body` is dropped). */
    bool startJob (Job newJob, std::function<void (juce::Thread&)> body);

    /** Warps the waiting items, several side by side (limits). Results land in list
        order: only the first item not done shows as warping, the ones analysed beside it
        wait until it is done, and STOP puts every item not done back to waiting, as if
        they had gone one after another. */
    void startWarping();

    /** Copies of the analyses of every warped or unread item, in list order. */
    std::vector<Analysis> warpedTracks() const;

    /** The file a double-click on list row `row` opens in the main window: a warped
        item's; an empty File for any other row. */
    juce::File fileToOpen (int row) const;

    /** STOP while a job runs; GO ON (warping, with autoZovo) otherwise. */
    void stopOrGoOn();

    /** Tells a running job to exit and waits up to timeoutMs for its thread to end; true when
        none runs any more. The thread is never killed: every job looks at the request
        within a fraction of a second. Its job end is still posted. */
    bool stop (int timeoutMs);

    /** The main window's hand-over: a warped item of `file` (paths equal exactly) hands its
        edits to a fresh analysis of that file (takeEdits). True when one did. */
    bool takeEditsInto (const juce::File& file, Grid& fresh) const;

    /** The main window's edit of `file`: every warped item of that file (paths equal
        exactly) gets the grid. True when one did; calls nothing back. */
    bool followEdit (const juce::File& file, const Grid& grid);

    /** SAVE LIVE SET: the checks before the save chooser. nullopt when nothing may happen
        (a job runs, the tempo is invalid, no usable track, or more than 200, which the
        status then says); else the snapshot and the file to propose. */
    struct LiveSetStart
    {
        std::vector<Analysis> snapshot;
        juce::File proposed;
    };
    std::optional<LiveSetStart> prepareLiveSet();

    /** The chooser's answer: saves `snapshot` as `chosen` (with ".als") with the options
        as they are now, unless nothing was chosen or a job started meanwhile. */
    void saveLiveSetAs (const juce::File& chosen, std::vector<Analysis> snapshot);

    /** EXPORT ALL into a new folder inside `exportFolder` (the panel passes
        tc::exportFolder()); stores the chosen format as "exportFormat". */
    void exportAll (const juce::File& exportFolder);

    AudioOptions audioOptions() const;
    SetOptions setOptions() const;

    /** The enable rules applied to the list and the controls now. */
    ControlState controlState() const;
    ListCounts counts() const;

    /** The user's choices that are stored at once ("batchGap", "batchWaltzes",
        "batchTempo") and the user's typing into a tempo box. */
    void chooseGap (int bars);
    void chooseWaltzes (bool inThree);
    void chooseAllAt (bool allAt);
    void typeSetTempo (const juce::String& text);
    void typeAllAtTempo (const juce::String& text);

    void setStatus (const juce::String& text, juce::Colour colour);

    JUCE_DECLARE_NON_COPYABLE (TrackList)

private:
    std::unique_ptr<Worker> jobThread; // null exactly when no job runs
    Job job = Job::none;

    void changed();
    void jobEnded();
    void warp (juce::Thread& thread, const Limits& run);
    void post (std::function<void (TrackList&)> message) const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TrackList)
    // Made once on the message thread, so job threads only ever copy it.
    const juce::WeakReference<TrackList> self { this };
};

} // namespace tc::batch
