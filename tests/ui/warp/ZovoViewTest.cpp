#include "ui/warp/ZovoView.h"

#include "analysis/tracking/Grid.h"
#include "text/Translations.h"
#include "support/SyntheticMouse.h"
#include "ui/wave/WaveBands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

tc::Grid steady (double bpm, int count, double first)
{
    tc::Grid g;
    for (int i = 0; i < count; ++i)
        g.beats.push_back (first + i * 60.0 / bpm);
    g.tempo = bpm;
    return g;
}

// The range is at least 1 s and at most the track plus 8 s wide, and scrolls at most 4 s
// past either end.
TEST (ZovoView, VisibleRangeIsClamped)
{
    tc::ZovoView view;
    view.setSize (800, 300);
    const auto grid = steady (120.0, 100, 0.5);
    view.setData (&grid, nullptr, 50.0, false);

    struct Case
    {
        double start, end, visibleStart, visibleEnd;
    };
    const Case cases[] = {
        { 10.0, 20.0, 10.0, 20.0 },   { 10.0, 10.2, 10.0, 11.0 }, { -20.0, -10.0, -4.0, 6.0 },
        { 45.0, 60.0, 39.0, 54.0 },   { -100.0, 100.0, -4.0, 54.0 },
    };
    for (const auto& c : cases)
    {
        view.setVisibleDisplayRange (c.start, c.end);
        EXPECT_DOUBLE_EQ (view.visibleStart, c.visibleStart) << c.start << " " << c.end;
        EXPECT_DOUBLE_EQ (view.visibleEnd, c.visibleEnd) << c.start << " " << c.end;
    }
    view.showWhole();
    EXPECT_DOUBLE_EQ (view.visibleStart, -0.5);
    EXPECT_DOUBLE_EQ (view.visibleEnd, 50.5);
}

// setData keeps what the grid gives the drawing, and with keepView keeps the same audio on
// screen when the 1 moved under a warped display.
TEST (ZovoView, SetDataFollowsTheOne)
{
    tc::ZovoView view;
    view.setSize (800, 300);
    auto grid = steady (120.0, 40, 0.5);
    grid.one = 2;
    tc::WaveBands bands;
    view.setData (&grid, &bands, 20.0, false);
    EXPECT_DOUBLE_EQ (view.oneTime, 1.5);
    EXPECT_DOUBLE_EQ (view.secondsPerBeat, 0.5);
    EXPECT_EQ (view.bands, &bands);

    view.setVisibleDisplayRange (2.0, 8.0);
    view.mapping.blend = 1.0;
    grid.one = 3; // the 1 a beat later: 0.5 s later in time, one beat less before it
    view.setData (&grid, &bands, 20.0, true);
    EXPECT_DOUBLE_EQ (view.visibleStart, 2.0); // -0.5 for the beat + 0.5 for the time
    grid.beats[3] += 0.1;                      // the 1 itself moved
    view.setData (&grid, &bands, 20.0, true);
    EXPECT_NEAR (view.visibleStart, 2.1, 1e-12);

    view.setData (nullptr, nullptr, 0.0, false);
    EXPECT_EQ (view.mapping.grid, nullptr);
    juce::Image image (juce::Image::ARGB, 800, 300, true);
    juce::Graphics g (image);
    view.paint (g); // no grid, no bands: the screen alone
}

/** A view 844 px wide (800 px of plot) over a steady grid, with bands and a handler that
    applies what it is told, as the window does. */
struct Handles : ::testing::Test
{
    void SetUp() override
    {
        view.setSize (844, 300);
        bands.build (std::vector<float> (44100 * 40, 0.1f), 44100.0);
        grid = steady (120.0, 80, 0.5);
        view.onMarkerMoved = [this] (int index, double t, tc::ZovoView::MovePhase phase, bool) {
            reports.push_back ({ index, t, phase });
            if (phase == tc::ZovoView::Dragging && refuse == false && index < (int) grid.beats.size())
                grid.beats[(size_t) index] = t;
        };
        view.setData (&grid, &bands, 100.0, false);
    }

    /** Beats bp px apart: 800 px show 800 / bp beats of half a second. */
    void beatsApart (double bp) { view.setVisibleDisplayRange (0.0, 0.5 * 800.0 / bp); }

    juce::Point<float> at (int index) const { return { view.xOf (grid.beats[(size_t) index]), 30.0f }; }

    struct Report
    {
        int index;
        double t;
        tc::ZovoView::MovePhase phase;
    };

    tc::ZovoView view;
    tc::WaveBands bands;
    tc::Grid grid;
    std::vector<Report> reports;
    bool refuse = false;
};

