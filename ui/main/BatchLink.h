#pragma once

#include "batch/AudioFiles.h"
#include "writers/ClipSpec.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tc
{

struct Analysis;
struct Grid;
struct WindowAccess;
class BatchPanel;
class BatchWindow;

/** The main window's side of the batch: several tracks or a folder handed over, the batch
    window (made on the first batch), edits flowing between the open track and its batch
    entries, and the quit question while the batch holds tracks.

    Message thread. Destroying it closes the batch window, whose panel stops its job first;
    folder walks still running post nothing. */
class BatchLink
{
public:
    explicit BatchLink (WindowAccess& window);
    ~BatchLink();

    /** A single file to open in the main window: a folder walk that found one, or a
        double-click in the batch list. */
    std::function<void (const juce::File&)> openFile;
    /** The batch chose another marker spacing. */
    std::function<void (MarkerSpacing)> onMarkerSpacing;
    /** The batch window opened. */
    std::function<void()> onWindowOpened;

    /** Several paths or a folder: gathers their audio files on a short-lived thread, then
        opens a single file in the window (while no batch window exists) or hands them to
        the batch. */
    void open (const juce::StringArray& paths);

    /** Hands files to the batch, creating its window on the first batch, and counts the
        batch in the status line. */
    void show (const std::vector<juce::File>& files, int leftOut);

    /** Brings the batch window back, un-minimised; nothing without one. */
    void showWindow();

    /** Asks before quitting while the batch holds tracks ("Quit Tactora?"), over the batch
        window brought forward; QUIT TACTORA calls `quit`. With no batch, or an empty one, it
        calls `quit` at once; a request while the question is open is dropped. */
    void quitAsking (std::function<void()> quit);

    /** The hand-over: the edits a warped batch entry holds for the track go into it. */
    void takeEditsInto (Analysis& track) const;
    /** The open track's edit: the batch entries of the same file take the grid. */
    void followEdit (const juce::File& file, const Grid& grid) const;

    void showMarkerSpacing (MarkerSpacing spacing) const;
    void applyLanguage() const;

    BatchWindow* getWindow() const noexcept;
    BatchPanel* getPanel() const noexcept;
    bool isQuitQuestionOpen() const noexcept { return quitQuestionOpen; }
    /** The batch's track count, read under its lock; 0 without a batch. */
    int trackCount() const;

    JUCE_DECLARE_NON_COPYABLE (BatchLink)
    JUCE_DECLARE_WEAK_REFERENCEABLE (BatchLink)

private:
    void createWindow();

    WindowAccess& window;
    // Both become null when the window is closed.
    juce::Component::SafePointer<BatchWindow> batchWindow;
    juce::Component::SafePointer<BatchPanel> batchPanel;
    // Folder walks for the batch; none outlives this.
    batch::Gathering gathering;
    bool quitQuestionOpen = false;
};

} // namespace tc
