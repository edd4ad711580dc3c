#pragma once

#include "batch/AudioFiles.h"
#include "batch/TrackList.h"
#include "writers/ClipSpec.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tc
{

/** The batch window's content: the track list, the ONE LIVE SET and AUDIO FILES cards with
    SAVE LIVE SET and EXPORT ALL, STOP / GO ON and a status line. It owns a batch::TrackList,
    which holds the list, its lock and the one job at a time; the panel shows it, hands it
    the controls' values and draws. The main window creates it, sets its callbacks, and
    reaches `lock` and `items` to exchange grid edits.

    Threads: the message thread, except that the track list's job thread changes `items` under
    `lock` and writes the track list's progress atomics. */
class BatchPanel : public juce::Component,
                   public juce::FileDragAndDropTarget,
                   public juce::ListBoxModel,
                   public juce::Timer
{
public:
    using Item = batch::Item;
    using Job = batch::Job;

    /** `autoZovo`: warping starts by itself, GO ON is offered and the 10 Hz timer runs (the
        window's creator passes true). */
    explicit BatchPanel (bool autoZovo);

    /** Stops the timer, tells a running job to exit and waits for it up to 20 s (it is never
        killed; every job sees the request well within that), then stops the folder walks. */
    ~BatchPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray& paths) override;
    void filesDropped (const juce::StringArray& paths, int x, int y) override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    void timerCallback() override;

    /** Visibility, enabled states, captions and, when owed, the height from the list and
        the options. */
    void updateControls();

    /** Appends the tracks not listed yet, writes the status and starts warping when idle. */
    void addFiles (const std::vector<juce::File>& files, int leftOut);

    /** Moves the window up so that its bottom stays on its display. */
    void keepOnScreen();

    /** Chooses listRows from availableHeight and sets the panel's size. */
    void fitHeight();

    /** SAVE LIVE SET: the save chooser, then the Live Set job. */
    void saveLiveSet();

    /** EXPORT ALL into a new folder in the export folder. */
    void exportAll();

    /** The main window's marker spacing shown in MARKERS, without calling back. */
    void showMarkerSpacing (MarkerSpacing spacing);

    /** The captions and menu items in the current language, keeping every choice. */
    void applyLanguage();

    /** The main window's edit of `file`: its warped items take the grid; then the list
        repaints and the controls follow. */
    void followEdit (const juce::File& file, const Grid& grid);

    /** The number of tracks, read under `lock`. */
    int trackCount() const;

    /** Whether a batch job (warping, Live Set, export) runs. */
    bool jobRunning() const noexcept { return trackList.jobRunning(); }

    const StatusLine& getStatus() const noexcept { return trackList.status; }

    // Set by the main window.
    std::function<void (const juce::File&)> onOpenTrack;
    std::function<void (MarkerSpacing)> onMarkerSpacing;
    std::function<bool()> clipStartOnTheOne;

    const bool autoZovo;

    /** The list, its lock, the job and the options' values. */
    batch::TrackList trackList;

    juce::CriticalSection& lock;      // guards items and the track list's secondsPerTrack
    std::vector<Item>& items;         // only appended: a row number stays an item's index

    int listedCount = 0;              // the item count the list box was last refreshed for
    int listRows = 10;                // 4 to 10
    int availableHeight = 0;          // the height the panel may take; 0 or less: no limit known
    bool relayoutPending = false;     // a height refit is owed

    juce::ListBox list;
    juce::TextEditor setTempoBox, allAtTempoBox;
    juce::ComboBox gapBox, markersBox;
    juce::TextButton saveSetButton, exportAllButton, stopGoButton;
    juce::TextButton wavButton { "WAV" }, aiffButton { "AIFF" }, ownTempoButton, allAtButton;
    juce::TextButton setFourFour { "4/4" }, setThreeFour { "3/4" };
    juce::TextButton exportFourFour { "4/4" }, exportThreeFour { "3/4" };
    bool waltzRowsShown = false;

    std::unique_ptr<juce::FileChooser> chooser; // the Live Set save chooser while it is open

private:
    /** The controls' values into the track list, which the jobs and rules read. */
    void takeControls();
    /** The track list changed (status, list, tempo texts, job): show it. */
    void showCore();
    void chooseWaltzes (bool inThree);
    void setCaptions();

    bool exportWaltzesShown = false;
    batch::Gathering gathering; // drops being walked; stopped before anything above goes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BatchPanel)
};

} // namespace tc
