/*
 * Checks how much height the batch window may use, given the main window's rectangle and the list
 * of displays. In these cases the answer is the chosen display's user height less 64.
 */
#include "ui/main/BatchFit.h"

#include <gtest/gtest.h>

using tc::ScreenArea;

namespace
{
// The first rectangle is the whole display, the second its user area, which starts 25 pixels
// lower.
ScreenArea display (int x, int width, int height, int userHeight)
{
    return { { x, 0, width, height }, { x, 25, width, userHeight } };
}
} // namespace

// The batch window takes its height from the display the main window overlaps most.
TEST (BatchFit, TheDisplayUnderMostOfTheMainWindowSetsTheHeight)
{
    const juce::Rectangle<int> main (100, 100, 1180, 780);
    // The height isn't clamped: 60 - 64 gives -4. In the tie the window spans x from 40 to 1240
    // and the displays meet at 640, so each holds 600 pixels of its width. Without displays there
    // is no height at all.
    const struct
    {
        const char* name;
        std::vector<ScreenArea> displays;
        juce::Rectangle<int> main;
        std::optional<int> height;
    } cases[] = {
        { "one display, user area 700", { display (0, 1920, 1080, 700) }, main, 636 },
        { "a tiny user area", { display (0, 1920, 1080, 60) }, main, -4 },
        { "the larger overlap wins", { display (0, 1000, 1080, 1000), display (1000, 1920, 1200, 1100) }, main, 936 },
        { "mostly on the second", { display (0, 1000, 1080, 1000), display (1000, 1920, 1200, 1100) },
          { 900, 100, 1180, 780 }, 1036 },
        { "a tie goes to the later display", { display (0, 640, 1080, 1000), display (640, 1920, 1080, 900) },
          { 40, 100, 1200, 780 }, 836 },
        { "off every display: the last", { display (0, 1920, 1080, 1000), display (1920, 1920, 1080, 800) },
          { 5000, 5000, 1180, 780 }, 736 },
        { "no displays", {}, main, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tc::batchAvailableHeight (c.main, c.displays), c.height) << c.name;
}
