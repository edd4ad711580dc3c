// The open track without a window: installing, the edit history, the marker drag and the
// commands, with what they announce to the window.
#include "ui/main/OpenTrack.h"

#include "services/Settings.h"
#include "support/AudioFiles.h"
#include "support/Grids.h"
#include "support/Synthetic.h"
#include "support/TempFolder.h"
#include "support/TestEnvironment.h"
#include "support/TrackResults.h"
#include "text/Translations.h"
#include "ui/playback/Player.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
using tc::Grid;
using tc::ZovoView;

constexpr double rate = 44100.0;

/** A 30 s click track at 120 BPM from 0.5 s; the analysed beats lie 1 ms before their clicks. */
struct OpenTrackTest : ::testing::Test
{
    void SetUp() override
    {
        tc::test::temporaryHome();
        tc::setCurrentLanguage (0);
        file = temp.file ("clicks.wav");
        ASSERT_TRUE (tc::synthetic::writeWav (
            file, { tc::synthetic::quietClicks (tc::synthetic::steadyBeats (120.0, 59, 0.5), rate, 30.0) }, rate));
        analysed = tc::test::steadyGrid (120.0, 59, 0.499);
        track.onShown = [this] (bool keepView) { shown.push_back (keepView); };
        track.onApplied = [this] (const Grid& g) { applied.push_back (g); };
        track.onDragged = [this] { ++dragged; };
    }

    void open() { ASSERT_TRUE (track.install (tc::test::resultFor (file, analysed)).wasOk()); }
    const Grid& grid() const { return track.installed()->grid; }

    tc::test::TempFolder temp;
    juce::File file;
    Grid analysed;
    tc::Player player;
    tc::OpenTrack track { player };
    std::vector<bool> shown;
    std::vector<Grid> applied;
    int dragged = 0;
};

// A usable result installs with a fresh history and the batch's edits taken over; an
// unusable one fails with its error and leaves the open track as it was.
TEST_F (OpenTrackTest, InstallsUsableResultsOnly)
{
    track.takeOverEdits = [] (tc::Analysis& a) { a.grid.beats[3] += 0.01; };
    open();
    EXPECT_TRUE (track.isOpen());
    EXPECT_NEAR (grid().beats[3], analysed.beats[3] + 0.01, 1e-12);
    EXPECT_NE (track.getBands(), nullptr);
    EXPECT_NEAR (track.duration(), 30.0, 1e-6);
    EXPECT_TRUE (track.installed()->mono.empty()); // the samples go once the bands are built
    EXPECT_FALSE (track.history().canUndo());
    EXPECT_NEAR (player.transport.getLengthInSeconds(), 30.0, 0.01);

    auto failed = tc::test::resultFor (file, analysed);
    failed.analysis->error = "Tactora didn't find a beat in this file.";
    EXPECT_EQ (track.install (std::move (failed)).getErrorMessage(), "Tactora didn't find a beat in this file.");
    auto noReader = tc::test::resultFor (file, analysed);
    noReader.reader.reset();
    EXPECT_EQ (track.install (std::move (noReader)).getErrorMessage(), "Tactora can't read this file.");
    EXPECT_EQ (track.install ({}).getErrorMessage(), "Tactora can't read this file.");
    EXPECT_NEAR (grid().beats[3], analysed.beats[3] + 0.01, 1e-12);
}

