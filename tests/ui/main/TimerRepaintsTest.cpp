/*
 * Checks which parts of the window a timer tick repaints, and how large the empty screen's repaint
 * areas are. tickRepaints is given two snapshots, of the tick before and of this one, and its
 * three flags are compared with a table. coreRepaint is given plain rectangles, so neither test
 * opens a window.
 */
#include "ui/main/TimerRepaints.h"

#include <gtest/gtest.h>

namespace
{
using tc::TickRepaints;
using tc::TickShown;

// The resting state the cases start from; each changes only what its name tells, so a wrong flag
// points at that change.
TickShown paused()
{
    TickShown s;
    s.track = true;
    s.time = "0:06.0";
    s.overviewPlayhead = 6.0;
    s.visibleStart = 2.0;
    s.visibleEnd = 18.0;
    s.liveState = -1;
    return s;
}

// A tick repaints what changed since the one before, and nothing at rest.
TEST (TimerRepaints, OnlyWhatChanged)
{
    // `change` has to take its argument by reference, or it would alter a copy and the case would
    // compare two equal snapshots.
    const auto at = [] (auto change) {
        auto s = paused();
        change (s);
        return s;
    };
    // The flags stand in the order zovoDrive, overview, launch. Not every repaint comes from a
    // difference: two equal snapshots that are both playing still repaint the first, and so does
    // the tick just after a stop. Without a track, a changed visibleEnd repaints nothing.
    const struct
    {
        const char* what;
        TickShown before, now;
        TickRepaints repaints;
    } cases[] = {
        { "at rest", paused(), paused(), {} },
        { "playing: the rings move", at ([] (TickShown& s) { s.playing = true; }), at ([] (TickShown& s) { s.playing = true; }),
          { true, false, false } },
        { "just stopped: the rings go", at ([] (TickShown& s) { s.playing = true; }), paused(), { true, false, false } },
        { "a seek", paused(), at ([] (TickShown& s) { s.time = "1:02.5"; s.overviewPlayhead = 62.5; }), { true, true, false } },
        { "the view scrolled", paused(), at ([] (TickShown& s) { s.visibleStart = 4.0; s.visibleEnd = 20.0; }),
          { false, true, false } },
        { "Live answers", paused(), at ([] (TickShown& s) { s.liveState = 1; }), { false, false, true } },
        { "another placement", paused(), at ([] (TickShown& s) { s.placement.toSelected = true; }), { false, false, true } },
        { "the track went", paused(), TickShown {}, { true, true, true } },
        { "no track, at rest", TickShown {}, TickShown {}, {} },
        { "no track: no overview", TickShown {}, [] { TickShown s; s.visibleEnd = 3.0; return s; }(), {} },
    };
    for (const auto& c : cases)
    {
        const auto r = tc::tickRepaints (c.before, c.now);
        EXPECT_EQ (r.zovoDrive, c.repaints.zovoDrive) << c.what;
        EXPECT_EQ (r.overview, c.repaints.overview) << c.what;
        EXPECT_EQ (r.launch, c.repaints.launch) << c.what;
    }
}

// The empty screen's core stays on the screen at every window size, and what its pulse
// repaints is a small part of it.
TEST (TimerRepaints, TheCoreRepaintsLittle)
{
    for (const auto& screen : { juce::Rectangle<float> (22, 80, 936, 218), juce::Rectangle<float> (22, 80, 1136, 342),
                                juce::Rectangle<float> (22, 80, 2556, 1162) })
    {
        const auto [rings, lines] = tc::coreRepaint (screen, 640.0f);
        EXPECT_TRUE (screen.contains (rings) && screen.contains (lines)) << screen.toString();
        // The two areas are simply added, so any overlap counts twice and the limit is on the
        // strict side. For the 936 by 218 screen it is about 122429 square pixels.
        EXPECT_LT (rings.getWidth() * rings.getHeight() + lines.getWidth() * lines.getHeight(),
                   0.6f * screen.getWidth() * screen.getHeight())
            << screen.toString();
        // The limit is 10 more than the 640 passed in and holds for the 2556 wide screen too, so
        // the lines may not grow with the window.
        EXPECT_LE (lines.getWidth(), 650.0f);
        EXPECT_GE (lines.getY(), rings.getCentreY());
    }
}
} // namespace
