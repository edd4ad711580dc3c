// The warp view inside the real main window, driven by made-up mouse and key events: what
// each gesture does to the grid, the undo history, the player and the status line.
#include "ui/main/MainComponent.h"
#include "ui/warp/ViewRules.h"

#include "analysis/Analysis.h"
#include "services/Settings.h"
#include "space/Colours.h"
#include "text/Translations.h"
#include "support/AudioFiles.h"
#include "support/Grids.h"
#include "support/Synthetic.h"
#include "support/SyntheticMouse.h"
#include "support/TempFolder.h"
#include "support/TestEnvironment.h"
#include "support/TrackResults.h"
#include "support/GuiEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

namespace
{
using tc::Grid;
using tc::ZovoView;
namespace colours = tc::space::colours;

constexpr double rate = 44100.0;
constexpr int click6ms = 12; // the one beat whose click lies 6 ms after it

const juce::KeyPress escape (juce::KeyPress::escapeKey);
const juce::KeyPress undoKey ('z', juce::ModifierKeys::commandModifier, 0);
const juce::KeyPress redoKey ('Z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);
const juce::KeyPress redoY ('y', juce::ModifierKeys::commandModifier, 0);

/** A 30 s click track at 120 BPM from 0.5 s, in the real window. The grid's beats lie
    1 ms before their clicks (6 ms before one of them), as an analysis may have them. */
struct Editing : ::testing::Test
{
    void SetUp() override
    {
        tc::test::temporaryHome();
        tc::appSettings().setValue ("language", "en");
        tc::appSettings().setValue ("markers", "beat");
        const auto clickTimes = tc::synthetic::steadyBeats (120.0, 59, 0.5);
        file = temp.file ("clicks.wav");
        ASSERT_TRUE (tc::synthetic::writeWav (file, { tc::synthetic::quietClicks (clickTimes, rate, 30.0) }, rate));
        analysed = tc::test::steadyGrid (120.0, 59, 0.499);
        analysed.beats[click6ms] -= 0.005;

        main = std::make_unique<tc::MainComponent>();
        main->setSize (1180, 780);
        main->now = [this] { return clock; };
        main->handOver (tc::test::resultFor (file, analysed));
        ASSERT_NE (main->installedAnalysis(), nullptr);
    }

    tc::MainComponent& window() { return *main; }
    ZovoView& view() { return main->getView(); }
    const Grid& grid() { return main->installedAnalysis()->grid; }

    /** The morph to WARPED, finished. */
    void warped()
    {
        clock += 5000.0;
        tc::test::settle (100);
        ASSERT_EQ (view().mapping.blend, 1.0);
    }

    /** Where the handle of beat index i is, in the view. */
    juce::Point<float> handle (int i)
    {
        return { view().xOf (view().mapping.toDisplay (main->getPlayer().grid.beats[(size_t) i])), 32.0f };
    }

    float pixel() { return (float) ((view().visibleEnd - view().visibleStart) / (view().getWidth() - 44.0)); }

    tc::test::TempFolder temp;
    juce::File file;
    Grid analysed;
    double clock = 1e6;
    std::unique_ptr<tc::MainComponent> main;
};

// On empty space: a press that moves 3 px seeks on release; 4 px pans instead.
TEST_F (Editing, SeekOrPan)
{
    tc::test::SyntheticMouse mouse (view());
    const auto start = view().visibleStart;
    const juce::Point<float> at (400.0f, 150.0f);

    mouse.dragAndRelease (at, at + juce::Point<float> (3.0f, 0.0f), 3);
    EXPECT_EQ (view().visibleStart, start);
    EXPECT_NEAR (window().getPlayer().position(), view().displayAt (403.0f), 1.0 / rate);

    window().getPlayer().seek (0.0);
    mouse.dragAndRelease (at, at + juce::Point<float> (4.0f, 0.0f), 4);
    EXPECT_NEAR (view().visibleStart, start - 4.0 * pixel(), 1e-9); // the content follows the mouse
    EXPECT_EQ (window().getPlayer().position(), 0.0);
}

// A marker pressed and released within 2 px seeks to it and edits nothing; a drag back
// within 3 px of where the analysis had it puts it back exactly, with no undo step.
TEST_F (Editing, MarkerClickSeeksAndSnapsBack)
{
    tc::test::SyntheticMouse mouse (view());
    const auto status = window().getStatusText();
    mouse.dragAndRelease (handle (6), handle (6) + juce::Point<float> (2.0f, 0.0f), 2);
    EXPECT_NEAR (window().getPlayer().position(), analysed.beats[6], 1.0 / rate);
    // The readout under the view names the clicked beat, not the one before it.
    window().timerCallback();
    EXPECT_TRUE (tc::view::playheadText (window().getPlayer().grid, view().playhead).startsWith ("BAR 2   BEAT 3"))
        << tc::view::playheadText (window().getPlayer().grid, view().playhead);
    EXPECT_EQ (grid().beats, analysed.beats);
    EXPECT_EQ (window().getStatusText(), status);

    const auto at = handle (6);
    mouse.press (at);
    mouse.drag (at + juce::Point<float> (10.0f, 0.0f));
    EXPECT_NEAR (grid().beats[6], analysed.beats[6] + 10.0 * pixel(), 1e-6);
    EXPECT_EQ (window().getPlayer().grid.beats[6], grid().beats[6]); // the player follows at once
    mouse.drag (at + juce::Point<float> (2.5f, 0.0f));
    EXPECT_EQ (grid().beats[6], analysed.beats[6]);
    mouse.release (at + juce::Point<float> (2.5f, 0.0f));
    EXPECT_EQ (grid().beats, analysed.beats);
    EXPECT_FALSE (window().getUndoManager().canUndo());
    EXPECT_EQ (window().getStatusText(), "Bar 2, beat 3: back where Tactora put it.");
}

// Dragging right moves the marker later in ORIGINAL; in WARPED the beat line stays and the
// audio under it follows the mouse, so the marker moves earlier.
TEST_F (Editing, WarpedDragsTheOtherWay)
{
    for (const bool warp : { false, true })
    {
        if (warp)
            warped();
        tc::test::SyntheticMouse mouse (view());
        const double before = grid().beats[10];
        mouse.dragAndRelease (handle (10), handle (10) + juce::Point<float> (20.0f, 0.0f), 4, juce::ModifierKeys::altModifier);
        if (warp)
            EXPECT_LT (grid().beats[10], before - 0.01);
        else
            EXPECT_GT (grid().beats[10], before + 0.01);
        EXPECT_TRUE (window().getStatusText().contains ("moved by hand")) << window().getStatusText();
    }
}

// While the display morphs no handle can be grabbed; near either end it can.
TEST_F (Editing, NoHandlesWhileMorphing)
{
    for (const double blend : { 0.02, 0.5, 0.98 })
    {
        view().mapping.blend = blend;
        EXPECT_EQ (view().handleAt (handle (8)), blend == 0.5 ? -1 : 8) << blend;
    }
}

// The wheel zooms about the mouse, pans with a larger horizontal part or with Shift; a pinch
// zooms too, by at most ten a time; nothing gets narrower than 1 s.
TEST_F (Editing, WheelAndPinch)
{
    tc::test::SyntheticMouse mouse (view());
    const juce::Point<float> at (300.0f, 150.0f);
    const auto range = [this] { return std::make_pair (view().visibleStart, view().visibleEnd); };

    view().setVisibleDisplayRange (4.0, 12.0);
    const double under = view().displayAt (at.x);
    mouse.wheel (at, 0.0f, 0.5f);
    EXPECT_NEAR (view().visibleEnd - view().visibleStart, 8.0 * std::exp (-0.6), 1e-9);
    EXPECT_NEAR (view().displayAt (at.x), under, 1e-9);

    view().setVisibleDisplayRange (4.0, 12.0);
    mouse.wheel (at, 0.25f, 0.25f); // equal parts zoom
    EXPECT_NEAR (view().visibleEnd - view().visibleStart, 8.0 * std::exp (-0.3), 1e-9);

    const struct
    {
        float dx, dy;
        juce::ModifierKeys mods;
        double shift;
    } pans[] = { { 0.3f, 0.1f, {}, -1.2 }, { -0.3f, 0.1f, {}, 1.2 }, { 0.0f, 0.25f, juce::ModifierKeys::shiftModifier, -1.0 } };
    for (const auto& p : pans)
    {
        view().setVisibleDisplayRange (4.0, 12.0);
        mouse.wheel (at, p.dx, p.dy, p.mods);
        EXPECT_NEAR (view().visibleStart, 4.0 + p.shift, 1e-6) << p.dx << " " << p.dy;
        EXPECT_NEAR (view().visibleEnd - view().visibleStart, 8.0, 1e-9);
    }

    view().setVisibleDisplayRange (5.0, 7.0);
    mouse.pinch (at, 0.0f);
    EXPECT_NEAR (view().visibleEnd - view().visibleStart, 20.0, 1e-9);
    mouse.pinch (at, 2.0f);
    EXPECT_NEAR (view().visibleEnd - view().visibleStart, 10.0, 1e-9);

    view().setVisibleDisplayRange (5.0, 6.2);
    const auto narrow = range();
    mouse.wheel (at, 0.0f, 1.0f);
    mouse.pinch (at, 4.0f);
    EXPECT_EQ (range(), narrow);
}

// Escape during a drag puts the grid back as it was before the drag, without an undo step;
// Ctrl+Z then undoes the edit before it; redo by Shift+Ctrl+Z and Ctrl+Y.
TEST_F (Editing, EscapeThenUndoAndRedo)
{
    tc::test::SyntheticMouse mouse (view());
    EXPECT_FALSE (window().keyPressed (escape)); // no press: not used

    mouse.dragAndRelease (handle (6), handle (6) + juce::Point<float> (20.0f, 0.0f), 4, juce::ModifierKeys::altModifier);
    const auto edited = grid();
    ASSERT_NE (edited.beats, analysed.beats);

    mouse.press (handle (10));
    mouse.drag (handle (10) + juce::Point<float> (25.0f, 0.0f));
    ASSERT_NE (grid().beats, edited.beats);
    EXPECT_FALSE (window().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (window().keyPressed (escape));
    EXPECT_EQ (grid().beats, edited.beats);
    EXPECT_EQ (window().getPlayer().grid.beats, edited.beats);
    EXPECT_EQ (window().getStatusText(), "Cancelled: the marker is back where it was.");
    EXPECT_EQ (window().getStatusColour(), colours::dim);
    mouse.drag (handle (10) + juce::Point<float> (40.0f, 0.0f)); // the rest of the press does nothing
    mouse.release (handle (10) + juce::Point<float> (40.0f, 0.0f));
    EXPECT_EQ (grid().beats, edited.beats);

    const struct
    {
        juce::KeyPress key;
        const char* status;
        bool backToAnalysed;
    } steps[] = {
        { undoKey, "Undone. Shift+Ctrl+Z brings it back.", true },
        { undoKey, "Nothing to undo.", true },
        { redoKey, "Redone. Ctrl+Z undoes it again.", false },
        { redoY, "Nothing to redo.", false },
        { undoKey, "Undone. Shift+Ctrl+Z brings it back.", true },
        { redoY, "Redone. Ctrl+Z undoes it again.", false },
    };
    for (const auto& s : steps)
    {
        EXPECT_TRUE (window().keyPressed (s.key));
        EXPECT_EQ (window().getStatusText(), s.status);
        EXPECT_EQ (grid().beats, s.backToAnalysed ? analysed.beats : edited.beats) << s.status;
        EXPECT_EQ (window().getPlayer().grid.beats, grid().beats);
    }
}

// While a marker is pressed, undo and the grid commands do nothing at all.
TEST_F (Editing, NothingElseDuringADrag)
{
    tc::test::SyntheticMouse mouse (view());
    window().setOneHere (9);
    mouse.press (handle (6));
    mouse.drag (handle (6) + juce::Point<float> (15.0f, 0.0f));
    const auto during = grid();
    window().setStatus ("dragging", colours::dim);
    EXPECT_TRUE (window().keyPressed (undoKey));
    window().undoOrRedo (true);
    window().toggleMeter();
    window().shiftOne (1);
    window().putBack (-1);
    window().takeOneOut (-1);
    window().setOneHere (5);
    EXPECT_EQ (window().getStatusText(), "dragging");
    EXPECT_EQ (grid().beats, during.beats);
    EXPECT_EQ (grid().beatsPerBar, 4);
    EXPECT_EQ (grid().one, 0);
    EXPECT_EQ (grid().setOnes, std::vector<int> { 9 });
    mouse.release (handle (6) + juce::Point<float> (15.0f, 0.0f));
}

// A drop snaps onto the attack near it; 1.2 ms from the analysed beat onto an attack 1.0 ms
// from it puts it back with no undo step; Alt never snaps.
TEST_F (Editing, DropsSnap)
{
    auto& moved = view().onMarkerMoved;
    ASSERT_TRUE (moved);
    moved (8, analysed.beats[8] + 0.0012, ZovoView::Dragging, false);
    moved (8, analysed.beats[8] + 0.0012, ZovoView::Dropped, false);
    EXPECT_EQ (grid().beats, analysed.beats);
    EXPECT_FALSE (window().getUndoManager().canUndo());
    EXPECT_EQ (window().getStatusText(), "Bar 3, beat 1: back where Tactora put it.");

    moved (click6ms, analysed.beats[click6ms] + 0.012, ZovoView::Dragging, false);
    moved (click6ms, analysed.beats[click6ms] + 0.012, ZovoView::Dropped, false);
    EXPECT_NEAR (grid().beats[click6ms], analysed.beats[click6ms] + 0.006, 0.0015);
    EXPECT_TRUE (window().getStatusText().startsWith ("Bar 4, beat 1: onto the nearest hit, +")) << window().getStatusText();
    EXPECT_EQ (window().getStatusColour(), colours::green);
    EXPECT_TRUE (window().getUndoManager().canUndo());

    // Alt held and dropped right on that click: it stays, moved by hand.
    window().keyPressed (undoKey);
    const double click = analysed.beats[click6ms] + 0.006;
    moved (click6ms, click, ZovoView::Dragging, true);
    moved (click6ms, click, ZovoView::Dropped, true);
    EXPECT_EQ (grid().beats[click6ms], click);
    EXPECT_EQ (window().getStatusText(), "Bar 4, beat 1: moved by hand, +6.0 ms from where Tactora had it. Ctrl+Z undoes it.");

    tc::test::SyntheticMouse mouse (view());
    const double before = grid().beats[20];
    mouse.dragAndRelease (handle (20), handle (20) + juce::Point<float> (4.0f, 0.0f), 2, juce::ModifierKeys::altModifier);
    EXPECT_NEAR (grid().beats[20], before + 4.0 * pixel(), 1e-6);
    EXPECT_TRUE (window().getStatusText().startsWith ("Bar 6, beat 1: moved by hand, +")) << window().getStatusText();
    EXPECT_EQ (window().getStatusColour(), colours::green);
}

// Snapping reads the reader opened with the track, so a file gone since still snaps;
// without that reader the drop stands and says the file can't be read.
TEST_F (Editing, DropsWithoutTheFile)
{
    file.deleteFile();
    auto& moved = view().onMarkerMoved;
    moved (click6ms, analysed.beats[click6ms] + 0.012, ZovoView::Dragging, false);
    moved (click6ms, analysed.beats[click6ms] + 0.012, ZovoView::Dropped, false);
    EXPECT_TRUE (window().getStatusText().contains ("onto the nearest hit")) << window().getStatusText();

    const auto again = temp.file ("again.wav");
    ASSERT_TRUE (tc::synthetic::writeWav (again, { tc::synthetic::quietClicks ({ 1.0, 2.0, 3.0 }, rate, 30.0) }, rate));
    auto result = tc::test::resultFor (again, analysed);
    result.snapReader.reset();
    window().handOver (std::move (result));
    EXPECT_FALSE (window().getUndoManager().canUndo()); // the history went with the old track
    moved (8, analysed.beats[8] + 0.03, ZovoView::Dragging, false);
    moved (8, analysed.beats[8] + 0.03, ZovoView::Dropped, false);
    EXPECT_EQ (window().getStatusText(), "Can't read " + again.getFullPathName());
    EXPECT_EQ (window().getStatusColour(), colours::alert);
    EXPECT_NEAR (grid().beats[8], analysed.beats[8] + 0.03, 1e-12);
    EXPECT_TRUE (window().getUndoManager().canUndo());
}

// Reports the handler can't use change nothing and say nothing: an index outside the
// beats, a time that is no time, and any marker of a speech.
TEST_F (Editing, BadReportsChangeNothing)
{
    window().setStatus ("untouched", colours::dim);
    auto& moved = view().onMarkerMoved;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    moved (-1, 1.0, ZovoView::Dragging, false);
    moved (59, 1.0, ZovoView::Dropped, false);
    moved (6, nan, ZovoView::Dragging, false);
    moved (6, std::numeric_limits<double>::infinity(), ZovoView::Dropped, false);
    EXPECT_EQ (grid().beats, analysed.beats);
    EXPECT_EQ (window().getStatusText(), "untouched");
    EXPECT_FALSE (window().getUndoManager().canUndo());

    // A drag that ends at no time at all goes back silently.
    moved (6, analysed.beats[6] + 0.05, ZovoView::Dragging, false);
    moved (6, nan, ZovoView::Dropped, false);
    EXPECT_EQ (grid().beats, analysed.beats);
    EXPECT_EQ (window().getStatusText(), "untouched");

    // A speech: no marker moves, and a grid applied leaves the player's own click grid.
    auto speech = analysed;
    speech.kind = Grid::speech;
    speech.firstWord = 1.0;
    window().handOver (tc::test::resultFor (file, speech));
    const auto clicks = window().getPlayer().grid;
    moved (6, speech.beats[6] + 0.05, ZovoView::Dropped, false);
    EXPECT_EQ (grid().beats, speech.beats);
    auto edited = speech;
    edited.beats[3] += 0.01;
    window().applyGrid (edited);
    EXPECT_EQ (grid().beats, edited.beats);
    EXPECT_EQ (window().getPlayer().grid.beats, clicks.beats);
    EXPECT_EQ (window().getPlayer().grid.tempo, 124.0);
}

// With the 1 near the view's left edge, under where THE 1 EARLIER stands, that key steps
// down out of the handle strip: the handle of bar 1 shows and can be grabbed, and the key
// goes back once the 1 scrolls on.
TEST_F (Editing, BarOneKeepsItsHandleAtTheLeftEdge)
{
    const double one = grid().beats[(size_t) grid().one];
    const double pixel = (view().visibleEnd - view().visibleStart) / (view().getWidth() - 44.0);
    view().setVisibleDisplayRange (one - 40.0 * pixel, one - 40.0 * pixel + (view().visibleEnd - view().visibleStart));
    const auto at = handle (grid().one);
    ASSERT_LT (at.x, 100.0f);
    EXPECT_GT ((float) view().earlierButton.getY(), at.y + 12.0f);
    EXPECT_EQ (view().handleAt (at), grid().one);
    tc::test::SyntheticMouse mouse (view());
    mouse.dragAndRelease (at, at + juce::Point<float> (10.0f, 0.0f), 2, juce::ModifierKeys::altModifier);
    EXPECT_TRUE (window().getStatusText().startsWith ("Bar 1, beat 1: moved by hand")) << window().getStatusText();

    view().setVisibleDisplayRange (one - 400.0 * pixel, one - 400.0 * pixel + (view().visibleEnd - view().visibleStart));
    EXPECT_EQ (view().earlierButton.getY(), 20);
}

// THE 1 buttons move the 1 and undo takes it back; the range stays in ORIGINAL.
TEST_F (Editing, TheOneButtons)
{
    const auto range = std::make_pair (view().visibleStart, view().visibleEnd);
    view().earlierButton.triggerClick();
    tc::test::settle (50);
    EXPECT_EQ (grid().one, 3);
    EXPECT_EQ (window().getPlayer().grid.one, 3);
    EXPECT_TRUE (window().getStatusText().startsWith ("The 1 moved a beat earlier: the first 1 at 2.00 s."))
        << window().getStatusText();
    EXPECT_EQ (std::make_pair (view().visibleStart, view().visibleEnd), range);
    EXPECT_TRUE (window().keyPressed (undoKey));
    EXPECT_EQ (grid().one, 0);
    view().laterButton.triggerClick();
    tc::test::settle (50);
    EXPECT_EQ (grid().one, 1);
}

// The overview's click and drag centre the view there; near the ends the view's own limits
// hold; a strip too narrow to stand for the track does nothing.
TEST_F (Editing, OverviewCentresTheView)
{
    auto& overview = window().getOverview();
    tc::test::SyntheticMouse mouse (overview);
    const float w = (float) overview.getWidth();
    const double width = view().visibleEnd - view().visibleStart;
    const double duration = 30.0;

    mouse.press ({ 8.0f + 0.5f * (w - 16.0f), 20.0f });
    EXPECT_NEAR ((view().visibleStart + view().visibleEnd) / 2.0, 0.5 * duration, 1e-9);
    mouse.drag ({ 8.0f + 0.6f * (w - 16.0f), 20.0f });
    EXPECT_NEAR ((view().visibleStart + view().visibleEnd) / 2.0, 0.6 * duration, 1e-6);
    mouse.release ({ 8.0f + 0.6f * (w - 16.0f), 20.0f });
    mouse.press ({ -20.0f, 20.0f });
    EXPECT_NEAR (view().visibleStart, -4.0, 1e-9); // clamped: at most 4 s before the start
    EXPECT_NEAR (view().visibleEnd - view().visibleStart, width, 1e-9);
    mouse.release ({ -20.0f, 20.0f });

    overview.setSize (16, 42);
    view().setVisibleDisplayRange (10.0, 18.0);
    mouse.press ({ 4.0f, 20.0f });
    EXPECT_EQ (view().visibleStart, 10.0);
}

// NEXT goes from spot to spot, showing each and saying which; the marker spacing is
// remembered and changes what the view and FLIGHT DATA say.
TEST_F (Editing, NextAndSpacing)
{
    auto withSpots = analysed;
    withSpots.checks = { { 6.2, 7.1, 2, false }, { 20.0, 21.0, 3, true } };
    window().handOver (tc::test::resultFor (file, withSpots));

    window().showNextCheck();
    EXPECT_NEAR (window().getPlayer().position(), 6.2, 1.0 / rate);
    EXPECT_EQ (view().playhead, 6.2);
    EXPECT_EQ (window().getStatusText(), "Spot 1 of 2 at 0:06.2: press PLAY and listen with the METRONOME on.");
    EXPECT_LE (view().visibleStart, view().mapping.toDisplay (6.2));
    EXPECT_GE (view().visibleEnd, view().mapping.toDisplay (7.1));
    window().showNextCheck();
    EXPECT_TRUE (window().getStatusText().startsWith ("Spot 2 of 2 at 0:20.0")) << window().getStatusText();
    window().showNextCheck();
    EXPECT_TRUE (window().getStatusText().startsWith ("Spot 1 of 2")) << window().getStatusText();

    window().setMarkerSpacing (tc::MarkerSpacing::everyBar);
    EXPECT_EQ (tc::appSettings().getValue ("markers"), "bar");
    EXPECT_EQ (view().markerSpacing, tc::MarkerSpacing::everyBar);
    EXPECT_FALSE (view().liveExact); // the beat 5 ms early bends the bars on either side of it
    EXPECT_EQ (window().getStatusText(), "Every bar: 16 warp markers. In between, most beats sit within 2 ms of Live's grid."); // 2.5 ms, ties to even
    EXPECT_EQ (window().getFlightData().rows[3].value, "16");
    window().setMarkerSpacing (tc::MarkerSpacing::everyBeat);
    EXPECT_EQ (tc::appSettings().getValue ("markers"), "beat");
    EXPECT_EQ (window().getFlightData().rows[3].value, "59");
}

// The player clicks on the grid as it is dragged: without a sound card the silent output
// pulls it, and the next click sounds on the moved beat.
TEST_F (Editing, PlayerFollowsTheDrag)
{
    if (window().hasAudioDevice())
        GTEST_SKIP() << "a sound card pulls the player, where the test can't listen";
    auto& player = window().getPlayer();
    player.musicLevel = 0.0f; // clicks alone
    std::mutex lock;
    std::vector<float> heard;
    window().getSilentOutput().listen ([&] (const juce::AudioBuffer<float>& block) {
        const std::lock_guard<std::mutex> g (lock);
        heard.insert (heard.end(), block.getReadPointer (0), block.getReadPointer (0) + block.getNumSamples());
    });
    player.seek (analysed.beats[8] - 0.2);
    player.play();

    tc::test::SyntheticMouse mouse (view());
    mouse.press (handle (8));
    mouse.drag (handle (8) + juce::Point<float> (30.0f, 0.0f));
    const double movedTo = grid().beats[8];
    ASSERT_GT (movedTo, analysed.beats[8] + 0.05);

    const auto firstClick = [&] {
        const std::lock_guard<std::mutex> g (lock);
        for (size_t i = 0; i < heard.size(); ++i)
            if (std::abs (heard[i]) > 1e-4f)
                return (int) i;
        return -1;
    };
    EXPECT_TRUE (tc::test::pumpUntil ([&] { return firstClick() >= 0; }, 5000));
    player.stop();
    window().getSilentOutput().listen (nullptr);
    mouse.release (handle (8) + juce::Point<float> (30.0f, 0.0f));
    const int first = firstClick();
    ASSERT_GE (first, 0);
    EXPECT_NEAR (analysed.beats[8] - 0.2 + first / tc::SilentOutput::rate, movedTo, 0.002);
}

} // namespace
