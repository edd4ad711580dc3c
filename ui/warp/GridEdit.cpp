/*
 * Turns a grid edit into a step that JUCE's undo manager can run both ways. recordEdit() drops
 * edits that change nothing and performs the rest, which installs the new grid at once through the
 * apply function; the step holds full copies of both grids.
 */
#include "ui/warp/GridEdit.h"

namespace tc
{

GridEdit::GridEdit (Apply applyGrid, Grid gridBefore, Grid gridAfter)
    : apply (std::move (applyGrid)), before (std::move (gridBefore)), after (std::move (gridAfter))
{
}

GridEdit::~GridEdit() = default;

bool GridEdit::perform()
{
    if (apply)
        apply (after);
    return true;
}

bool GridEdit::undo()
{
    if (apply)
        apply (before);
    return true;
}

bool isEmptyEdit (const Grid& before, const Grid& after)
{
    // std::vector's == compares with ==, under which a NaN never equals.
    return before.beats == after.beats && before.one == after.one && before.beatsPerBar == after.beatsPerBar
        && before.setOnes == after.setOnes;
}

bool recordEdit (juce::UndoManager& history, const GridEdit::Apply& apply, const Grid& before, const Grid& after)
{
    if (isEmptyEdit (before, after))
        return false;
    // Has to come before perform(), or the step would join the previous transaction and be undone
    // with it.
    history.beginNewTransaction();
    // The manager takes ownership of the new action.
    return history.perform (new GridEdit (apply, before, after));
}

} // namespace tc