// Each command is one undo step that undo takes back and redo brings again; an edit that
// changes nothing records nothing; the window hears of every grid it must show.
TEST_F (OpenTrackTest, CommandsAreUndoSteps)
{
    open();
    const auto before = grid();

    const auto shifted = track.shiftOne (+1);
    ASSERT_TRUE (shifted.has_value());
    EXPECT_EQ (grid().one, before.one + 1);
    EXPECT_EQ (shown, (std::vector<bool> { false, true })); // under the view first, then as an edit
    ASSERT_EQ (applied.size(), 1u);
    EXPECT_EQ (applied.back().one, before.one + 1);

    ASSERT_TRUE (track.toggleMeter().has_value());
    EXPECT_EQ (grid().beatsPerBar, 3);
    EXPECT_EQ (track.undoOrRedo (false)->text, "Undone. Shift+Ctrl+Z brings it back.");
    EXPECT_EQ (grid().beatsPerBar, 4);
    track.undoOrRedo (false);
    EXPECT_EQ (grid().one, before.one);
    EXPECT_EQ (track.undoOrRedo (false)->text, "Nothing to undo.");
    EXPECT_EQ (track.undoOrRedo (true)->text, "Redone. Ctrl+Z undoes it again.");
    EXPECT_EQ (grid().one, before.one + 1);

    const auto steps = applied.size();
    track.commitGrid (grid(), grid());
    EXPECT_EQ (applied.size(), steps);
    EXPECT_FALSE (track.putBack (-1).has_value()); // nothing moved: nothing to put back
}

// Dragging moves the player's beat at once without a step; a cancel puts the grid back; a
// drop near a click lands on it as one step; a drop placed freely stays where it fell.
TEST_F (OpenTrackTest, MarkerDragAndDrop)
{
    analysed.beats[10] -= 0.005; // 6 ms before its click at 5.5 s
    open();
    const double original = grid().beats[10];

    EXPECT_FALSE (track.markerMoved (10, original + 0.05, ZovoView::Dragging, false).has_value());
    EXPECT_NEAR (grid().beats[10], original + 0.05, 1e-9);
    EXPECT_NEAR (player.grid.beats[10], original + 0.05, 1e-9);
    EXPECT_EQ (dragged, 1);
    EXPECT_FALSE (track.history().canUndo());
    EXPECT_EQ (track.markerMoved (10, original + 0.05, ZovoView::Cancelled, false)->text, "Cancelled: the marker is back where it was.");
    EXPECT_NEAR (grid().beats[10], original, 1e-12);

    // Dropped 8 ms after the click, the marker snaps back onto it.
    const auto snapped = track.markerMoved (10, 5.508, ZovoView::Dropped, false);
    ASSERT_TRUE (snapped.has_value());
    EXPECT_TRUE (snapped->text.contains ("onto the nearest hit")) << snapped->text;
    EXPECT_NEAR (grid().beats[10], 5.5, 0.002);
    EXPECT_TRUE (track.history().canUndo());

    const auto freely = track.markerMoved (20, 10.52, ZovoView::Dropped, true);
    ASSERT_TRUE (freely.has_value());
    EXPECT_NEAR (grid().beats[20], 10.52, 1e-9);
    EXPECT_TRUE (freely->text.contains ("moved by hand")) << freely->text;

    // A drop at no time at all ends the drag as Escape would, silently.
    track.markerMoved (30, 15.6, ZovoView::Dragging, false);
    EXPECT_FALSE (track.markerMoved (30, std::numeric_limits<double>::quiet_NaN(), ZovoView::Dropped, false).has_value());
    EXPECT_NEAR (grid().beats[30], analysed.beats[30], 1e-12);
    EXPECT_FALSE (track.markerMoved (999, 1.0, ZovoView::Dropped, false).has_value());
}

// A closed track has no history and does nothing.
TEST_F (OpenTrackTest, ClearCloses)
{
    open();
    track.shiftOne (+1);
    track.clear();
    EXPECT_FALSE (track.isOpen());
    EXPECT_FALSE (track.history().canUndo());
    EXPECT_EQ (track.duration(), 0.0);
    EXPECT_FALSE (track.shiftOne (+1).has_value());
    EXPECT_FALSE (track.undoOrRedo (false).has_value());
    EXPECT_FALSE (track.markerMoved (1, 1.0, ZovoView::Dropped, false).has_value());
    track.applyGrid (analysed);
    EXPECT_FALSE (track.isOpen());
}

} // namespace
