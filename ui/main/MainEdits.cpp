// Editing the open track's grid: recording and installing edits, undo and redo, and the
// marker drag that the warp view reports.
#include "ui/main/MainComponent.h"

#include "analysis/Analysis.h"
#include "ui/warp/MarkerCommands.h"
#include "ui/main/TrackSetup.h"
#include "ui/warp/BeatEdit.h"
#include "ui/warp/GridEdit.h"

#include <cmath>

namespace tc
{

// Changes the installed track's grid through marker drags, undo and redo. During a drag,
// markerMoved alters analysis->grid in place, and gridBeforeDrag keeps the earlier grid for as
// long as dragGridSaved is true. A drop that changed the beats goes through commitGrid, which
// gives the undo record applyGrid as its way to install a grid. applyGrid passes a whole grid on
// to the player, the view and the batch, then refreshes the readouts.
bool MainComponent::editing() const
{
    return analysis != nullptr && ! zovoView.pressInProgress();
}

double MainComponent::trackDuration() const
{
    return analysis != nullptr ? durationOf (*analysis) : 0.0;
}

void MainComponent::refreshReadouts()
{
    flightDataShown = flightData (analysis.get(), markerSpacing);
}

void MainComponent::commitGrid (const Grid& before, const Grid& after)
{
    recordEdit (undoManager, [this] (const Grid& grid) { applyGrid (grid); }, before, after);
}

void MainComponent::applyGrid (const Grid& grid)
{
    if (analysis == nullptr)
        return;
    analysis->grid = grid;

    // A speech clicks on the player's own steady grid, which edits never replace.
    if (player.grid.kind != Grid::speech && grid.kind != Grid::speech)
        player.setGrid (grid);
    // The view gets a pointer to player.grid, not analysis->grid, so this must follow setGrid.
    zovoView.setData (&player.grid, bands.get(), trackDuration(), true);
    applyGridToBatch (analysis->grid);

    refreshReadouts();
    resized();
    overview.repaint();
    repaint();
}

void MainComponent::undoOrRedo (bool redo)
{
    // During a press the grid may be half dragged, and undoing then would replace it under the
    // drag.
    if (! editing())
        return;
    const bool done = redo ? undoManager.redo() : undoManager.undo();
    const auto status = commands::undoStatus (redo, done);
    setStatus (status.text, status.colour);
}

void MainComponent::markerMoved (int index, double seconds, ZovoView::MovePhase phase, bool freely)
{
    if (analysis == nullptr)
        return;
    auto& grid = analysis->grid;
    if (index < 0 || index >= (int) grid.beats.size() || grid.kind == Grid::speech)
        return;

    if (phase == ZovoView::Cancelled)
    {
        if (dragGridSaved)
        {
            dragGridSaved = false;
            applyGrid (gridBeforeDrag);
        }
        const auto status = commands::cancelledDrag();
        setStatus (status.text, status.colour);
        return;
    }
    // While dragging, a NaN or infinite time is skipped and the saved grid waits for the next
    // move.
    if (! std::isfinite (seconds))
    {
        // A drop at no time at all ends the drag as Escape would, without a word.
        if (phase == ZovoView::Dropped && dragGridSaved)
        {
            dragGridSaved = false;
            applyGrid (gridBeforeDrag);
        }
        return;
    }

    if (! dragGridSaved)
    {
        gridBeforeDrag = grid;
        dragGridSaved = true;
    }
    beatedit::move (grid, index, seconds);

    if (phase == ZovoView::Dragging)
    {
        player.moveBeat (index, grid.beats[(size_t) index]);
        overview.repaint();
        return;
    }

    auto* reader = snapReader.get();
    const auto snap = [reader] (double t) {
        commands::Snap s;
        bool readable = false;
        s.attack = beatedit::snapToAttack (reader, t, s.found, &readable);
        s.readable = readable;
        return s;
    };
    auto decision = commands::dropMarker (grid, index, freely, snap, analysis->file.getFullPathName());
    grid = std::move (decision.after);
    dragGridSaved = false;
    // Beats that end where they began, say 1.0 dragged to 1.1 and back to exactly 1.0, leave no
    // undo step. applyGrid still runs, because the Dragging calls had already moved the player's
    // beat.
    if (grid.beats == gridBeforeDrag.beats)
        applyGrid (grid);
    else
        commitGrid (gridBeforeDrag, grid);
    setStatus (decision.status.text, decision.status.colour);
}

} // namespace tc
