#include "ui/main/WindowLayout.h"

#include "analysis/tracking/Grid.h"

#include <gtest/gtest.h>

namespace
{
using juce::Rectangle;

// The smallest window, worked through by hand: e = clamp (0.32 * 640, 234, 270) = 234.
TEST (WindowLayout, SmallestWindow)
{
    const auto l = tc::windowLayout (980.0f, 640.0f, false);
    EXPECT_EQ (l.header, Rectangle<float> (0, 0, 980, 76));
    EXPECT_EQ (l.screen, Rectangle<float> (22, 80, 936, 218));
    EXPECT_EQ (l.view, Rectangle<int> (22, 80, 936, 218));
    EXPECT_EQ (l.overview, Rectangle<int> (22, 306, 708, 42));
    EXPECT_EQ (l.bay, Rectangle<float> (0, 360, 980, 280));
    EXPECT_EQ (l.flightData.getY(), 394.0f);
    EXPECT_EQ (l.flightData.getBottom(), 628.0f);
    // The three panels share w - 68 as 30 %, 40 % and the rest, 12 px apart, 22 px from the edges.
    EXPECT_FLOAT_EQ (l.flightData.getWidth(), 0.3f * 912.0f);
    EXPECT_FLOAT_EQ (l.zovoDrive.getX(), 22.0f + 0.3f * 912.0f + 12.0f);
    EXPECT_FLOAT_EQ (l.launch.getRight(), 958.0f);
    EXPECT_EQ (l.settings, Rectangle<int> (922, 22, 36, 36));
    EXPECT_EQ (l.open, Rectangle<int> (796, 22, 116, 36));
    EXPECT_EQ (l.original, Rectangle<int> (562, 26, 108, 30));
    EXPECT_EQ (l.warped, Rectangle<int> (674, 26, 108, 30));
    // The strip's keys follow the overview's right edge (730).
    EXPECT_EQ (l.zoomOut.getX(), 738);
    EXPECT_EQ (l.clear, Rectangle<int> (882, 306, 76, 42));
    // The overlay covers the screen and the strip under it.
    EXPECT_EQ (l.overlay, Rectangle<int> (22, 80, 936, 268));
    // ZOVO DRIVE: ix = round (x + 24), iy = 414, ih = 194: the switch and the two sliders below PLAY.
    const int ix = juce::roundToInt (l.zovoDrive.getX() + 24.0f);
    EXPECT_EQ (l.play, Rectangle<int> (ix + 2, 418, 88, 88));
    EXPECT_EQ (l.metronome, Rectangle<int> (ix, 534, 184, 34));
    EXPECT_EQ (l.metronomeLevel.getY(), 538);
    EXPECT_EQ (l.metronomeLevel.getHeight(), 26);
    EXPECT_EQ (l.musicLevel.getY(), 576);
    EXPECT_EQ (l.musicLabel, Rectangle<float> ((float) ix + 58, 572, 126, 34));
}

// From 843.75 px up the panels keep their 270 px and the screen takes every further pixel.
TEST (WindowLayout, TallWindowsGrowTheScreen)
{
    for (const float h : { 843.75f, 900.0f, 1600.0f })
    {
        const auto l = tc::windowLayout (1180.0f, h, false);
        EXPECT_FLOAT_EQ (l.flightData.getHeight(), 270.0f) << h;
        EXPECT_FLOAT_EQ (l.screen.getHeight(), h - 188.0f - 270.0f) << h;
        EXPECT_NEAR (l.launch.getBottom(), h - 12.0f, 0.5f) << h;
    }
    const auto between = tc::windowLayout (1180.0f, 780.0f, false);
    EXPECT_FLOAT_EQ (between.flightData.getHeight(), 0.32f * 780.0f);
}

TEST (WindowLayout, BatchShortensTheStrip)
{
    const auto without = tc::windowLayout (1180.0f, 780.0f, false);
    const auto with = tc::windowLayout (1180.0f, 780.0f, true);
    EXPECT_EQ (without.overview.getWidth() - with.overview.getWidth(), 92);
    EXPECT_EQ (with.batch.getX(), with.clear.getRight() + 6);
}

TEST (WindowLayout, StatusBox)
{
    struct Case
    {
        Rectangle<float> launch;
        Rectangle<int> box;
    };
    const Case cases[] = {
        { { 620, 394, 338, 234 }, { 644, 578, 290, 34 } }, // H = 202: at the bottom, 34 high
        { { 0, 0, 100, 50 }, { 24, 16, 52, 18 } },         // H = 18 < 34: all of it
        { { 0, 0, 30, 20 }, { 24, 16, 0, 0 } },            // nothing left
    };
    for (const auto& c : cases)
        EXPECT_EQ (tc::statusBox (c.launch), c.box) << c.launch.toString();
}

TEST (WindowLayout, ClickOpensTheChooserOnTheEmptyScreenOnly)
{
    const Rectangle<float> screen (22, 80, 936, 218);
    struct Case
    {
        float x, y;
        bool installed, analysing, opens;
    };
    const Case cases[] = {
        { 400, 200, false, false, true },  { 22, 80, false, false, true },   // left and top edges count
        { 958, 200, false, false, false }, { 400, 298, false, false, false }, // right and bottom don't
        { 21.5f, 200, false, false, false }, { 400, 50, false, false, false },
        { 400, 200, true, false, false },  { 400, 200, false, true, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tc::clickOpensChooser ({ c.x, c.y }, screen, c.installed, c.analysing), c.opens) << c.x << ", " << c.y;
}

TEST (WindowLayout, BothOf)
{
    const Rectangle<int> a (0, 0, 10, 10), b (20, 20, 5, 5);
    EXPECT_EQ (tc::bothOf (a, b), Rectangle<int> (0, 0, 25, 25));
    EXPECT_EQ (tc::bothOf (a, {}), a);
    EXPECT_EQ (tc::bothOf ({}, b), b);
}

// FLIGHT DATA's keys: NEXT only with a spot to check, the markers and meter keys only for a
// song, the meter key only with 2 beats; its caption follows the grid's meter.
TEST (WindowLayout, RowKeysFollowTheGrid)
{
    const auto grid = [] (int kind, int beats, int perBar, int checks) {
        tc::Grid g;
        g.kind = kind;
        for (int i = 0; i < beats; ++i)
            g.beats.push_back (0.5 * i);
        g.beatsPerBar = perBar;
        g.checks.resize ((size_t) checks);
        return g;
    };
    struct Case
    {
        tc::Grid grid;
        bool next, markers, meter;
        const char* caption;
    };
    const Case cases[] = {
        { grid (tc::Grid::fullTrack, 40, 4, 0), false, true, true, "4/4" },
        { grid (tc::Grid::fullTrack, 40, 3, 2), true, true, true, "3/4" },
        { grid (tc::Grid::vocal, 1, 4, 0), false, true, false, "4/4" },
        { grid (tc::Grid::speech, 40, 4, 0), false, false, false, "4/4" },
        { grid (tc::Grid::fullTrack, 40, 0, 0), false, true, true, "4/4" },
    };
    for (const auto& c : cases)
    {
        const auto keys = tc::rowKeysShown (&c.grid);
        EXPECT_EQ (keys.next, c.next);
        EXPECT_EQ (keys.markers, c.markers);
        EXPECT_EQ (keys.meter, c.meter);
        EXPECT_STREQ (tc::meterCaption (&c.grid), c.caption);
    }
    const auto none = tc::rowKeysShown (nullptr);
    EXPECT_FALSE (none.next || none.markers || none.meter);
    EXPECT_STREQ (tc::meterCaption (nullptr), "4/4");
}

} // namespace