// Every beat has a handle while beats are more than 14 px apart; then only the bar starts,
// while bars are more than 28 px wide; then none.
TEST_F (Handles, DependOnTheZoom)
{
    struct Case
    {
        double bp;
        int index;
        int handle;
    };
    const Case cases[] = { { 40.0, 5, 5 }, { 40.0, 8, 8 }, { 14.5, 5, 5 }, { 14.0, 5, -1 }, { 14.0, 8, 8 },
                           { 7.1, 40, 40 }, { 7.0, 40, -1 } };
    for (const auto& c : cases)
    {
        beatsApart (c.bp);
        EXPECT_NEAR (view.beatPixels(), c.bp, 1e-3);
        EXPECT_EQ (view.handleAt (at (c.index)), c.handle) << c.bp << " px, beat " << c.index;
    }

    // The nearest within a third of a beat, at most 9 px; of two at one place, the earlier.
    beatsApart (18.0);
    EXPECT_EQ (view.handleAt (at (9) + juce::Point<float> (5.9f, 0.0f)), 9);
    EXPECT_EQ (view.handleAt (at (9) + juce::Point<float> (6.1f, 0.0f)), -1);
    beatsApart (40.0);
    EXPECT_EQ (view.handleAt (at (9) + juce::Point<float> (8.9f, 0.0f)), 9);
    EXPECT_EQ (view.handleAt (at (9) + juce::Point<float> (9.1f, 0.0f)), -1);
    EXPECT_EQ (view.handleAt (at (9) + juce::Point<float> (0.0f, 22.0f)), 9);  // the strip and 4 px
    EXPECT_EQ (view.handleAt (at (9) + juce::Point<float> (0.0f, 23.0f)), -1); // below
    grid.beats[10] = grid.beats[9];
    EXPECT_EQ (view.handleAt (at (9)), 9);
    grid.beats[10] = grid.beats[9] + 0.5;

    // Nothing to grab on a speech, without bands or without a handler.
    grid.kind = tc::Grid::speech;
    EXPECT_EQ (view.handleAt (at (9)), -1);
    grid.kind = tc::Grid::fullTrack;
    view.onMarkerMoved = nullptr;
    EXPECT_EQ (view.handleAt (at (9)), -1);
}

// zoomBy keeps the playhead's pixel when it is in view, else the middle's; a range under
// 1 s is refused.
TEST_F (Handles, ZoomBy)
{
    view.setVisibleDisplayRange (10.0, 18.0);
    view.playhead = 12.0;
    const float x = view.xOf (12.0);
    view.zoomBy (0.5);
    EXPECT_NEAR (view.visibleEnd - view.visibleStart, 4.0, 1e-12);
    EXPECT_NEAR (view.xOf (12.0), x, 1e-3);

    view.playhead = 30.0;
    view.zoomBy (2.0);
    EXPECT_NEAR (view.visibleStart, 9.0, 1e-12);
    EXPECT_NEAR (view.visibleEnd, 17.0, 1e-12);

    view.setVisibleDisplayRange (10.0, 11.5);
    view.zoomBy (0.5);
    EXPECT_EQ (view.visibleEnd - view.visibleStart, 1.5);
}

// Escape ends a press with the time at the press; what the mouse does afterwards in that
// press does nothing.
TEST_F (Handles, CancelPress)
{
    beatsApart (40.0);
    EXPECT_FALSE (view.cancelPress());
    tc::test::SyntheticMouse mouse (view);
    const auto from = at (6);
    const double pressedAt = grid.beats[6];
    mouse.press (from);
    EXPECT_TRUE (view.mapping.frozen);
    mouse.drag (from + juce::Point<float> (20.0f, 0.0f));
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_TRUE (view.cancelPress());
    EXPECT_FALSE (view.mapping.frozen);
    ASSERT_EQ (reports.size(), 2u);
    EXPECT_EQ (reports[1].phase, tc::ZovoView::Cancelled);
    EXPECT_EQ (reports[1].t, pressedAt);
    mouse.drag (from + juce::Point<float> (40.0f, 0.0f));
    mouse.release (from + juce::Point<float> (40.0f, 0.0f));
    EXPECT_EQ (reports.size(), 2u);
    EXPECT_FALSE (view.pressInProgress());
}

// A grid handed over without keeping the view ends a press silently; one that keeps it lets
// the drag run on.
TEST_F (Handles, NewGridDuringAPress)
{
    beatsApart (40.0);
    tc::test::SyntheticMouse mouse (view);
    const auto from = at (6);
    mouse.press (from);
    mouse.drag (from + juce::Point<float> (10.0f, 0.0f));
    view.setData (&grid, &bands, 100.0, true);
    EXPECT_TRUE (view.pressInProgress());
    EXPECT_TRUE (view.mapping.frozen);
    view.setData (&grid, &bands, 100.0, false);
    EXPECT_FALSE (view.pressInProgress());
    EXPECT_FALSE (view.mapping.frozen);
    mouse.drag (from + juce::Point<float> (30.0f, 0.0f));
    mouse.release (from + juce::Point<float> (30.0f, 0.0f));
    EXPECT_EQ (reports.size(), 1u); // the first drag only: no drop, no cancel
}

