#pragma once

#include "analysis/Analysis.h"
#include "ui/common/StatusLine.h"
#include "ui/main/AnalysisJob.h"
#include "ui/warp/MarkerCommands.h"
#include "ui/warp/ZovoView.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <optional>

namespace tc
{

class Player;
struct WaveBands;

/** The track open in the main window, without a screen: the installed analysis, its
    waveform bands, the reader that snaps dropped markers, the player's share of the grid,
    and the edit history. Every edit ends in commitGrid, which records one undo step and
    installs the grid through applyGrid.

    The commands return the status line to show, or nullopt when they did nothing; the
    window decides when they may run (not while a marker is pressed) and shows what the
    callbacks announce. Message thread only. */
class OpenTrack
{
public:
    explicit OpenTrack (Player& player);
    ~OpenTrack();

    /** The player's grid changed: the view shows it (keeping its range unless the grid
        moved under it), the strip and the readouts follow. */
    std::function<void (bool keepView)> onShown;
    /** An edit was installed: the batch's entries of the file take it. */
    std::function<void (const Grid&)> onApplied;
    /** A marker moved during a drag (no undo step yet). */
    std::function<void()> onDragged;
    /** Asked while installing: the edits the batch holds for the file go into its grid. */
    std::function<void (Analysis&)> takeOverEdits;

    bool isOpen() const noexcept { return analysis != nullptr; }
    /** Null while nothing is open. */
    const Analysis* installed() const noexcept { return analysis.get(); }
    /** Null while nothing is open. */
    const WaveBands* getBands() const noexcept { return bands.get(); }
    /** Seconds of the open track; 0 while nothing is open. */
    double duration() const;
    const juce::UndoManager& history() const noexcept { return undoManager; }

    /** Installs a result of the analysis worker: the analysis and bands (built here when
        the worker left none), the snap reader, a fresh history with the batch's edits
        taken over, and the player's reader, loudness and click grid. An unusable
        analysis, or one without a reader, installs nothing and comes back failed with the
        text to show; the open track stays as it was. */
    juce::Result install (AnalysisResult result);

    /** Closes the track: the player stops and lets go of the file, the history is cleared. */
    void clear();

    /** Records before -> after as one undo step and installs `after`; an edit that changes
        nothing that counts (beats, the 1, the meter, the set 1s) records and installs
        nothing. */
    void commitGrid (const Grid& before, const Grid& after);

    /** Installs a grid: the analysis, the player's copy (not for speech), then onShown and
        onApplied. Nothing while nothing is open. */
    void applyGrid (const Grid& grid);

    /** One step back, or forward for redo. */
    std::optional<StatusLine> undoOrRedo (bool redo);

    /** The warp view's report of a marker: an update while dragging (the player follows at
        once, no undo step), the drop (snap unless placed freely, one undo step) or a
        cancel (the grid from before the drag, no step). */
    std::optional<StatusLine> markerMoved (int index, double seconds, ZovoView::MovePhase phase, bool freely);

    /** THE 1 EARLIER (-1) or LATER (+1). */
    std::optional<StatusLine> shiftOne (int direction);
    /** Puts a marker back (-1: all of them). */
    std::optional<StatusLine> putBack (int index);
    /** Takes a set 1 out (-1: all of them). */
    std::optional<StatusLine> takeOneOut (int index);
    /** THE 1 IS HERE FROM NOW ON at a beat. */
    std::optional<StatusLine> setOneHere (int index);
    /** 4/4 <-> 3/4. */
    std::optional<StatusLine> toggleMeter();

    JUCE_DECLARE_NON_COPYABLE (OpenTrack)

private:
    std::optional<StatusLine> commit (Grid before, const std::optional<commands::Decision>& decision);

    Player& player;
    std::unique_ptr<Analysis> analysis;
    std::unique_ptr<WaveBands> bands;
    // A reader of its own, for snapping dropped markers: a drop never opens the file again
    // (opening can decode a whole file).
    std::unique_ptr<juce::AudioFormatReader> snapReader;

    // JUCE's defaults keep the newest 3000 edits.
    juce::UndoManager undoManager;
    Grid gridBeforeDrag;
    bool dragGridSaved = false;
};

} // namespace tc
