#include "ui/warp/ZovoView.h"

#include "analysis/tracking/Grid.h"
#include "ui/wave/WaveBands.h"

#include <gtest/gtest.h>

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

} // namespace
