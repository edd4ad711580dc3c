#include "ui/warp/GridEdit.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using tc::Grid;

Grid grid (std::vector<double> beats)
{
    Grid g;
    g.beats = std::move (beats);
    g.tempo = 120.0;
    return g;
}

// Only the beats, the 1, the meter and the set 1s make an edit.
TEST (GridEdit, EmptyEdit)
{
    const auto base = grid ({ 1.0, 1.5, 2.0, 2.5 });
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        void (*change) (Grid&);
        bool empty;
    };
    const Case cases[] = {
        { "nothing", [] (Grid&) {}, true },
        { "tempo", [] (Grid& g) { g.tempo = 119.0; }, true },
        { "shares", [] (Grid& g) { g.oneShare = 0.4; g.otherShare = 0.3; g.oneRatio = 2.0; }, true },
        { "checks", [] (Grid& g) { g.checks.push_back ({ 1.0, 2.0, 1, false }); }, true },
        { "snapshot", [] (Grid& g) { g.analysedBeats = g.beats; g.analysedTempo = 120.0; }, true },
        { "a beat", [] (Grid& g) { g.beats[2] = 2.01; }, false },
        { "a beat more", [] (Grid& g) { g.beats.push_back (3.0); }, false },
        { "the 1", [] (Grid& g) { g.one = 1; }, false },
        { "the meter", [] (Grid& g) { g.beatsPerBar = 3; }, false },
        { "a set 1", [] (Grid& g) { g.setOnes = { 2 }; }, false },
    };
    for (const auto& c : cases)
    {
        auto after = base;
        c.change (after);
        EXPECT_EQ (tc::isEmptyEdit (base, after), c.empty) << c.what;
    }

    // A NaN never equals, not even itself.
    auto odd = base;
    odd.beats[1] = nan;
    EXPECT_FALSE (tc::isEmptyEdit (odd, odd));
}

// The history as the window keeps it: each edit one step, undo and redo through the apply
// function, a new edit after undos drops what could have been redone.
struct History
{
    juce::UndoManager undo; // JUCE's defaults, as the window's
    Grid shown = grid ({ 0.0, 1.0 });
    int applied = 0;
    tc::GridEdit::Apply apply = [this] (const Grid& g) {
        shown = g;
        ++applied;
    };

    void edit (double secondBeat)
    {
        const auto before = shown;
        auto after = shown;
        after.beats[1] = secondBeat;
        ASSERT_TRUE (tc::recordEdit (undo, apply, before, after));
    }
};

TEST (GridEdit, UndoAndRedo)
{
    History h;
    EXPECT_FALSE (h.undo.undo()); // empty history
    EXPECT_FALSE (h.undo.redo());
    EXPECT_EQ (h.applied, 0);

    EXPECT_FALSE (tc::recordEdit (h.undo, h.apply, h.shown, h.shown)); // records and applies nothing
    EXPECT_EQ (h.applied, 0);
    EXPECT_FALSE (h.undo.canUndo());

    h.edit (1.1);
    h.edit (1.2);
    h.edit (1.3);
    EXPECT_EQ (h.shown.beats[1], 1.3);
    ASSERT_TRUE (h.undo.undo());
    ASSERT_TRUE (h.undo.undo());
    EXPECT_EQ (h.shown.beats[1], 1.1);
    ASSERT_TRUE (h.undo.redo());
    EXPECT_EQ (h.shown.beats[1], 1.2);

    h.edit (1.25); // drops the step to 1.3
    EXPECT_FALSE (h.undo.canRedo());
    EXPECT_FALSE (h.undo.redo());
    EXPECT_EQ (h.shown.beats[1], 1.25);

    // Edits never merge: three undos go back step by step to the start.
    ASSERT_TRUE (h.undo.undo());
    EXPECT_EQ (h.shown.beats[1], 1.2);
    ASSERT_TRUE (h.undo.undo());
    ASSERT_TRUE (h.undo.undo());
    EXPECT_EQ (h.shown.beats[1], 1.0);
    EXPECT_FALSE (h.undo.undo());
}

// The history keeps the newest 3000 edits: after 3001, undoing all reaches the grid after
// the first edit, not the analysed one.
TEST (GridEdit, KeepsTheNewest3000)
{
    History h;
    for (int i = 1; i <= 3001; ++i)
        h.edit (1.0 + i * 1e-4);
    int undone = 0;
    while (h.undo.undo())
        ++undone;
    EXPECT_EQ (undone, 3000);
    EXPECT_DOUBLE_EQ (h.shown.beats[1], 1.0001);
}

} // namespace
