#pragma once

#include "services/Job.h"
#include "writers/WriteOptions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace tc
{

struct Analysis;
struct WindowAccess;
class WindowBoxes;

/** SAVE LIVE SET and EXPORT AUDIO in the main window. Each works on its own copy of the
    installed analysis: edits made meanwhile don't reach a save or export under way. The
    export renders on its job, and the save's WAV copy and set are written on one too,
    since copying a long track takes seconds; a job's result comes to the status line and
    the written file is shown in the file manager.

    Message thread. Destroying it stops both jobs (a stopped one removes what it had begun
    and reports nothing) and closes the export dialog. */
class SaveAndExport
{
public:
    SaveAndExport (WindowAccess& window, WindowBoxes& boxes);
    ~SaveAndExport();

    /** Set by tests: the save chooser comes here instead of onto the screen, with the
        proposed file and where the choice goes (an empty File for a cancel). */
    std::function<void (const juce::File&, std::function<void (const juce::File&)>)> chooserShown;
    /** A save or an export started or ended: SAVE LIVE SET and EXPORT AUDIO follow. */
    std::function<void()> onBusyChanged;

    /** SAVE LIVE SET: for a song in 3 asks first in which meter, then saveLiveSetAs.
        Nothing without a track or while a save runs. */
    void saveLiveSet();

    /** The save chooser, proposing the track's name then " [Tactora].als" in the export
        folder; the chosen set (".als" appended when missing, asking before it replaces a
        file the chooser didn't ask about) is written on a job with its progress in the
        status line. A cancelled chooser or question changes nothing. */
    void saveLiveSetAs (std::shared_ptr<const Analysis> analysis, const SetOptions& options);

    /** EXPORT AUDIO: opens the export dialog, or brings the open one forward; refuses a
        speech in the status line. Nothing without a track or while an export runs. */
    void showExport();

    /** Renders `analysis` to `target` on the export job. Nothing without an analysis or
        while an export runs. */
    void startExport (std::shared_ptr<const Analysis> analysis, const juce::File& target, const AudioOptions& options);

    bool isSaving() const noexcept { return saving != nullptr; }
    bool isExporting() const noexcept { return exporting != nullptr; }
    /** The open export dialog window, or null. */
    juce::Component* exportDialog() const noexcept { return dialog.getComponent(); }

    /** The status line's text while a job runs (the export's, else the save's progress). */
    std::optional<juce::String> progressText() const;

    JUCE_DECLARE_NON_COPYABLE (SaveAndExport)
    JUCE_DECLARE_WEAK_REFERENCEABLE (SaveAndExport)

private:
    void saveChosen (std::shared_ptr<const Analysis> analysis, const juce::File& chosen, const SetOptions& options);
    void startSave (std::shared_ptr<const Analysis> analysis, const juce::File& set, const SetOptions& options);
    void exportConfirmed (std::shared_ptr<const Analysis> analysis, const AudioOptions& options);
    void showFailure (const juce::String& text, const juce::File& folder);

    WindowAccess& window;
    WindowBoxes& boxes;
    std::unique_ptr<juce::FileChooser> chooser;
    juce::Component::SafePointer<juce::Component> dialog;
    // Non-null from the start of a job until its result is handled.
    std::unique_ptr<Job<juce::Result>> saving, exporting;
    double exportTempo = 0.0; // what the export's progress line names
};

} // namespace tc
