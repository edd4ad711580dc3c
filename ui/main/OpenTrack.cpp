/*
 * Keeps one track's analysis, waveform bands, snap reader and undo history together with the grid
 * the player clicks to. install fills them from a finished result and clear empties them. A
 * command computes a new grid from the installed one and passes it through commit and commitGrid
 * to applyGrid, which writes it back and announces it. A marker drag differs: it changes the
 * installed grid in place, and gridBeforeDrag with dragGridSaved keeps the way back until the drop
 * or the cancel.
 */
#include "ui/main/OpenTrack.h"

#include "text/Translations.h"
#include "ui/main/TrackSetup.h"
#include "ui/playback/Player.h"
#include "ui/warp/BeatEdit.h"
#include "ui/warp/GridEdit.h"
#include "ui/wave/WaveBands.h"

#include <cmath>

namespace tc
{

OpenTrack::OpenTrack (Player& p) : player (p) {}

OpenTrack::~OpenTrack() = default;

double OpenTrack::duration() const
{
    return analysis != nullptr ? durationOf (*analysis) : 0.0;
}

// Both refusals come before the first member is touched, which is what leaves the open track whole
// when a result is unusable.
juce::Result OpenTrack::install (AnalysisResult result)
{
    if (result.analysis == nullptr)
        return juce::Result::fail (tr ("Tactora can't read this file."));
    if (! isUsable (*result.analysis) || result.reader == nullptr)
    {
        const auto error = result.analysis->error;
        return juce::Result::fail (error.isNotEmpty() ? error : tr ("Tactora can't read this file."));
    }

    analysis = std::move (result.analysis);
    bands = result.bands != nullptr ? std::move (result.bands) : std::make_unique<WaveBands>();
    snapReader = std::move (result.snapReader);

    // The history belongs to the track it edited.
    undoManager.clearUndoHistory();
    // A grid saved during a drag on the previous track must not be put back into this one.
    dragGridSaved = false;
    // Has to run before the player gets its grid below, or the clicks would miss the edits taken
    // over.
    if (takeOverEdits)
        takeOverEdits (*analysis);

    // Empty lowPeaks mean the bands are still to be built. This needs the mono samples, so it
    // comes before they are released.
    if (bands->lowPeaks.empty())
        bands->build (analysis->mono, monoRateFor (analysis->sampleRate));
    // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
    std::vector<float>().swap (analysis->mono);

    player.load (std::move (result.reader));
    player.setLoudness (analysis->loudness);
    // duration() reads the installed analysis, so this can't move above the assignment of
    // analysis.
    player.setGrid (Player::clickGrid (analysis->grid, duration()));
    return juce::Result::ok();
}

void OpenTrack::clear()
{
    player.stop();
    player.close();
    undoManager.clearUndoHistory();
    dragGridSaved = false;
    analysis.reset();
    bands.reset();
    snapReader.reset();
}

void OpenTrack::commitGrid (const Grid& before, const Grid& after)
{
    // The lambda holds this object and no particular analysis, so a step writes to whatever is
    // installed when it runs. That is why install and clear both empty the history.
    recordEdit (undoManager, [this] (const Grid& grid) { applyGrid (grid); }, before, after);
}

void OpenTrack::applyGrid (const Grid& grid)
{
    if (analysis == nullptr)
        return;
    // The argument can be the installed grid itself, as after a drop that changed no beat; the
    // assignment then changes nothing and the callbacks still run.
    analysis->grid = grid;

    // A speech clicks on the player's own steady grid, which edits never replace.
    if (player.grid.kind != Grid::speech && grid.kind != Grid::speech)
        player.setGrid (grid);
    if (onShown)
        onShown (true);
    if (onApplied)
        onApplied (analysis->grid);
}

std::optional<StatusLine> OpenTrack::undoOrRedo (bool redo)
{
    if (analysis == nullptr)
        return std::nullopt;
    const bool done = redo ? undoManager.redo() : undoManager.undo();
    return commands::undoStatus (redo, done);
}

std::optional<StatusLine> OpenTrack::markerMoved (int index, double seconds, ZovoView::MovePhase phase, bool freely)
{
    if (analysis == nullptr)
        return std::nullopt;
    auto& grid = analysis->grid;
    // Stands before the phases are told apart, so a cancel with an index outside the beats is
    // ignored too.
    if (index < 0 || index >= (int) grid.beats.size() || grid.kind == Grid::speech)
        return std::nullopt;

    if (phase == ZovoView::Cancelled)
    {
        // Without a saved grid no update has moved anything, and only the status line is left to
        // give.
        if (dragGridSaved)
        {
            dragGridSaved = false;
            applyGrid (gridBeforeDrag);
        }
        return commands::cancelledDrag();
    }
    if (! std::isfinite (seconds))
    {
        // A drop at no time at all ends the drag as Escape would, without a word.
        if (phase == ZovoView::Dropped && dragGridSaved)
        {
            dragGridSaved = false;
            applyGrid (gridBeforeDrag);
        }
        return std::nullopt;
    }

    // Only the first update of a drag saves the grid. Later ones find it already changed and must
    // not overwrite the saved copy.
    if (! dragGridSaved)
    {
        gridBeforeDrag = grid;
        dragGridSaved = true;
    }
    beatedit::move (grid, index, seconds);

    if (phase == ZovoView::Dragging)
    {
        // The player gets the time the grid holds after the move, not the one passed in.
        player.moveBeat (index, grid.beats[(size_t) index]);
        if (onDragged)
            onDragged();
        return std::nullopt;
    }

    auto decision = commands::dropMarker (grid, index, freely, commands::snapOn (snapReader.get()),
                                          analysis->file.getFullPathName());
    grid = std::move (decision.after);
    dragGridSaved = false;
    // With the beats back where they started there is nothing to undo, but the player and the view
    // followed the drag and still need the final grid.
    if (grid.beats == gridBeforeDrag.beats)
        applyGrid (grid);
    else
        commitGrid (gridBeforeDrag, grid);
    return decision.status;
}

// before is taken by value because callers pass analysis->grid, which applyGrid overwrites while
// the old state is still needed for the undo step.
std::optional<StatusLine> OpenTrack::commit (Grid before, const std::optional<commands::Decision>& decision)
{
    if (! decision)
        return std::nullopt;
    commitGrid (before, decision->after);
    return decision->status;
}

std::optional<StatusLine> OpenTrack::shiftOne (int direction)
{
    if (analysis == nullptr)
        return std::nullopt;
    const auto before = analysis->grid;
    const auto decision = commands::shiftOne (before, direction);
    if (! decision)
        return std::nullopt;

    // The 1 moves under the display: the view takes the grid without keeping its range,
    // so the audio shifts by a beat in WARPED.
    if (player.grid.kind != Grid::speech && decision->after.kind != Grid::speech)
        player.setGrid (decision->after);
    // Comes before commit, whose applyGrid calls onShown (true): the view first takes the moved
    // grid without its range, then keeps what it has.
    if (onShown)
        onShown (false);
    return commit (before, decision);
}

std::optional<StatusLine> OpenTrack::putBack (int index)
{
    return analysis != nullptr ? commit (analysis->grid, commands::putBack (analysis->grid, index)) : std::nullopt;
}

std::optional<StatusLine> OpenTrack::takeOneOut (int index)
{
    return analysis != nullptr ? commit (analysis->grid, commands::takeOneOut (analysis->grid, index)) : std::nullopt;
}

std::optional<StatusLine> OpenTrack::setOneHere (int index)
{
    return analysis != nullptr ? commit (analysis->grid, commands::setOneHere (analysis->grid, index)) : std::nullopt;
}

std::optional<StatusLine> OpenTrack::toggleMeter()
{
    return analysis != nullptr ? commit (analysis->grid, commands::toggleMeter (analysis->grid, analysis->frames.downbeat))
                               : std::nullopt;
}

} // namespace tc
