#pragma once

#include "analysis/tracking/Grid.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace tc
{

/** One step of the grid history: the grid before and after an edit, and the function
    that installs a grid everywhere it shows. Performing installs `after`, undoing installs
    `before`. Owned by the undo manager. Message thread. */
class GridEdit : public juce::UndoableAction
{
public:
    using Apply = std::function<void (const Grid&)>;

    GridEdit (Apply apply, Grid before, Grid after);
    ~GridEdit() override;

    bool perform() override;
    bool undo() override;

    const Apply apply;
    const Grid before;
    const Grid after;

    JUCE_DECLARE_NON_COPYABLE (GridEdit)
};

/** True when an edit changes nothing that counts: the same beats (compared exactly, so a
    NaN never equals), the same 1, meter and set 1s. Tempo, shares, checks and the snapshot
    alone make no edit. */
bool isEmptyEdit (const Grid& before, const Grid& after);

/** Records one edit in its own transaction, so edits never merge, and installs `after`
    through `apply`; a step that could have been redone is gone afterwards. An empty edit
    records and installs nothing. Returns whether a step was recorded. */
bool recordEdit (juce::UndoManager& history, const GridEdit::Apply& apply, const Grid& before, const Grid& after);

} // namespace tc