// After each drag update the marker is where the handler put it: nowhere new when it
// refused, and a handler that handed over fewer beats leaves the time as dragged.
TEST_F (Handles, DraggedTimeIsTheAppliedOne)
{
    beatsApart (40.0);
    tc::test::SyntheticMouse mouse (view);
    refuse = true;
    const auto from = at (6);
    mouse.press (from);
    mouse.drag (from + juce::Point<float> (20.0f, 0.0f));
    EXPECT_EQ (view.dragTime, grid.beats[6]);
    mouse.release (from + juce::Point<float> (20.0f, 0.0f));
    EXPECT_EQ (reports.back().phase, tc::ZovoView::Dropped);
    EXPECT_EQ (reports.back().t, grid.beats[6]);

    refuse = false;
    tc::Grid shorter = steady (120.0, 5, 0.5);
    view.onMarkerMoved = [&] (int, double, tc::ZovoView::MovePhase phase, bool) {
        if (phase == tc::ZovoView::Dragging)
            view.mapping.grid = &shorter;
    };
    mouse.press (from);
    mouse.drag (from + juce::Point<float> (20.0f, 0.0f));
    EXPECT_NEAR (view.dragTime, grid.beats[6] + 20.0 * 0.5 / 40.0, 1e-6);
    mouse.release (from + juce::Point<float> (20.0f, 0.0f));
}

// The tooltip names the key that places a marker freely, only over a handle at rest.
TEST_F (Handles, Tooltip)
{
    tc::setCurrentLanguage (0);
    beatsApart (40.0);
    tc::test::SyntheticMouse mouse (view);
    mouse.move ({ at (6).x + 20.0f, 150.0f });
    EXPECT_TRUE (view.getTooltip().isEmpty());
    mouse.move (at (6));
    EXPECT_EQ (view.hoverIndex, 6);
    EXPECT_TRUE (view.getTooltip().contains ("(hold Alt to place it freely)")) << view.getTooltip();
    mouse.press (at (6));
    EXPECT_TRUE (view.getTooltip().isEmpty());
    mouse.release (at (6));
}

// The drawing holds at every size and state: a view too low for a waveform or a strip, a
// drag in progress, set 1s, spots and the morph halfway.
TEST_F (Handles, PaintsAtAnySize)
{
    grid.setOnes = { 13, 18 };
    grid.checks = { { 2.0, 2.001, 1, false }, { 6.0, 90.0, 3, true } };
    tc::test::SyntheticMouse mouse (view);
    beatsApart (40.0);
    mouse.press (at (6));
    mouse.drag (at (6) + juce::Point<float> (12.0f, 0.0f));
    for (const auto& size : { juce::Point<int> (844, 300), { 844, 88 }, { 844, 36 }, { 30, 20 }, { 2600, 1200 } })
        for (const double blend : { 0.0, 0.5, 0.97, 1.0 })
        {
            view.setSize (size.x, size.y);
            view.mapping.blend = blend;
            juce::Image image (juce::Image::ARGB, size.x, size.y, true);
            juce::Graphics g (image);
            view.paint (g);
        }
    mouse.release (at (6) + juce::Point<float> (12.0f, 0.0f));
}

// The view keeps what it drew while only the playhead moves; whatever else changes, even
// in place, it draws as a fresh view would.
TEST_F (Handles, KeptDrawingFollowsEveryChange)
{
    beatsApart (40.0);
    const auto picture = [] (tc::ZovoView& v) {
        juce::Image image (juce::Image::ARGB, v.getWidth(), v.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        v.paint (g);
        return image;
    };
    const auto differs = [] (const juce::Image& a, const juce::Image& b) {
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                    return true;
        return false;
    };
    const auto sameAsFresh = [&] {
        tc::ZovoView fresh;
        fresh.setSize (view.getWidth(), view.getHeight());
        fresh.onMarkerMoved = view.onMarkerMoved;
        fresh.setData (view.mapping.grid, view.bands, view.mapping.duration, false);
        fresh.mapping = view.mapping;
        fresh.visibleStart = view.visibleStart;
        fresh.visibleEnd = view.visibleEnd;
        fresh.playhead = view.playhead;
        fresh.hoverIndex = view.hoverIndex;
        return ! differs (picture (view), picture (fresh));
    };

    const auto first = picture (view);
    view.playhead = 3.0;
    EXPECT_TRUE (differs (picture (view), first)); // the playhead moved over the kept drawing
    EXPECT_TRUE (sameAsFresh());

    const struct
    {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        { "a beat moved in place", [&] { grid.beats[5] += 0.1; } },
        { "a spot to check", [&] { grid.checks.push_back ({ 2.0, 3.0, 1, false }); } },
        { "a set 1", [&] { grid.setOnes = { 9 }; } },
        { "the morph", [&] { view.mapping.blend = 0.4; } },
        { "the range", [&] { view.setVisibleDisplayRange (1.0, 11.0); } },
        { "the hover", [&] { view.hoverIndex = 8; } },
        { "the size", [&] { view.setSize (700, 260); } },
    };
    for (const auto& c : changes)
    {
        c.change();
        EXPECT_TRUE (sameAsFresh()) << c.what;
    }
}

} // namespace